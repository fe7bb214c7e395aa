/*
 * Text in a picture of the window is checked by drawing the expected text with the same font and
 * comparing pixels, cell by cell. The constructor opens the font, measures a cell and draws each
 * known character once, so that read can look a cell's pixels up and name its character. The
 * verdict of differences comes from pixels and allows for windows with fewer colours; the names
 * from read only make its message legible. underline_rows compares a single cell in the same way,
 * to measure an underline cursor.
 */
#include "cell_reader.hpp"

#include <SDL2/SDL_ttf.h>

#include <sstream>
#include <stdexcept>

#include "console/utf8.hpp"

namespace window_test {
namespace {

constexpr SDL_Color kBlack = {0, 0, 0, 255};
constexpr SDL_Color kWhite = {255, 255, 255, 255};

// The characters a failing test's message can name.
constexpr const char* kKnown =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~\u00f9\u00f2\u00e8\u00a3\u00e0\u00e9\u20ac\ufffd";

// Where decode reports no length, one byte is taken by itself, so the loop moves on whatever the
// input holds.
std::vector<std::string> characters(const std::string& utf8) {
  std::vector<std::string> out;
  std::string_view rest(utf8);
  while (!rest.empty()) {
    char32_t c = 0;
    const std::size_t n = console::utf8::decode(rest, c);
    out.emplace_back(rest.substr(0, n == 0 ? 1 : n));
    rest.remove_prefix(n == 0 ? 1 : n);
  }
  return out;
}

// One channel stands for all three, which is right only for a colour that is_grey accepts.
std::uint8_t grey(std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb & 0xFF); }
bool is_grey(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) == (rgb & 0xFF) && ((rgb >> 8) & 0xFF) == (rgb & 0xFF);
}

// How far a colour of a window with fewer bits a colour may be from the grey drawn for
// it: half a step of those bits, rounded up, either way.
int tolerance(const Image& image) {
  if (image.channel_bits >= 8) return 0;
  const int steps = (1 << image.channel_bits) - 1;
  // With 5 bits a colour steps is 31, and the result is 285 / 31 = 9.
  return (255 + steps - 1) / steps;
}

// Whether the pixel shows `want`, as near as the window's colours come.
bool shows(std::uint32_t rgb, std::uint8_t want, int tolerance) {
  // With full colours the match must be exact. With fewer bits each channel is compared by itself,
  // since channels rounded differently no longer make a true grey.
  if (tolerance == 0) return is_grey(rgb) && grey(rgb) == want;
  for (const int shift : {16, 8, 0}) {
    const int c = static_cast<int>((rgb >> shift) & 0xFF);
    if (c < want - tolerance || c > want + tolerance) return false;
  }
  return true;
}

}  // namespace

CellReader::CellReader(int pixels) {
  // Counted: every reader starts the font library and stops it again.
  if (TTF_Init() != 0) throw std::runtime_error("TTF_Init failed");
  font_ = TTF_OpenFont(kFontPath, pixels);
  if (font_ == nullptr) throw std::runtime_error(std::string("no font: ") + TTF_GetError());
  // The width of M serves for every cell, which suits a font whose characters are all equally
  // wide.
  if (TTF_SizeUTF8(font_, "M", &cell_w_, nullptr) != 0) throw std::runtime_error("no size");
  cell_h_ = TTF_FontLineSkip(font_);
  // draw_row needs the cell's width and height, so this comes after both are measured. Of two
  // characters that look the same, the first in kKnown keeps the entry.
  for (const std::string& c : characters(kKnown)) {
    const std::vector<std::uint8_t> cell = draw_row(c, 1);
    glyphs_.emplace(std::string(cell.begin(), cell.end()), c);
  }
}

CellReader::~CellReader() {
  // The font has to be closed while the library is still running.
  TTF_CloseFont(font_);
  TTF_Quit();
}

// Gives one grey byte a pixel, line after line from the top, cols cells wide. Cells past the end
// of the text stay white, and text past cols is left out.
std::vector<std::uint8_t> CellReader::draw_row(const std::string& utf8, int cols) const {
  const int width = cols * cell_w_;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * cell_h_, 255);
  const std::vector<std::string> chars = characters(utf8);
  // Each character in a cell of its own, as a console has it: a glyph that reaches past
  // its advance (the R at some sizes) is cut at the cell's edge.
  for (int i = 0; i < cols && i < static_cast<int>(chars.size()); ++i) {
    if (chars[i] == " ") continue;
    SDL_Surface* s = TTF_RenderUTF8_Shaded(font_, chars[i].c_str(), kBlack, kWhite);
    if (s == nullptr) throw std::runtime_error("the font draws nothing");
    // A shaded surface holds palette indices, not colours, and its lines may be longer than its
    // width, hence the pitch. From black to white the palette is all greys, so red alone will do.
    const SDL_Color* palette = s->format->palette->colors;
    for (int y = 0; y < s->h && y < cell_h_; ++y) {
      const auto* line = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < s->w && x < cell_w_; ++x) {
        out[y * width + i * cell_w_ + x] = palette[line[x]].r;
      }
    }
    SDL_FreeSurface(s);
  }
  return out;
}

// The bytes come in the order in which draw_row gives a single cell, or no lookup in glyphs_ would
// succeed. A coloured pixel becomes 1, which matches neither black nor white.
std::string CellReader::cell_key(const Image& image, Cell cell) const {
  std::string key;
  for (int y = 0; y < cell_h_; ++y) {
    for (int x = 0; x < cell_w_; ++x) {
      const std::uint32_t p = image.at(cell.col * cell_w_ + x, cell.row * cell_h_ + y);
      key += static_cast<char>(is_grey(p) ? grey(p) : 1);
    }
  }
  return key;
}

// The lookup is exact, so a cell whose pixels differ at all from a known character reads as a
// question mark, just as a real question mark does.
std::vector<std::string> CellReader::read(const Image& image, int rows, int cols) const {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    std::string row;
    for (int c = 0; c < cols; ++c) {
      if ((c + 1) * cell_w_ > image.width || (r + 1) * cell_h_ > image.height) break;
      const auto g = glyphs_.find(cell_key(image, {r, c}));
      row += g != glyphs_.end() ? g->second : "?";
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // A row is added even when it is empty or outside the picture, because differences looks rows
    // up by number.
    out.push_back(row);
  }
  return out;
}

// Returns an empty string when every row matches. Rows beyond the end of expected must be blank,
// and the cell under the cursor, if one is given, is not compared.
std::string CellReader::differences(const Image& image, const std::vector<std::string>& expected,
                                    int rows, int cols, std::optional<Cell> cursor) const {
  // Checked first, so that the loops below ask only for pixels within the picture.
  if (image.width < cols * cell_w_ || image.height < rows * cell_h_) {
    return "the window is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
           " pixels, too small for the cells";
  }
  const std::vector<std::string> shown = read(image, rows, cols);
  std::ostringstream out;
  const int width = cols * cell_w_;
  const int near = tolerance(image);
  for (int r = 0; r < rows; ++r) {
    const std::string text = r < static_cast<int>(expected.size()) ? expected[r] : "";
    const std::vector<std::uint8_t> want = draw_row(text, cols);
    bool same = true;
    for (int y = 0; y < cell_h_ && same; ++y) {
      for (int x = 0; x < width && same; ++x) {
        if (cursor && cursor->row == r && cursor->col == x / cell_w_) continue;
        same = shows(image.at(x, r * cell_h_ + y), want[y * width + x], near);
      }
    }
    if (!same) {
      out << "row " << r + 1 << ": expected \"" << text << "\"\n       shows    \"" << shown[r]
          << "\"\n";
    }
  }
  return out.str();
}

// Counts the black rows at the bottom of the cell and requires the rest to show the character as
// drawn. In a cell 20 rows high with rows 19 and 18 black, the answer is 2 if rows 17 to 0 match.
// No underline gives 0, and a row that fits neither gives nothing.
std::optional<int> CellReader::underline_rows(const Image& image, Cell cell,
                                              const std::string& utf8) const {
  const std::vector<std::uint8_t> want = draw_row(utf8, 1);
  const int near = tolerance(image);
  int underline = 0;
  // From the bottom up: rows entirely black, then the character as drawn.
  for (int y = cell_h_ - 1; y >= 0; --y) {
    bool black = true;
    bool same = true;
    for (int x = 0; x < cell_w_; ++x) {
      const std::uint32_t p = image.at(cell.col * cell_w_ + x, cell.row * cell_h_ + y);
      black = black && p == 0;
      same = same && shows(p, want[y * cell_w_ + x], near);
    }
    // The count equals the number of rows already passed only while all of them were black. A
    // black row higher up is therefore not counted and has to match the character instead.
    if (black && underline == cell_h_ - 1 - y) {
      ++underline;
    } else if (!same) {
      return std::nullopt;
    }
  }
  return underline;
}

}  // namespace window_test
