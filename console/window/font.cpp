/*
 * Keeps one open font at one size and a cache of drawn cells, one slot for each byte value. The
 * size set in the font library, pixels_ and cell_ must agree between calls, since new cells are
 * made cell_ in size. A new size therefore empties the cache and measures again, while a new pixel
 * format only empties it.
 */
#include "font.hpp"

#include "console/cp1252.hpp"

namespace console::window {
namespace {

constexpr SDL_Color kInk = {0, 0, 0, 255};
constexpr SDL_Color kPaper = {255, 255, 255, 255};
constexpr char32_t kStandIn = U'\uFFFD';

}  // namespace

std::unique_ptr<Font> Font::open(FontFile file, int pixels, SetupProblem& problem) {
  // The bytes are not copied: SDL reads them in place for as long as the font is open. Moving the
  // vector into the Font below keeps its buffer at the same address.
  SDL_RWops* bytes = SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size()));
  TTF_Font* font = bytes != nullptr ? TTF_OpenFontRW(bytes, 1, pixels) : nullptr;
  if (font == nullptr) {
    problem = SetupProblem(SetupFailure::font_unreadable, file.path, TTF_GetError());
    return nullptr;
  }
  return std::unique_ptr<Font>(new Font(std::move(file.bytes), font, pixels));
}

Font::Font(std::vector<unsigned char> bytes, TTF_Font* font, int pixels)
    : bytes_(std::move(bytes)), font_(font), pixels_(pixels) {
  measure();
}

Font::~Font() {
  // bytes_ is destroyed only after this body, so the font can still be closed here.
  forget_glyphs();
  TTF_CloseFont(font_);
}

bool Font::resize(int pixels) {
  if (pixels == pixels_) return true;
  if (TTF_SetFontSize(font_, pixels) != 0) {
    TTF_SetFontSize(font_, pixels_);
    return false;
  }
  pixels_ = pixels;
  forget_glyphs();
  measure();
  return true;
}

bool Font::fits(int pixels, PixelSize room, int rows, int cols) {
  if (pixels != pixels_ && TTF_SetFontSize(font_, pixels) != 0) return false;
  const PixelSize size = window_size_for(rows, cols, measured(pixels));
  // Puts the library back to the current size, which the cached cells and cell_ belong to.
  if (pixels != pixels_) TTF_SetFontSize(font_, pixels_);
  return size.w <= room.w && size.h <= room.h;
}

void Font::measure() { cell_ = measured(pixels_); }

// Every character of a fixed-pitch font advances alike; the cell is that wide and as
// high as the font's lines.
CellSize Font::measured(int pixels) const {
  int advance = 0;
  if (TTF_GlyphMetrics32(font_, U'M', nullptr, nullptr, nullptr, nullptr, &advance) != 0) {
    // Half the height stands in when M cannot be measured: 17 pixels give a width of 8.
    advance = pixels / 2;
  }
  return {std::max(1, advance), std::max(1, TTF_FontLineSkip(font_))};
}

void Font::forget_glyphs() {
  for (SDL_Surface*& g : glyphs_) {
    SDL_FreeSurface(g);
    g = nullptr;
  }
}

// The surface stays the Font's own and is valid until a resize, a call with another format or the
// Font's end.
SDL_Surface* Font::glyph(unsigned char byte, Uint32 format) {
  if (format != format_) {
    forget_glyphs();
    format_ = format;
  }
  // A reference into the cache, so the new surface is stored as it is made; a failed creation
  // leaves null, and the next call tries again.
  SDL_Surface*& cell = glyphs_[byte];
  if (cell != nullptr) return cell;
  cell = SDL_CreateRGBSurfaceWithFormat(0, cell_.w, cell_.h, SDL_BITSPERPIXEL(format), format);
  if (cell == nullptr) return nullptr;
  // The paper goes down first because a space draws nothing over it, and a glyph may cover only
  // part of the cell.
  SDL_FillRect(cell, nullptr, SDL_MapRGB(cell->format, kPaper.r, kPaper.g, kPaper.b));
  char32_t c = cp1252::glyph(byte).value_or(kStandIn);
  if (!TTF_GlyphIsProvided32(font_, c)) c = kStandIn;
  if (c != U' ') {
    if (SDL_Surface* drawn = TTF_RenderGlyph32_Shaded(font_, c, kInk, kPaper)) {
      SDL_BlitSurface(drawn, nullptr, cell, nullptr);
      SDL_FreeSurface(drawn);
    }
  }
  return cell;
}

}  // namespace console::window
