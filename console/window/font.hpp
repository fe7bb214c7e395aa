#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "font_file.hpp"
#include "layout.hpp"
#include "sdl.hpp"
#include "setup_problem.hpp"

namespace console::window {

// The font at one size, and each Windows-1252 byte drawn into a cell of it: black on
// white, in the pixel format of the window. A byte with no character of its own (the
// controls, the five undefined bytes) is drawn as U+FFFD, the stand-in the terminal
// uses too. Cells are drawn when first needed.
class Font {
 public:
  // The font in `file`, which it keeps; null with the cause in `problem` if the font
  // library cannot read it.
  static std::unique_ptr<Font> open(FontFile file, int pixels, SetupProblem& problem);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  int pixels() const { return pixels_; }
  CellSize cell() const { return cell_; }
  // False when the size cannot be had; the font stays as it was.
  bool resize(int pixels);
  // Whether a window of `rows` x `cols` cells fits into `room` at the size `pixels`. The
  // font stays as it is.
  bool fits(int pixels, PixelSize room, int rows, int cols);
  // The cell for `byte`, in the format `format`; null if it cannot be drawn.
  SDL_Surface* glyph(unsigned char byte, Uint32 format);

 private:
  Font(std::vector<unsigned char> bytes, TTF_Font* font, int pixels);
  void measure();
  // The cell at the size the font library has now, `pixels`.
  CellSize measured(int pixels) const;
  void forget_glyphs();

  std::vector<unsigned char> bytes_;  // what the font library reads the font from
  TTF_Font* font_;
  int pixels_;
  CellSize cell_;
  Uint32 format_ = SDL_PIXELFORMAT_UNKNOWN;
  std::array<SDL_Surface*, 256> glyphs_{};
};

}  // namespace console::window
