/*
 * Finds a short byte string that takes the cursor from one cell to another. A candidate pairs a
 * start, which settles the row and perhaps the column, with a movement along the target row, and
 * carries its size so that it can be weighed before any of it is written. Plain controls and
 * reprinted cells are tried first; parameterized strings join in a second pass when the first has
 * found nothing short enough. On a tie the earlier candidate stays.
 */
#include "cursor_moves.hpp"

#include <utility>

namespace console::terminal {
namespace {

// Parameterized strings, which take a call to work out, are looked at only when
// nothing simpler takes fewer bytes than this.
constexpr std::size_t kShort = 4;

constexpr int kTabWidth = 8;

void append_repeated(std::string& out, const std::string& s, int n) {
  for (int i = 0; i < n; ++i) out += s;
}

}  // namespace

// With `from` unknown only home and cup can serve, since the other ways count from a known place.
// Where no way is found, nothing is appended and the cursor stays where it was.
void CursorMoves::move(std::string& out, std::optional<Cell> from, Cell to,
                       const ShownCells& shown) const {
  if (from && *from == to) return;
  std::optional<Way> best;
  const auto consider_all = [&](bool parameterized) {
    if (from && from->row == to.row) {
      along_row(best, {}, to.row, from->col, to.col, shown, parameterized);
      if (!s_.cr.empty() && to.col < from->col) {
        along_row(best, {.cr = true}, to.row, 0, to.col, shown, parameterized);
      }
    } else if (from) {
      if (std::optional<Start> vertical = rows(from->row, to.row, parameterized)) {
        along_row(best, *vertical, to.row, from->col, to.col, shown, parameterized);
        if (!s_.cr.empty()) {
          // The ways just weighed hold their own copies of the start, so the carriage return can
          // be added here for a second try from column 0.
          vertical->cr = true;
          along_row(best, *vertical, to.row, 0, to.col, shown, parameterized);
        }
      }
    }
    if (to == Cell{0, 0} && !s_.home.empty()) {
      consider(best, {.start = {.address = s_.home}, .size = s_.home.size()});
    }
    if (parameterized) {
      std::string cup = expand(s_.cup, to.row, to.col);
      const std::size_t size = cup.size();
      if (size > 0) consider(best, {.start = {.address = std::move(cup)}, .size = size});
    }
  };
  consider_all(false);
  // A best of 4 bytes ends the search; one of 5 still has hpa, vpa, cuf and cup expanded against
  // it. The plain ways are weighed again too, which changes nothing.
  if (!best || best->size > kShort) consider_all(true);
  if (best) append(out, *best, shown);
}

// Must count exactly what append() writes for a start: where `step` is set, `address` is ignored
// in both.
std::size_t CursorMoves::size_of(const Start& start) const {
  return (start.cr ? s_.cr.size() : 0) +
         (start.step != nullptr ? start.step->size() * static_cast<std::size_t>(start.steps)
                                : start.address.size());
}

void CursorMoves::consider(std::optional<Way>& best, Way way) const {
  if (!best || way.size < best->size) best = std::move(way);
}

// The ways from column `from` to `to` of `row`, after `start`.
void CursorMoves::along_row(std::optional<Way>& best, const Start& start, int row, int from, int to,
                            const ShownCells& shown, bool parameterized) const {
  const std::size_t before = size_of(start);
  if (from == to) {
    consider(best, {.start = start, .size = before});
    return;
  }
  // As strict as consider(), so a way that could only tie or lose is not built. `best` is held by
  // reference, so the limit tightens as ways are found.
  const auto fits = [&](std::size_t more) { return !best || before + more < best->size; };
  const auto text = [&](std::string expanded) {
    if (expanded.empty()) return;
    const std::size_t size = before + expanded.size();
    consider(
        best,
        {.start = start, .along = Way::Along::text, .text = std::move(expanded), .size = size});
  };
  if (to > from) {
    if (const auto size = shown.reprint_size(row, from, to); size && fits(*size)) {
      consider(best, {.start = start,
                      .along = Way::Along::reprint,
                      .row = row,
                      .from = from,
                      .to = to,
                      .size = before + *size});
    }
    // Tabs to the last stop on the way, and the rest printed again.
    const int stop = to / kTabWidth * kTabWidth;
    // From column 3 to 19 the last stop is 16: two tabs (16 / 8 - 3 / 8), then cells 16 to 18
    // printed again. From 9 to 14 the stop, 8, lies behind the cursor and no tab helps.
    if (!s_.ht.empty() && stop > from) {
      const int tabs = stop / kTabWidth - from / kTabWidth;
      const auto size = shown.reprint_size(row, stop, to);
      const std::size_t tab_bytes = s_.ht.size() * static_cast<std::size_t>(tabs);
      if (size && fits(tab_bytes + *size)) {
        consider(best, {.start = start,
                        .along = Way::Along::tabs,
                        .row = row,
                        .from = stop,
                        .to = to,
                        .count = tabs,
                        .size = before + tab_bytes + *size});
      }
    }
    if (parameterized) {
      // hpa takes the target column, cuf the distance: from 3 to 19 they get 19 and 16.
      text(expand(s_.hpa, to));
      text(expand(s_.cuf, to - from));
    }
  } else {
    const std::size_t left = s_.cub1.size() * static_cast<std::size_t>(from - to);
    if (!s_.cub1.empty() && fits(left)) {
      consider(
          best,
          {.start = start, .along = Way::Along::left, .count = from - to, .size = before + left});
    }
    if (parameterized) text(expand(s_.hpa, to));
  }
}

// The fewest bytes from row `from` to row `to`, the column kept; nullopt where there is
// no way.
std::optional<CursorMoves::Start> CursorMoves::rows(int from, int to, bool parameterized) const {
  const int n = to > from ? to - from : from - to;
  const std::string& step = to > from ? s_.cud1 : s_.cuu1;
  if (parameterized) {
    std::string address = expand(s_.vpa, to);
    // With a 3-byte step, a 5-byte address loses for one row (3 bytes) and wins for two (6).
    // Without a step any address will do.
    if (!address.empty() && (step.empty() || address.size() < step.size() * n)) {
      return Start{.address = std::move(address)};
    }
  }
  if (step.empty()) return std::nullopt;
  // Points into s_, whose strings must stay unchanged until the way is appended.
  return Start{.step = &step, .steps = n};
}

// The start goes out first because printing cells again is harmless only from column `way.from` of
// their own row; anywhere else it would overwrite other cells.
void CursorMoves::append(std::string& out, const Way& way, const ShownCells& shown) const {
  if (way.start.cr) out += s_.cr;
  if (way.start.step != nullptr) {
    append_repeated(out, *way.start.step, way.start.steps);
  } else {
    out += way.start.address;
  }
  switch (way.along) {
    case Way::Along::none:
      break;
    case Way::Along::reprint:
      shown.reprint(out, way.row, way.from, way.to);
      break;
    case Way::Along::tabs:
      append_repeated(out, s_.ht, way.count);
      shown.reprint(out, way.row, way.from, way.to);
      break;
    case Way::Along::text:
      out += way.text;
      break;
    case Way::Along::left:
      append_repeated(out, s_.cub1, way.count);
      break;
  }
}

}  // namespace console::terminal
