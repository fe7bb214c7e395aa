#pragma once

// What the fuzz targets share: a check that stops the run with a message (libFuzzer
// saves the input that made it fail), and the checks on the screen model.

#include <cstdio>
#include <cstdlib>

#include "console/screen.hpp"

#define FUZZ_REQUIRE(cond)                                    \
  do {                                                        \
    if (!(cond)) ::fuzz::violated(#cond, __FILE__, __LINE__); \
  } while (0)

namespace fuzz {

[[noreturn]] inline void violated(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what);
  std::abort();
}

// The cursor is on the screen, and so is the view.
inline void require_on_screen(const console::Screen& screen) {
  using console::Screen;
  const auto c = screen.cursor();
  FUZZ_REQUIRE(c.row >= 0 && c.row < Screen::kRows);
  FUZZ_REQUIRE(c.col >= 0 && c.col < Screen::kCols);
  const auto o = screen.view_origin();
  FUZZ_REQUIRE(screen.view_rows() >= 1 && screen.view_rows() <= Screen::kRows);
  FUZZ_REQUIRE(screen.view_cols() >= 1 && screen.view_cols() <= Screen::kCols);
  FUZZ_REQUIRE(o.row >= 0 && o.row + screen.view_rows() <= Screen::kRows);
  FUZZ_REQUIRE(o.col >= 0 && o.col + screen.view_cols() <= Screen::kCols);
}

// As above, and the view shows the cursor, as it must after every write.
inline void require_screen_sane(const console::Screen& screen) {
  require_on_screen(screen);
  const auto c = screen.cursor();
  const auto o = screen.view_origin();
  FUZZ_REQUIRE(c.row >= o.row && c.row < o.row + screen.view_rows());
  FUZZ_REQUIRE(c.col >= o.col && c.col < o.col + screen.view_cols());
}

}  // namespace fuzz
