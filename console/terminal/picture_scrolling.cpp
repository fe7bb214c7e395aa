// How the picture follows the model's scrolling by scrolling the terminal too.

#include <algorithm>

#include "terminal_picture.hpp"

namespace console::terminal {

// How many rows the model has scrolled up by since the terminal last showed it, as far
// as the terminal can follow by scrolling too: the shift that brings the most rows of
// the view to show what they should, and kScrollGain more than stand right as they are.
// 0: none.
int TerminalPicture::scrolled_by(const Screen& model,
                                 const std::array<RowChange, Screen::kRows>& changes) const {
  constexpr int kScrollGain = 3;
  const int rows = view_rows(lines_);
  const auto shows = [&](int wanted_at, int shown_at) {
    if (unknown_rows_.test(shown_at) || changes[wanted_at].last_wanted < 0 ||
        changes[wanted_at].last_wanted != shown_end_[shown_at]) {
      return false;
    }
    return wanted_row(model, wanted_at) == shown_row(shown_at);
  };
  int right = 0;
  int moving = 0;
  for (int r = 0; r < rows; ++r) {
    if (changes[r].differs) {
      ++moving;
    } else if (changes[r].last_wanted >= 0) {
      ++right;
    }
  }
  if (moving < kScrollGain) return 0;
  int best = 0;
  int best_rows = right + kScrollGain - 1;
  for (int by = 1; by < rows; ++by) {
    int rows_right = 0;
    for (int r = 0; r + by < rows; ++r) rows_right += shows(r, r + by) ? 1 : 0;
    if (rows_right > best_rows) {
      best = by;
      best_rows = rows_right;
    }
  }
  return best;
}

// The view's rows up by `by`, blank ones coming in at the bottom; false where the
// terminal cannot scroll them alone. Below a view shorter than the terminal the scroll
// region is kept to the view's rows for the while.
bool TerminalPicture::scroll_up(std::string& out, int by) {
  const int rows = view_rows(lines_);
  const bool region = lines_ > rows;
  const std::string count = by > 1 ? expand(strings_.indn, by) : std::string();
  std::string lines;
  for (int i = 0; i < by; ++i) lines += strings_.ind;
  const std::string& scroll =
      !count.empty() && (lines.empty() || count.size() < lines.size()) ? count : lines;
  if (scroll.empty() || (region && strings_.csr.empty())) return false;
  if (region) {
    out += expand(strings_.csr, 0, rows - 1);
    cursor_.reset();
  }
  move_to(out, {rows - 1, 0});
  out += scroll;
  if (region) {
    out += expand(strings_.csr, 0, lines_ - 1);
    cursor_.reset();
  }
  for (int r = 0; r < rows; ++r) {
    const bool from_below = r + by < rows;
    if (from_below) {
      shown_[r] = shown_[r + by];
      shown_end_[r] = shown_end_[r + by];
      unknown_rows_.set(r, unknown_rows_.test(r + by));
    } else {
      shown_[r].fill(' ');
      shown_end_[r] = -1;
      unknown_rows_.reset(r);
    }
  }
  return true;
}

}  // namespace console::terminal
