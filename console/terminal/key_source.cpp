#include "key_source.hpp"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <optional>
#include <string>

namespace console::terminal {
namespace {

using terminal_keys::Key;

// Long enough for the bytes of one escape sequence to arrive together even over a slow
// link, short enough that a lone Escape in the inactive state closes it at once.
constexpr int kEscapeDelayMs = 100;

}  // namespace

KeySource::KeySource(WINDOW* window, int in_fd, const WakePipe& wake, bool utf8)
    : window_(window), in_fd_(in_fd), wake_(wake), utf8_(utf8) {
  set_escdelay(kEscapeDelayMs);
  keypad(window_, TRUE);
  nodelay(window_, TRUE);
  // Keypad mode turns the numeric keypad to application mode too; its keys must still
  // type their digits, under whatever names the description gives them.
  for (const terminal_keys::KeypadKey& k : terminal_keys::kKeypadKeys) {
    const int code = key_defined(std::string(k.sequence).c_str());
    if (code > 0) decoder_.name_keypad_key(static_cast<std::uint32_t>(code), k.character);
  }
}

Event KeySource::next() {
  for (;;) {
    if (terminal_gone()) return Event{Event::Kind::hang_up};
    if (take_interrupt()) return Event{Event::Kind::interrupt};
    if (take_resize()) return Event{Event::Kind::resized, {}, true};
    if (!pending_.empty()) {
      const Key key = pending_.front();
      pending_.pop_front();
      if (key.kind == Key::Kind::resize) return Event{Event::Kind::resized};
      return Event{Event::Kind::key, key};
    }
    const int code = wgetch(window_);
    if (code != ERR) {
      take(code);
      continue;
    }
    const auto last = decoder_.idle();
    if (!last.empty()) {
      pending_.insert(pending_.end(), last.begin(), last.end());
      continue;
    }
    if (!wait_for_input()) gone_ = true;
  }
}

// Bytes are put together into characters here, not by wget_wch(), which drops every
// byte already there after one that is no UTF-8, Enter among them.
void KeySource::take(int code) {
  const bool named = code > 0xFF;
  std::optional<char32_t> c;
  if (named) {
    text_.reset();
    c = static_cast<char32_t>(code);
  } else if (utf8_) {
    c = text_.feed(static_cast<unsigned char>(code));
  } else if (code < 0x80) {
    c = static_cast<char32_t>(code);
  }
  if (c) {
    for (const Key& key : decoder_.feed(named, *c)) pending_.push_back(key);
  }
}

void KeySource::drop_typed() {
  flushinp();
  pending_.clear();
  text_.reset();
  decoder_.reset();
}

// Sleeps until the terminal has something to read or a signal has come. False when
// the terminal has gone away: a hang-up, or input that is readable but empty.
bool KeySource::wait_for_input() {
  pollfd fds[2] = {{in_fd_, POLLIN, 0}, {wake_.read_fd(), POLLIN, 0}};
  if (poll(fds, 2, -1) < 0) return errno == EINTR || errno == EAGAIN;
  if (fds[1].revents & POLLIN) wake_.drain();
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
  if (fds[0].revents & POLLIN) {
    int queued = 0;
    if (ioctl(in_fd_, FIONREAD, &queued) == 0 && queued == 0) return false;
  }
  return true;
}

}  // namespace console::terminal
