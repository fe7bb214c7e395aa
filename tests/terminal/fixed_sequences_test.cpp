// The sequences the terminal back end sends of its own: the title, and the input modes
// turned off at start and put back at the end.

#include "console/terminal/fixed_sequences.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

namespace fixed = console::terminal::fixed_sequences;

TEST(FixedSequences, TitleSetByOsc2) {
  EXPECT_EQ(fixed::set_title("(Inactive /x)"), "\x1b]2;(Inactive /x)\x07");
}

// The DEC private modes that `sequence`'s CSI ? ... `final` names, in order.
std::string dec_modes(std::string_view sequence, char final) {
  for (std::size_t at = sequence.find("\x1b[?"); at != std::string_view::npos;
       at = sequence.find("\x1b[?", at + 1)) {
    const std::size_t end = sequence.find_first_not_of("0123456789;", at + 3);
    if (end != std::string_view::npos && sequence[end] == final) {
      return std::string(sequence.substr(at + 3, end - at - 3));
    }
  }
  return {};
}

TEST(FixedSequences, InputModesPutBackAreThoseSavedAndTurnedOff) {
  // What start saves (XTSAVE) and turns off, what turning them off again turns off, and
  // what the end restores (XTRESTORE) are the very same modes.
  const std::string saved = dec_modes(fixed::kInputModesOff, 's');
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(dec_modes(fixed::kInputModesOff, 'l'), saved);
  EXPECT_EQ(dec_modes(fixed::kInputModesOffAgain, 'l'), saved);
  EXPECT_EQ(dec_modes(fixed::kInputModesBack, 'r'), saved);
  // Nothing is saved again by turning them off again, which would lose what the
  // terminal had before the game.
  EXPECT_EQ(dec_modes(fixed::kInputModesOffAgain, 's'), "");
  // kitty's flags: pushed once at start, set again after a stop, popped at the end.
  EXPECT_NE(std::string_view(fixed::kInputModesOff).find("\x1b[>0u"), std::string_view::npos);
  EXPECT_EQ(std::string_view(fixed::kInputModesOffAgain).find("\x1b[>0u"), std::string_view::npos);
  EXPECT_NE(std::string_view(fixed::kInputModesBack).find("\x1b[<u"), std::string_view::npos);
}

TEST(FixedSequences, ASmcupThatPushesTheTitleIsTold) {
  // Our own push is one, and so is xterm's smcup, which pushes the title and the icon
  // name: a push of ours after it would leave one more on the stack than is popped.
  EXPECT_TRUE(std::string_view(fixed::kPushTitle).starts_with(fixed::kTitlePushInSmcup));
  EXPECT_TRUE(std::string_view("\x1b[?1049h\x1b[22;0;0t").find(fixed::kTitlePushInSmcup) !=
              std::string_view::npos);
}

}  // namespace
