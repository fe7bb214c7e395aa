#include "title.hpp"

#include "console/utf8.hpp"

namespace console::title {
namespace {

constexpr char kStandIn = '?';

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string sanitize(std::string_view path) {
  std::string out;
  std::size_t chars = 0;
  while (!path.empty() && chars < kMaxChars) {
    char32_t c = 0;
    std::size_t len = utf8::decode(path, c);
    if (len == 0 || is_control(c)) {
      out += kStandIn;
      // A broken sequence costs one stand-in for its first byte; the bytes after it are
      // looked at afresh.
      len = len == 0 ? 1 : len;
    } else {
      utf8::append(out, c);
    }
    path.remove_prefix(len);
    ++chars;
  }
  return out;
}

std::string inactive(std::string_view sanitized) {
  return "(Inactive " + std::string(sanitized) + ")";
}

}  // namespace console::title
