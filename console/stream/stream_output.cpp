#include "stream_output.hpp"

#include "console/cp1252.hpp"
#include "console/session_ended.hpp"

namespace console::stream {
namespace {

bool starts_a_line(char last) { return last == '\n' || last == '\f'; }

}  // namespace

void StreamOutput::write(std::string_view bytes) {
  // A text fits as a rule, and is converted straight into what has been gathered in one
  // pass of this loop.
  while (!bytes.empty()) {
    const std::size_t fits = (kSize - used_) / cp1252::kMaxUtf8PerByte;
    if (fits == 0) {
      flush();
      continue;
    }
    const std::string_view piece = bytes.substr(0, fits);
    used_ += cp1252::to_utf8(piece, pending_.get() + used_);
    bytes.remove_prefix(piece.size());
  }
}

void StreamOutput::clear() {
  if (line_open()) put('\n');
  put('\f');
}

void StreamOutput::put(char c) {
  if (used_ == kSize) flush();
  pending_[used_++] = c;
}

bool StreamOutput::line_open() const {
  return !starts_a_line(used_ == 0 ? last_written_ : pending_[used_ - 1]);
}

void StreamOutput::flush() {
  std::size_t done = 0;
  while (done < used_) {
    const ssize_t n = out_.write_some(pending_.get() + done, used_ - done);
    if (n <= 0) {
      // A closed pipe or a full disk: nobody can see the game any more.
      used_ = 0;
      throw SessionEnded(Ending::hung_up);
    }
    done += static_cast<std::size_t>(n);
    last_written_ = pending_[done - 1];
  }
  used_ = 0;
}

void StreamOutput::end() {
  if (line_open()) put('\n');
  flush();
}

void StreamOutput::end_at_once() {
  used_ = 0;
  if (!starts_a_line(last_written_) && out_.write_at_once("\n", 1)) last_written_ = '\n';
}

}  // namespace console::stream
