// The game under every terminal description of the system that tmux can stand in for:
// the whole game with Backspace as ^? and as ^H, Ctrl+L then Ctrl+D, Ctrl+D after a
// number, and Ctrl+C, the title rule, and the terminal as the game leaves it. The
// descriptions are shared out among batches, run as tests of their own.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "descriptions.hpp"
#include "game_screens.hpp"
#include "tmux_driver.hpp"
#include "wrapped_game.hpp"

namespace {

using namespace game_screens;
using tmux_driver::Pane;
using tmux_driver::Snapshot;
using tmux_driver::TempDir;
using wrapped_game::pane_shows_row;

constexpr int kBatches = 32;

const std::vector<std::string>& stood_in_for() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const std::string& name : descriptions::all_names()) {
      if (descriptions::judge(name).stand_in) out.push_back(name);
    }
    return out;
  }();
  return names;
}

TEST(EveryDescription, TmuxStandsInForTheFamiliesItCan) {
  // Families that speak ECMA-48 as tmux does, and some that do not, with their reason.
  for (const char* name : {"xterm-256color", "xterm",   "xterm-mono",   "screen-256color",
                           "tmux-256color",  "linux",   "putty",        "vt100",
                           "vt102",          "vt220",   "vt320",        "vt420",
                           "vt510",          "rxvt",    "rxvt-unicode", "st-256color",
                           "alacritty",      "konsole", "vte-256color", "gnome-256color",
                           "kitty",          "ansi"}) {
    SCOPED_TRACE(name);
    const descriptions::Verdict v = descriptions::judge(name);
    EXPECT_TRUE(v.stand_in) << v.why_not;
  }
  const std::map<std::string, std::string> others = {
      {"adm3a", "cup: text where a control belongs"},
      {"ansi.sys", "clear: ED alone, which homes the cursor there and not in tmux"},
      {"vt52", "cup: ESC Y"},
      {"wy50", "cup: text where a control belongs"},
      {"glasstty", "no cursor addressing"},
  };
  for (const auto& [name, why] : others) {
    SCOPED_TRACE(name);
    const descriptions::Verdict v = descriptions::judge(name);
    EXPECT_FALSE(v.stand_in);
    EXPECT_EQ(v.why_not, why);
  }
}

// The game run four times in one pane, each between two readings of the terminal's
// modes, the shell waiting for Enter before each.
constexpr const char* kFourGames = R"(ulimit -c 0
stty -g > before
printf '\033]2;prima\007'
for run in 1 2 3 4; do
  echo "pronto $run"
  read go
  "$1"
  echo $? > "status$run"
  stty -g > "after$run"
done
echo fine
exec sleep 600
)";

class EveryDescriptionBatch : public testing::TestWithParam<int> {};

void play_under(const std::string& term) {
  TempDir dir;
  const descriptions::Traits traits = descriptions::traits(term);
  const int h = traits.rows;
  Pane pane("TERM=" + term + " " + wrapped_game::command(dir, kFourGames), 80, h, dir.path());
  ASSERT_TRUE(pane_shows_row(pane, "pronto 1"));
  const std::string found = pane.format(wrapped_game::kTerminalState);
  const std::string running = traits.title ? running_title() : "prima";
  const std::string inactive = traits.title ? inactive_title() : "prima";

  const struct {
    std::vector<std::string> keys;  // typed at the first question
    Rows rows;                      // the inactive console then
    int x, y;
    const char* close;
    int status;
  } runs[] = {
      // The whole game; its first answer typed with both Backspaces.
      {[] {
         // Past the opening screen already: whole_game_keys() less its first Enter.
         std::vector<std::string> keys = {"9", "BSpace", "8", "C-h"};
         const std::vector<std::string> game = whole_game_keys();
         keys.insert(keys.end(), game.begin() + 1, game.end());
         return keys;
       }(),
       inactive_view(end_screen(70), h), 36, 2, "Enter", 0},
      // The whole terminal drawn anew, then the end of input.
      {{"C-l", "C-d"}, inactive_view(stake(1, 10, 0, 30), h), 0, 8, "q", 255},
      {{"7", "C-d"},
       inactive_view(stake(1, 10, 0, 30) + Rows{"7Quanti gamberi vuoi tenere fuori?"}, h),
       0,
       9,
       "C-c",
       255},
      {{"12", "C-c"}, inactive_view(stake(1, 10, 0, 30) + Rows{"12"}, h), 2, 8, "C-d", 255},
  };
  int run = 1;
  for (const auto& r : runs) {
    SCOPED_TRACE("run " + std::to_string(run));
    if (run > 1) {
      ASSERT_TRUE(pane_shows_row(pane, "pronto " + std::to_string(run)));
    }
    pane.keys({"Enter"});
    const Snapshot first{padded(opening(), h), 31, 19, running};
    ASSERT_EQ(pane.wait_for(first), first);
    pane.keys({"Enter"});
    const Snapshot question{padded(stake(1, 10, 0, 30), h), 0, 8, running};
    ASSERT_EQ(pane.wait_for(question), question);
    pane.keys(r.keys);
    const Snapshot over{r.rows, r.x, r.y, inactive};
    ASSERT_EQ(pane.wait_for(over), over);
    pane.keys({r.close});
    const std::string next = run < 4 ? "pronto " + std::to_string(run + 1) : "fine";
    ASSERT_TRUE(pane_shows_row(pane, next));
    EXPECT_EQ(dir.read("status" + std::to_string(run)), std::to_string(r.status) + "\n");
    EXPECT_EQ(dir.read("after" + std::to_string(run)), dir.read("before"));
    EXPECT_EQ(pane.format(wrapped_game::kTerminalState), found);
    ++run;
  }
}

TEST_P(EveryDescriptionBatch, WholeGameAndEveryWayOut) {
  const std::vector<std::string>& names = stood_in_for();
  ASSERT_GT(names.size(), 100u);
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < names.size(); i += kBatches) {
    SCOPED_TRACE("TERM=" + names[i]);
    play_under(names[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Batches, EveryDescriptionBatch, testing::Range(0, kBatches));

}  // namespace
