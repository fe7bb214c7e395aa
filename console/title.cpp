#include "title.hpp"

#include <algorithm>
#include <array>

#include "console/utf8.hpp"

namespace console::title {
namespace {

constexpr char kStandIn = '?';

struct Range {
  char32_t first;
  char32_t last;
};

// Characters that show nothing of their own but act on the text around them: the
// Unicode format characters (category Cf, as of Unicode 15.0: soft hyphen, bidirectional
// embeddings, overrides and isolates, zero-width space and joiners, the byte order
// mark, tags, ...) and the line and paragraph separators (Zl, Zp). In a title they can
// reorder or hide what is shown, or break it into lines.
constexpr std::array<Range, 20> kInvisible = {{
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE007F},
}};

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool is_invisible(char32_t c) {
  // The table is sorted: the first range that does not end before `c`.
  const auto it = std::lower_bound(kInvisible.begin(), kInvisible.end(), c,
                                   [](const Range& r, char32_t v) { return r.last < v; });
  return it != kInvisible.end() && it->first <= c;
}

}  // namespace

std::string sanitize(std::string_view path) {
  std::string out;
  std::size_t chars = 0;
  while (!path.empty() && chars < kMaxChars) {
    char32_t c = 0;
    std::size_t len = utf8::decode(path, c);
    if (len == 0 || is_control(c) || is_invisible(c)) {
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
