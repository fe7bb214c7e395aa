/*
 * Finds out whether the X server that DISPLAY names can be reached and answers, within a bound,
 * before anything else depends on it. The variable is parsed into an address, the address is tried
 * over local sockets or TCP, and each connection made is sent a setup request whose reply is read
 * to its end. One deadline, fixed when the probe starts, is handed down to every connect and read,
 * so later tries get only the time that earlier ones left. In the helpers an empty optional means
 * that this way led nowhere and the next may be tried, while a value settles the result.
 */
#include "x_display_probe.hpp"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "console/posix/owned_fd.hpp"
#include "console/posix/poll_deadline.hpp"

namespace console::window {
namespace {

using Clock = std::chrono::steady_clock;

// Display N listens on this port plus N, so display 1 is at 6001.
constexpr int kX11TcpPort = 6000;

enum class Connected { yes, refused, timed_out };

// A non-blocking connect, given until `deadline`.
Connected connect_by(int fd, const sockaddr* address, socklen_t length,
                     Clock::time_point deadline) {
  if (::connect(fd, address, length) == 0) return Connected::yes;
  if (errno != EINPROGRESS && errno != EAGAIN) return Connected::refused;
  pollfd p{fd, POLLOUT, 0};
  int n = 0;
  do {
    // The time left is worked out anew on each turn, so a signal that interrupts the wait does not
    // lengthen it.
    n = poll(&p, 1, posix::poll_ms_until(deadline));
  } while (n < 0 && errno == EINTR);
  if (n == 0) return Connected::timed_out;
  int error = 0;
  socklen_t size = sizeof error;
  // Becoming writable says only that the connect is over, not that it succeeded; SO_ERROR tells
  // which.
  if (n < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
    return Connected::refused;
  }
  return Connected::yes;
}

// The start of a connection, least significant byte first, with no authorization:
// any server answers it, if only to refuse it. The answer is heard to its end (its
// first 8 bytes say how long it is): a server that stops halfway through it would hold
// the toolkit's connection just as well as one that says nothing.
XProbe hear_from(int fd, Clock::time_point deadline) {
  // Byte order 'l', then protocol version 11.0 in two-byte fields; the zeros after it give an
  // empty authorization name and empty data.
  const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (::send(fd, setup, sizeof setup, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof setup)) {
    return XProbe::answers;  // closed at once: the toolkit will be told so at once too
  }
  unsigned char head[8];
  std::size_t got = 0;
  std::size_t whole = sizeof head;
  pollfd p{fd, POLLIN, 0};
  while (got < whole) {
    const int n = poll(&p, 1, posix::poll_ms_until(deadline));
    // The deadline covers the whole reply, so a server that sent part of it and then stalled
    // counts as silent too.
    if (n == 0) return XProbe::silent;
    if (n < 0) {
      if (errno == EINTR) continue;
      return XProbe::answers;
    }
    unsigned char bytes[4096];
    // Never more than the reply still holds: the first reads stop at 8 bytes, so the length is
    // known before any of the rest is taken.
    const std::size_t want = std::min(sizeof bytes, whole - got);
    const ssize_t r = ::recv(fd, bytes, want, 0);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (r <= 0) return XProbe::answers;  // closed: told at once
    // Only the first 8 bytes are kept, even if they come in several pieces; the rest is read just
    // to see it arrive.
    for (ssize_t i = 0; i < r && got + static_cast<std::size_t>(i) < sizeof head; ++i) {
      head[got + static_cast<std::size_t>(i)] = bytes[i];
    }
    got += static_cast<std::size_t>(r);
    // Least significant byte first, as asked for.
    if (got >= sizeof head && whole == sizeof head) {
      // Bytes 6 and 7 count what follows in units of four bytes: 2 and 1 make 258 units, so 1032
      // more bytes and 1040 in all. A count of zero leaves `whole` at 8 and the loop ends.
      whole += std::size_t{4} * (head[6] | head[7] << 8);
    }
  }
  return XProbe::answers;
}

std::optional<XProbe> try_local(const std::string& path, bool abstract,
                                Clock::time_point deadline) {
  posix::OwnedFd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (s.fd() < 0) return std::nullopt;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t start = abstract ? 1 : 0;
  // The `>=` keeps a byte free for the terminating zero that a file's path needs.
  if (path.size() + start >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path + start, path.data(), path.size());
  // An abstract name starts with a zero byte and is delimited by this length alone, so no
  // terminator is counted; a file's path counts its own. For a 17-character path both come to the
  // offset plus 18.
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start +
                                                  path.size() + (abstract ? 0 : 1));
  switch (connect_by(s.fd(), reinterpret_cast<const sockaddr*>(&address), length, deadline)) {
    case Connected::yes:
      return hear_from(s.fd(), deadline);
    case Connected::timed_out:
      return XProbe::silent;
    case Connected::refused:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<XProbe> try_tcp(const std::string& host, int port, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return std::nullopt;
  std::optional<XProbe> result;
  // A refused address leaves `result` empty and the next one is tried; a timeout sets it and ends
  // the loop, as the shared deadline is used up.
  for (addrinfo* a = found; a != nullptr && !result; a = a->ai_next) {
    posix::OwnedFd s(
        ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    if (s.fd() < 0) continue;
    switch (connect_by(s.fd(), a->ai_addr, a->ai_addrlen, deadline)) {
      case Connected::yes:
        result = hear_from(s.fd(), deadline);
        break;
      case Connected::timed_out:
        result = XProbe::unreachable;
        break;
      case Connected::refused:
        break;
    }
  }
  freeaddrinfo(found);
  return result;
}

}  // namespace

std::optional<XDisplayAddress> x_display_address(std::string_view display) {
  XDisplayAddress address;
  std::string_view protocol;
  // The last colon is the one before the display number, as an IPv6 host has colons of its own:
  // "[::1]:0" gives "[::1]", and "::1" once the brackets are off.
  const std::size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::size_t slash = display.substr(0, colon).find('/');
  std::string_view host = display.substr(0, colon);
  if (slash != std::string_view::npos) {
    protocol = host.substr(0, slash);
    host.remove_prefix(slash + 1);
    // A path, such as a launcher's socket: not what the probe reads.
    if (protocol.empty() || host.find('/') != std::string_view::npos) return std::nullopt;
  }
  if (!host.empty() && host.back() == ':') return std::nullopt;  // DECnet
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  std::string_view rest = display.substr(colon + 1);
  // The screen after the dot is dropped unread: ":0.1" gives display 0.
  const std::size_t dot = rest.find('.');
  const std::string_view number = rest.substr(0, dot);
  const auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), address.number);
  // The whole number must be digits, as from_chars stops quietly at the first other character. The
  // upper limit, 59535, keeps the port within 65535.
  if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
      address.number < 0 || address.number > 65535 - kX11TcpPort) {
    return std::nullopt;
  }
  if (protocol.empty() || protocol == "unix" || protocol == "local") {
    if (host.empty() || host == "unix") {
      address.kind = XDisplayAddress::Kind::local;
      // Only a bare ":0" may go on to TCP; "unix:0" asks for the local socket and gets nothing
      // else.
      address.tcp_fallback = protocol.empty() && host.empty();
      if (address.tcp_fallback) address.host = "localhost";
      return address;
    }
    // With no protocol, a named host falls through to TCP below.
    if (!protocol.empty()) return std::nullopt;
  } else if (protocol != "tcp" && protocol != "inet" && protocol != "inet6") {
    return std::nullopt;
  }
  address.kind = XDisplayAddress::Kind::tcp;
  address.host = host.empty() ? "localhost" : std::string(host);
  return address;
}

XProbe probe_x_display(const XDisplayAddress& address, std::chrono::milliseconds bound) {
  const Clock::time_point deadline = Clock::now() + bound;
  const int port = kX11TcpPort + address.number;
  if (address.kind == XDisplayAddress::Kind::tcp) {
    return try_tcp(address.host, port, deadline).value_or(XProbe::unreachable);
  }
  // As the X library tries them: the abstract socket, the socket's file, then TCP.
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(address.number);
  // A silent server ends the search here as an answering one does; only a socket that could not be
  // connected to leads to the next way.
  if (auto heard = try_local(path, true, deadline)) return *heard;
  if (auto heard = try_local(path, false, deadline)) return *heard;
  if (address.tcp_fallback) {
    if (auto heard = try_tcp(address.host, port, deadline)) return *heard;
  }
  return XProbe::unreachable;
}

std::optional<SetupProblem> check_x_display() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return std::nullopt;
  const std::optional<XDisplayAddress> address = x_display_address(display);
  // A value that the parser does not take is no problem reported here: it is left for the toolkit
  // to judge.
  if (!address) return std::nullopt;
  switch (probe_x_display(*address, kXAnswerBound)) {
    case XProbe::answers:
      return std::nullopt;
    case XProbe::unreachable:
      return SetupProblem(SetupFailure::display_unreachable, display);
    case XProbe::silent:
      return SetupProblem(SetupFailure::display_silent, display);
  }
  return std::nullopt;
}

}  // namespace console::window
