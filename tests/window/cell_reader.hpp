#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "x_client.hpp"

struct _TTF_Font;

// What the window's cells show, worked out by the test from the font itself: each
// character of a row is drawn by the font library, black on white at the font's size,
// into its cell, and the row is compared pixel by pixel with the window. The cells are also read
// back as characters, for the messages of a test that fails.
namespace window_test {

struct Cell {
  int row = 0;
  int col = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Where the opening screen's cursor waits, behind its prompt.
inline constexpr Cell kOpeningCursor{19, 31};

class CellReader {
 public:
  static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

  explicit CellReader(int pixels = 16);
  ~CellReader();
  CellReader(const CellReader&) = delete;
  CellReader& operator=(const CellReader&) = delete;

  int cell_width() const { return cell_w_; }
  int cell_height() const { return cell_h_; }

  // The rows of the image that differ from `expected` (UTF-8 text of the view's rows,
  // from its top left cell; blanks past the end), each with what it shows; empty when
  // all `rows` x `cols` cells are as expected. The cursor's cell, if given, is left out.
  std::string differences(const Image& image, const std::vector<std::string>& expected, int rows,
                          int cols, std::optional<Cell> cursor = std::nullopt) const;
  // Where in `image` a window that shows `expected` (as for differences()) has its top
  // left corner, found in the pixels alone: for a window inside another, such as a
  // Wayland client inside the compositor's X window. nullopt if it shows nowhere.
  std::optional<Point> find(const Image& image, const std::vector<std::string>& expected, int rows,
                            int cols, std::optional<Cell> cursor = std::nullopt) const;
  // What the cells show, as text (unknown glyphs as '?', blanks at the end dropped).
  std::vector<std::string> read(const Image& image, int rows, int cols) const;

  // The cell as the text `utf8` (one character) draws it, with the text cursor's
  // underline if the cell shows it: the rows of the cell, from the bottom, that are
  // black across where the character has paper. nullopt if the cell is not that
  // character at all.
  std::optional<int> underline_rows(const Image& image, Cell cell, const std::string& utf8) const;

 private:
  // Grey levels of a row of text, `cols` cells wide.
  std::vector<std::uint8_t> draw_row(const std::string& utf8, int cols) const;
  std::string cell_key(const Image& image, Cell cell) const;

  _TTF_Font* font_ = nullptr;
  int cell_w_ = 0;
  int cell_h_ = 0;
  std::map<std::string, std::string> glyphs_;  // a cell's pixels -> its character
};

}  // namespace window_test
