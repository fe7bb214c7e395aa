// The end screen's lines as the shell's screen keeps them.

#include "console/terminal/kept_lines.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::Screen;
using console::terminal::kept_lines;

// One kept line comes out per row down to and including the cursor's, each ended by CR LF. Writing
// "a\nb\n" leaves the cursor on an empty third row, so a bare CR LF follows b. The byte \xe8
// becomes two bytes with UTF-8 and a question mark without it.
TEST(KeptLines, RowsUpToTheCursorsWithoutTheirTrailingBlanks) {
  const struct {
    const char* name;
    std::string written;
    bool utf8;
    std::string kept;
  } cases[] = {
      {"the end screen", "FINITO!!!!! \n \n Il tuo punteggio finale \xe8 stato: 70", true,
       "FINITO!!!!!\r\n\r\n Il tuo punteggio finale \xc3\xa8 stato: 70\r\n"},
      {"without UTF-8, ASCII only", "\xe8 \xa3 70", false, "? ? 70\r\n"},
      {"the rows below the cursor stay out", "a\nb\n", true, "a\r\nb\r\n\r\n"},
      {"a control in a cell",
       "a\x01"
       "b",
       true, "a?b\r\n"},
      {"an empty screen", "", true, "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.write(c.written);
    EXPECT_EQ(kept_lines(screen, c.utf8), c.kept);
  }
}

}  // namespace
