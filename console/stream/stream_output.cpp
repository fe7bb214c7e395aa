#include "stream_output.hpp"

#include "console/cp1252.hpp"
#include "console/session_ended.hpp"
#include "console/utf8.hpp"

namespace console::stream {
namespace {

bool starts_a_line(char last) { return last == '\n' || last == '\f'; }

}  // namespace

void StreamOutput::write(std::string_view bytes) {
  for (char c : bytes) {
    auto u = cp1252::to_unicode(static_cast<unsigned char>(c));
    utf8::append(pending_, u.value_or(U'\uFFFD'));
  }
  if (pending_.size() >= kFlushAt) flush();
}

void StreamOutput::clear() {
  if (line_open()) pending_ += '\n';
  pending_ += '\f';
}

bool StreamOutput::line_open() const {
  return !starts_a_line(pending_.empty() ? last_written_ : pending_.back());
}

void StreamOutput::flush() {
  std::string_view rest = pending_;
  while (!rest.empty()) {
    const ssize_t n = out_.write_some(rest.data(), rest.size());
    if (n <= 0) {
      // A closed pipe or a full disk: nobody can see the game any more.
      pending_.clear();
      throw SessionEnded(Ending::hung_up);
    }
    last_written_ = rest[static_cast<std::size_t>(n) - 1];
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  pending_.clear();
}

void StreamOutput::end() {
  if (line_open()) pending_ += '\n';
  flush();
}

void StreamOutput::end_at_once() {
  pending_.clear();
  if (!starts_a_line(last_written_) && out_.write_at_once("\n", 1)) last_written_ = '\n';
}

}  // namespace console::stream
