#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "layout.hpp"
#include "sdl.hpp"

namespace console::window {

// The console's font file: Debian's path, or wherever fontconfig knows the family to
// be; nullopt with the cause in `why_not` when it is nowhere.
std::optional<std::string> find_font(std::string& why_not);

// The font at one size, and each Windows-1252 byte drawn into a cell of it: black on
// white, in the pixel format of the window. A byte with no character of its own (the
// controls, the five undefined bytes) is drawn as U+FFFD, the stand-in the terminal
// uses too. Cells are drawn when first needed.
class Font {
 public:
  static std::unique_ptr<Font> open(const std::string& path, int pixels, std::string& why_not);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  int pixels() const { return pixels_; }
  CellSize cell() const { return cell_; }
  // False when the size cannot be had; the font stays as it was.
  bool resize(int pixels);
  // The cell for `byte`, in the format `format`; null if it cannot be drawn.
  SDL_Surface* glyph(unsigned char byte, Uint32 format);

 private:
  Font(TTF_Font* font, int pixels);
  void measure();
  void forget_glyphs();

  TTF_Font* font_;
  int pixels_;
  CellSize cell_;
  Uint32 format_ = SDL_PIXELFORMAT_UNKNOWN;
  std::array<SDL_Surface*, 256> glyphs_{};
};

}  // namespace console::window
