// Standard input and output as the stream back end reads and writes them; how a read
// or a write is made is the platform's. On POSIX: descriptors, waited for with poll()
// where another program left them non-blocking. On Windows: files and pipes as bytes,
// in binary mode, so that a transcript is the same byte for byte as anywhere else; a
// console, which one side of the game may be (`gamberi > log.txt`, `type moves.txt |
// gamberi`), through the console's own calls, in its characters: UTF-16 there, the
// game's Windows-1252 and UTF-8 here. The console's line editing applies to what is
// typed, as a terminal's does on plain streams.

#include "console/stream/stream_descriptor.hpp"

#include <algorithm>

namespace console::stream {
namespace {

// Nothing written for something to write would be asked again and again.
ssize_t nothing_is_a_failure(ssize_t written, std::size_t size) {
  return written == 0 && size > 0 ? -1 : written;
}

}  // namespace
}  // namespace console::stream

#ifdef _WIN32

#include <io.h>
#include <windows.h>

#include <string>

#include "console/cp1252.hpp"
#include "console/windows/is_console.hpp"
#include "console/windows/wide_text.hpp"

namespace console::stream {
namespace {

// What is read or written at the most in one call to the console.
constexpr DWORD kConsoleChunk = 4096;
// A line typed in the console that held Ctrl+Z: what came before it was the last input.
bool g_console_input_ended = false;

using windows::is_console;

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool interrupted(DWORD error) { return error == ERROR_OPERATION_ABORTED; }

// A line from the console as standard input has it: Windows-1252 bytes, the line ended
// by "\n" alone; characters Windows-1252 lacks are dropped, and Ctrl+Z ends the input.
std::size_t console_bytes(std::wstring_view typed, char* out, std::size_t size) {
  std::size_t n = 0;
  while (!typed.empty() && n < size) {
    std::size_t units = 0;
    const char32_t c = windows::first_character(typed, units);
    typed.remove_prefix(units);
    if (c == 0x1A) {
      g_console_input_ended = true;
      break;
    }
    if (c == U'\r' && !typed.empty() && typed.front() == L'\n') continue;
    if (const auto byte = cp1252::from_unicode(c)) out[n++] = static_cast<char>(*byte);
  }
  return n;
}

}  // namespace

template <typename Transfer>
ssize_t Descriptor::move(short, Transfer transfer) {
  for (;;) {
    signals_.check();
    const ssize_t moved = transfer();
    // A control event cancels what blocks; it is found by the check.
    if (moved >= 0 || !interrupted(GetLastError())) return moved;
  }
}

ssize_t Descriptor::read_some(char* buffer, std::size_t size) {
  const HANDLE h = handle_of(fd_);
  if (!is_console(h)) {
    return move(0, [&]() -> ssize_t {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
      if (ReadFile(h, buffer, want, &got, nullptr)) return got;
      // A pipe whose writer has gone has ended, as end of file.
      return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    });
  }
  std::wstring typed(std::min<std::size_t>(size, kConsoleChunk), L'\0');
  for (;;) {
    if (g_console_input_ended) return 0;
    const ssize_t n = move(0, [&]() -> ssize_t {
      DWORD got = 0;
      if (!ReadConsoleW(h, typed.data(), static_cast<DWORD>(typed.size()), &got, nullptr)) {
        return -1;
      }
      // Nothing at all: Ctrl+C ended the read, and its event is on its way.
      if (got == 0) SetLastError(ERROR_OPERATION_ABORTED);
      return got == 0 ? -1 : static_cast<ssize_t>(got);
    });
    if (n < 0) return -1;
    const std::size_t bytes =
        console_bytes(std::wstring_view(typed.data(), static_cast<std::size_t>(n)), buffer, size);
    // A line of characters that Windows-1252 lacks is no input; another is read.
    if (bytes > 0 || g_console_input_ended) return static_cast<ssize_t>(bytes);
  }
}

ssize_t Descriptor::write_some(const char* bytes, std::size_t size) {
  const HANDLE h = handle_of(fd_);
  if (!is_console(h)) {
    const ssize_t n = move(0, [&]() -> ssize_t {
      DWORD put = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
      return WriteFile(h, bytes, want, &put, nullptr) ? static_cast<ssize_t>(put) : -1;
    });
    return nothing_is_a_failure(n, size);
  }
  std::size_t used = 0;
  const std::wstring text = windows::utf16_from_utf8(
      std::string_view(bytes, std::min<std::size_t>(size, kConsoleChunk)), used);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = move(0, [&]() -> ssize_t {
      DWORD put = 0;
      return WriteConsoleW(h, text.data() + done, static_cast<DWORD>(text.size() - done), &put,
                           nullptr)
                 ? static_cast<ssize_t>(put)
                 : -1;
    });
    if (n <= 0) return -1;
    done += static_cast<std::size_t>(n);
  }
  return used == 0 ? -1 : static_cast<ssize_t>(used);
}

bool Descriptor::write_at_once(const char* bytes, std::size_t size) {
  // One write: after a control event the handler cancels it if it would block.
  DWORD put = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, kConsoleChunk));
  return WriteFile(handle_of(fd_), bytes, want, &put, nullptr) && put == size;
}

}  // namespace console::stream

#else

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>

namespace console::stream {

template <typename Transfer>
ssize_t Descriptor::move(short ready, Transfer transfer) {
  for (;;) {
    signals_.check();
    const ssize_t moved = transfer();
    if (moved >= 0) return moved;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    // Left non-blocking by whoever shares it. A signal interrupts the wait.
    pollfd p{fd_, ready, 0};
    poll(&p, 1, -1);
  }
}

ssize_t Descriptor::read_some(char* buffer, std::size_t size) {
  return move(POLLIN, [&] { return read(fd_, buffer, size); });
}

ssize_t Descriptor::write_some(const char* bytes, std::size_t size) {
  const ssize_t n = move(POLLOUT, [&] { return write(fd_, bytes, size); });
  return nothing_is_a_failure(n, size);
}

bool Descriptor::write_at_once(const char* bytes, std::size_t size) {
  // What polls writable takes a pipe's page at once.
  pollfd p{fd_, POLLOUT, 0};
  if (poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) return false;
  const std::size_t n = std::min<std::size_t>(size, PIPE_BUF);
  return write(fd_, bytes, n) == static_cast<ssize_t>(size);
}

}  // namespace console::stream

#endif
