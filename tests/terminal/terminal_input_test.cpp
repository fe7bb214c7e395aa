// What terminals send besides typing: mouse reports and focus events that an earlier
// program left turned on, the terminal's replies (OSC, DCS, APC, PM, SOS), C1 controls,
// extended key encodings, and sequences that arrive in pieces.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/terminal/fixed_sequences.hpp"
#include "game_screens.hpp"
#include "pty_driver.hpp"
#include "tmux_driver.hpp"
#include "wrapped_game.hpp"

namespace {

using namespace std::chrono_literals;
using namespace game_screens;
using pty_driver::PtyOptions;
using pty_driver::PtyProgram;
using tmux_driver::Pane;
using tmux_driver::Snapshot;

constexpr const char* kMouseFlags =
    "#{mouse_any_flag}#{mouse_standard_flag}#{mouse_button_flag}#{mouse_all_flag}"
    "#{mouse_utf8_flag}#{mouse_sgr_flag}";

TEST(TerminalInput, MouseTrackingLeftOnIsTurnedOffAndItsReportsAreNotTyped) {
  // An earlier program left X10 and SGR mouse tracking on, in UTF-8 coordinates, and
  // focus events.
  Pane pane("printf '\\033[?1000h\\033[?1005h\\033[?1006h\\033[?1004h' && " + game_command());
  ASSERT_TRUE(wrapped_game::pane_shows_row(pane, kOpeningPrompt));
  EXPECT_EQ(pane.format(kMouseFlags), "000000");
  pane.keys({"Enter"});
  ASSERT_EQ(pane.wait_for(first_question_screen()), first_question_screen());
  // A click as X10 and UTF-8 reports send it, an SGR report, focus in and out.
  pane.bytes("1\x1b[M 5%\x1b[M#5%\x1b[M \xc3\xa0\xc3\xa0\x1b[<0;5;5M\x1b[<0;5;5m\x1b[I\x1b[O2");
  const Snapshot typed{padded(stake(1, 10, 0, 30) + Rows{"12"}), 2, 8, running_title()};
  EXPECT_EQ(pane.wait_for(typed), typed);
}

TEST(TerminalInput, ModesTurnedOffArePutBackWhereTheTerminalCan) {
  PtyProgram game(GAMBERI_EXE, PtyOptions{});
  ASSERT_TRUE(game.read_until_contains(kOpeningPrompt));
  const std::size_t started =
      game.output().find(console::terminal::fixed_sequences::kInputModesOff);
  ASSERT_NE(started, std::string::npos);
  game.type("\x03");
  ASSERT_TRUE(game.read_until_contains("(Inactive "));
  game.type("\r");
  ASSERT_TRUE(game.wait());
  // Saved, turned off, and restored once the game is over.
  EXPECT_NE(game.output().find(console::terminal::fixed_sequences::kInputModesBack, started),
            std::string::npos);
}

// Bytes typed after a pause, as they arrive over a slow link.
struct Piece {
  std::string bytes;
  std::chrono::milliseconds pause_before{0};
};

TEST(TerminalInput, RepliesAndReportsAreNeverTyped) {
  const std::string long_csi = "\x1b[" + std::string(600, ';') + "1H";
  const struct {
    const char* what;
    std::vector<Piece> pieces;
  } cases[] = {
      {"OSC replies ended by BEL and by ST",
       {{"1\x1b]11;rgb:ffff/ffff/ffff\x07\x1b]10;rgb:0000/0000/0000\x1b\\2"}}},
      {"DCS, APC, PM and SOS",
       {{"1\x1bP1$r0;1m\x1b\\\x1b_Gi=1;OK\x1b\\\x1b^pm\x1b\\\x1bXsos\x1b\\2"}}},
      {"C1 CSI as a byte and in UTF-8",
       {{"1\x9b"
         "15~\xc2\x9b"
         "15~2"}}},
      {"C1 OSC and ST as bytes",
       {{"1\x9d"
         "2;x\x9c"
         "2"}}},
      {"ESC # 8 and other ESC sequences", {{"1\x1b#8\x1b(B\x1b F2"}}},
      {"keys in extended encodings", {{"\x1b[49u\x1b[27;1;50~"}}},
      {"Escape and F5 150 ms apart", {{"1\x1b"}, {"[15~2", 150ms}}},
      {"an SGR report with a 5 ms gap", {{"1\x1b[<0;5"}, {";5M2", 5ms}}},
      {"a 602-byte CSI in pieces of 200, 3 ms apart",
       {{"1" + long_csi.substr(0, 200)},
        {long_csi.substr(200, 200), 3ms},
        {long_csi.substr(400) + "2", 3ms}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtyProgram game(GAMBERI_EXE, PtyOptions{});
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt));
    game.type("\r");
    ASSERT_TRUE(game.read_until_contains(kFirstQuestion));
    ASSERT_TRUE(game.settle());
    const std::size_t from = game.output().size();
    for (const Piece& p : c.pieces) {
      std::this_thread::sleep_for(p.pause_before);
      game.type(p.bytes);
    }
    // Enter in the extended encoding; the line is 12 of the 10 shrimps there are.
    game.type("\x1b[13u");
    ASSERT_TRUE(game.read_until_contains(kSecondQuestion, from)) << game.output().substr(from);
    game.type("0\r");
    EXPECT_TRUE(game.read_until_contains("Non puoi mettere in gioco", from))
        << game.output().substr(from);
    // Echoed were the two digits alone.
    const std::string echoed =
        game.output().substr(from, game.output().find(kSecondQuestion, from) - from);
    for (const char* leak : {"15~", "rgb", "#8", "5M", ";;", "Gi=", "$r"}) {
      EXPECT_EQ(echoed.find(leak), std::string::npos) << leak << " in " << echoed;
    }
  }
}

TEST(TerminalInput, CtrlCInAnExtendedEncodingBreaksTheGameOff) {
  for (const char* ctrl_c : {"\x1b[27;5;99~", "\x1b[99;5u"}) {
    SCOPED_TRACE(ctrl_c + 1);
    PtyProgram game(GAMBERI_EXE, PtyOptions{});
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt));
    game.type(ctrl_c);
    EXPECT_TRUE(game.read_until_contains("(Inactive "));
    game.type("q");
    const auto ended = game.wait();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 255) << ended->status;
  }
}

}  // namespace
