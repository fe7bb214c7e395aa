#include "painter.hpp"

#include <algorithm>

namespace console::window {
namespace {

constexpr Uint8 kPaper = 255;
constexpr Uint8 kInk = 0;
constexpr Uint8 kTrough = 224;
constexpr Uint8 kThumb = 160;

SDL_Rect rect(const Box& b) { return {b.x, b.y, b.w, b.h}; }

void fill(SDL_Surface* target, const SDL_Rect& r, Uint8 grey) {
  SDL_FillRect(target, &r, SDL_MapRGB(target->format, grey, grey, grey));
}

}  // namespace

std::vector<SDL_Rect> Painter::draw(SDL_Surface* target, Screen& model, Font& font,
                                    const Layout& layout, Look look) {
  changed_.clear();
  const Screen::Rows rows = model.take_changed_rows();
  if (target == nullptr) return changed_;
  const CellSize cs = font.cell();
  if (target != target_ || model.view_origin() != origin_ || cs != cell_size_) whole_ = true;
  target_ = target;
  origin_ = model.view_origin();
  cell_size_ = cs;

  if (whole_) {
    // Whatever the cells and bars leave of the window is paper.
    fill(target, {0, 0, target->w, target->h}, kPaper);
    changed_.push_back({0, 0, target->w, target->h});
  }
  for (int r = origin_.row; r < origin_.row + layout.view_rows; ++r) {
    if (!whole_ && !rows.test(r)) continue;
    for (int c = origin_.col; c < origin_.col + layout.view_cols; ++c)
      cell(target, model, font, {r, c});
    if (!whole_) {
      changed_.push_back({0, (r - origin_.row) * cs.h, layout.view_cols * cs.w, cs.h});
    }
  }

  // The cursor's cell is drawn again wherever it was, and wherever it is now.
  const std::optional<Screen::Position> cursor =
      look.cursor_shown && look.cursor_lit ? std::optional(model.cursor()) : std::nullopt;
  const auto visible = [&](Screen::Position p) {
    return p.row >= origin_.row && p.row < origin_.row + layout.view_rows && p.col >= origin_.col &&
           p.col < origin_.col + layout.view_cols;
  };
  if (cursor_drawn_ != cursor || whole_ || (cursor && rows.test(cursor->row))) {
    if (cursor_drawn_ && visible(*cursor_drawn_) && !whole_) {
      cell(target, model, font, *cursor_drawn_);
      changed_.push_back(cell_rect(*cursor_drawn_));
    }
    if (cursor && visible(*cursor)) {
      // An underline at the bottom of the cell, as a console draws it.
      const SDL_Rect r = cell_rect(*cursor);
      const int h = std::max(2, cs.h / 6);
      fill(target, {r.x, r.y + r.h - h, r.w, h}, kInk);
      changed_.push_back(r);
    }
    cursor_drawn_ = cursor;
  }
  if (whole_) bars(target, model, layout);
  whole_ = false;
  return changed_;
}

void Painter::cell(SDL_Surface* target, const Screen& model, Font& font, Screen::Position at) {
  SDL_Surface* glyph = font.glyph(model.cell(at.row, at.col), target->format->format);
  if (glyph == nullptr) return;
  SDL_Rect to = cell_rect(at);
  SDL_BlitSurface(glyph, nullptr, target, &to);
}

SDL_Rect Painter::cell_rect(Screen::Position at) const {
  return {(at.col - origin_.col) * cell_size_.w, (at.row - origin_.row) * cell_size_.h,
          cell_size_.w, cell_size_.h};
}

// A trough with a thumb that shows which part of the screen is in view and how much of
// it; where both bars are, the corner between them is trough too.
void Painter::bars(SDL_Surface* target, const Screen& model, const Layout& layout) {
  const int thickness = bar_thickness(cell_size_);
  const int inset = std::max(1, thickness / 6);
  if (layout.rows_bar) {
    const Box& b = *layout.rows_bar;
    fill(target, rect(b), kTrough);
    const Thumb t = thumb_of(b.h, rows_span(layout, model.view_origin()), thickness);
    fill(target, {b.x + inset, b.y + t.start, b.w - 2 * inset, t.length}, kThumb);
  }
  if (layout.cols_bar) {
    const Box& b = *layout.cols_bar;
    fill(target, rect(b), kTrough);
    const Thumb t = thumb_of(b.w, cols_span(layout, model.view_origin()), thickness);
    fill(target, {b.x + t.start, b.y + inset, t.length, b.h - 2 * inset}, kThumb);
  }
  if (layout.rows_bar && layout.cols_bar) {
    fill(target, {layout.rows_bar->x, layout.cols_bar->y, thickness, thickness}, kTrough);
  }
}

}  // namespace console::window
