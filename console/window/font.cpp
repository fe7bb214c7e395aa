#include "font.hpp"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include "console/cp1252.hpp"

namespace console::window {
namespace {

// Where Debian's fonts-dejavu-core puts the console's font.
constexpr const char* kDebianFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kFontFamily = "DejaVu Sans Mono";

constexpr SDL_Color kInk = {0, 0, 0, 255};
constexpr SDL_Color kPaper = {255, 255, 255, 255};
constexpr char32_t kStandIn = U'\uFFFD';

// Asks fontconfig for the family, and takes its answer only if it is that family:
// fontconfig always names some font.
std::optional<std::string> ask_fontconfig() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return std::nullopt;
  std::optional<std::string> path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFontFamily));
  if (pattern != nullptr) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(family)) == kFontFamily) {
      path = reinterpret_cast<const char*>(file);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return path;
}

}  // namespace

std::optional<std::string> find_font(std::string& why_not) {
  if (access(kDebianFontPath, R_OK) == 0) return std::string(kDebianFontPath);
  if (auto path = ask_fontconfig()) return path;
  why_not = std::string("the font ") + kFontFamily +
            " cannot be found (Debian's fonts-dejavu-core has it)";
  return std::nullopt;
}

std::unique_ptr<Font> Font::open(const std::string& path, int pixels, std::string& why_not) {
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixels);
  if (font == nullptr) {
    why_not = "the font " + path + " cannot be read: " + TTF_GetError();
    return nullptr;
  }
  return std::unique_ptr<Font>(new Font(font, pixels));
}

Font::Font(TTF_Font* font, int pixels) : font_(font), pixels_(pixels) { measure(); }

Font::~Font() {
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

// Every character of a fixed-pitch font advances alike; the cell is that wide and as
// high as the font's lines.
void Font::measure() {
  int advance = 0;
  if (TTF_GlyphMetrics32(font_, U'M', nullptr, nullptr, nullptr, nullptr, &advance) != 0) {
    advance = pixels_ / 2;
  }
  cell_ = {std::max(1, advance), std::max(1, TTF_FontLineSkip(font_))};
}

void Font::forget_glyphs() {
  for (SDL_Surface*& g : glyphs_) {
    SDL_FreeSurface(g);
    g = nullptr;
  }
}

SDL_Surface* Font::glyph(unsigned char byte, Uint32 format) {
  if (format != format_) {
    forget_glyphs();
    format_ = format;
  }
  SDL_Surface*& cell = glyphs_[byte];
  if (cell != nullptr) return cell;
  cell = SDL_CreateRGBSurfaceWithFormat(0, cell_.w, cell_.h, SDL_BITSPERPIXEL(format), format);
  if (cell == nullptr) return nullptr;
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
