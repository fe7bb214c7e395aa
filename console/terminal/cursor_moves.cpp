#include "cursor_moves.hpp"

#include <utility>

namespace console::terminal {
namespace {

// Parameterized strings, which take a call to work out, are looked at only when
// nothing simpler takes fewer bytes than this.
constexpr std::size_t kShort = 4;

constexpr int kTabWidth = 8;

std::string repeated(const std::string& s, int n) {
  std::string out;
  if (s.empty()) return out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

void CursorMoves::move(std::string& out, std::optional<Cell> from, Cell to,
                       const ShownCells& shown) const {
  if (from && *from == to) return;
  Way best;
  const auto consider_all = [&](bool parameterized) {
    if (from && from->row == to.row) {
      along_row(best, {}, to.row, from->col, to.col, shown, parameterized);
      if (!s_.cr.empty() && to.col < from->col) {
        along_row(best, s_.cr, to.row, 0, to.col, shown, parameterized);
      }
    } else if (from) {
      const std::string vertical = rows(from->row, to.row, parameterized);
      if (!vertical.empty()) {
        along_row(best, vertical, to.row, from->col, to.col, shown, parameterized);
        if (!s_.cr.empty())
          along_row(best, s_.cr + vertical, to.row, 0, to.col, shown, parameterized);
      }
    }
    if (to == Cell{0, 0} && !s_.home.empty()) consider(best, s_.home);
    if (parameterized) consider(best, {}, expand(s_.cup, to.row, to.col));
  };
  consider_all(false);
  if (!best.found || best.bytes.size() > kShort) consider_all(true);
  out += best.bytes;
}

// A parameterized string after `prefix`, where the description has it.
void CursorMoves::consider(Way& best, const std::string& prefix,
                           const std::string& expanded) const {
  if (!expanded.empty()) consider(best, prefix + expanded);
}

void CursorMoves::consider(Way& best, std::string bytes) const {
  if (!best.found || bytes.size() < best.bytes.size()) {
    best.bytes = std::move(bytes);
    best.found = true;
  }
}

// The ways from column `from` to `to` of `row`, after `prefix`.
void CursorMoves::along_row(Way& best, const std::string& prefix, int row, int from, int to,
                            const ShownCells& shown, bool parameterized) const {
  if (from == to) {
    consider(best, prefix);
    return;
  }
  const auto fits = [&](std::size_t more) {
    return !best.found || prefix.size() + more < best.bytes.size();
  };
  if (to > from) {
    if (const auto size = shown.reprint_size(row, from, to); size && fits(*size)) {
      std::string way = prefix;
      shown.reprint(way, row, from, to);
      consider(best, std::move(way));
    }
    // Tabs to the last stop on the way, and the rest printed again.
    const int stop = to / kTabWidth * kTabWidth;
    if (!s_.ht.empty() && stop > from) {
      const int tabs = stop / kTabWidth - from / kTabWidth;
      const auto size = shown.reprint_size(row, stop, to);
      if (size && fits(s_.ht.size() * static_cast<std::size_t>(tabs) + *size)) {
        std::string way = prefix + repeated(s_.ht, tabs);
        shown.reprint(way, row, stop, to);
        consider(best, std::move(way));
      }
    }
    if (parameterized) {
      consider(best, prefix, expand(s_.hpa, to));
      consider(best, prefix, expand(s_.cuf, to - from));
    }
  } else {
    if (!s_.cub1.empty() && fits(s_.cub1.size() * static_cast<std::size_t>(from - to))) {
      consider(best, prefix + repeated(s_.cub1, from - to));
    }
    if (parameterized) consider(best, prefix, expand(s_.hpa, to));
  }
}

// The fewest bytes from row `from` to row `to`, the column kept; empty where there is
// no way.
std::string CursorMoves::rows(int from, int to, bool parameterized) const {
  const int n = to > from ? to - from : from - to;
  std::string best = repeated(to > from ? s_.cud1 : s_.cuu1, n);
  if (parameterized) {
    const std::string address = expand(s_.vpa, to);
    if (!address.empty() && (best.empty() || address.size() < best.size())) return address;
  }
  return best;
}

}  // namespace console::terminal
