#include "stream_output.hpp"

#include "console/cp1252.hpp"
#include "console/session_ended.hpp"
#include "console/utf8.hpp"

namespace console::stream {

void StreamOutput::write(std::string_view bytes) {
  for (char c : bytes) {
    auto u = cp1252::to_unicode(static_cast<unsigned char>(c));
    utf8::append(pending_, u.value_or(U'\uFFFD'));
  }
  if (pending_.size() >= kFlushAt) flush();
}

void StreamOutput::clear() { pending_ += '\f'; }

void StreamOutput::flush() {
  std::string_view rest = pending_;
  while (!rest.empty()) {
    const ssize_t n = out_.write_some(rest.data(), rest.size());
    if (n <= 0) {
      // A closed pipe or a full disk: nobody can see the game any more.
      pending_.clear();
      throw SessionEnded(Ending::hung_up);
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  pending_.clear();
}

}  // namespace console::stream
