#pragma once

#include <string>
#include <string_view>

namespace console::terminal {

// The terminal description's strings that drawing the screen takes, each under its
// terminfo name, with the padding taken out ("$<5>": a delay that only terminals of
// long ago need); empty where the description has none. The output reaches the
// terminal as it is (no OPOST), so a line feed moves down one row and no more.
struct DrawingStrings {
  // The whole terminal blank and the cursor home; to the end of the row; to the end
  // of the screen.
  std::string clear{}, el{}, ed{};
  // Carriage return, a row down, a row up, a column left, a tab (only where tab stops
  // stand every 8 columns from the first), the top left corner.
  std::string cr{}, cud1{}, cuu1{}, cub1{}, ht{}, home{};
  // Parameterized: to a row and column, to a column, to a row, right by a count.
  std::string cup{}, hpa{}, vpa{}, cuf{};
  // The scroll region's rows up by one, from its bottom row, and by a count; the scroll
  // region (parameterized).
  std::string ind{}, indn{}, csr{};
  // The hint's reverse video, on and off; the text cursor off and on; the bell (or the
  // visible bell where there is none).
  std::string rev{}, sgr0{}, civis{}, cnorm{}, bel{};
  // Automatic margins off and on, and a blank put in before the cursor, which push a
  // character into the terminal's last cell where writing it would scroll.
  std::string rmam{}, smam{}, ich1{};
  // Writing the last column of a row moves the cursor to the next (am); but only once
  // the next character comes (xenl).
  bool am = false;
  bool xenl = false;
};

// `text` without its padding.
std::string without_padding(std::string_view text);

// A parameterized string with its parameters put in, without padding.
std::string expand(const std::string& format, int first, int second = 0);

}  // namespace console::terminal
