// Where the console opens, and the fallbacks that say why: the window for a program
// started as a desktop starts it, plain streams for a script, --window from anywhere,
// and what happens when no window can be had.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "game_screens.hpp"
#include "window_game.hpp"

namespace {

using namespace game_screens;
using namespace window_test;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The words that run the game with the Debian path of the font hidden (an empty folder
// mounted over it, in a mount namespace of the game's own), with `then` run first.
std::vector<std::string> without_debian_font(const std::string& empty_dir,
                                             const std::string& then = "") {
  return {"unshare", "-m", "sh", "-c",
          "mount --bind '" + empty_dir + "' /usr/share/fonts/truetype/dejavu && " + then +
              "exec \"$0\" \"$@\""};
}

bool can_hide_the_font() {
  return geteuid() == 0 && std::system("unshare -m true 2>/dev/null") == 0;
}

// A start with no option, as a desktop or a script starts the game.
Start plain() {
  Start s;
  s.args.clear();
  return s;
}

Start with_input(Start s, std::string input) {
  s.piped_input = std::move(input);
  return s;
}

Start with_env(Start s, std::vector<std::string> env) {
  s.env = std::move(env);
  return s;
}

Start without_display(Start s) {
  s.no_display = true;
  return s;
}

Start wrapped(Start s, std::vector<std::string> wrapper) {
  s.wrapper = std::move(wrapper);
  return s;
}

class WindowRule : public ::testing::Test {
 protected:
  XServer server_;
  XClient x_{server_.display()};
};

TEST_F(WindowRule, StartedAsTheDesktopStartsItOpensTheWindow) {
  // No terminal at all (a session of its own), standard input /dev/null, a display.
  WindowGame game(server_, plain());
  const WindowId w = open_window(x_, game);
  EXPECT_TRUE(eventually([&] { return x_.title(w) == running_title(); }));
  EXPECT_EQ(game.err(), "");
}

TEST_F(WindowRule, APipeGetsPlainStreams) {
  WindowGame game(server_, with_input(plain(), whole_game_input()));
  // It plays through to the end and exits by itself: nothing waits for a close.
  EXPECT_EQ(game.wait_for_exit(), 0) << game.err();
  EXPECT_NE(game.out().find("Il tuo punteggio finale \u00e8 stato: 70"), std::string::npos)
      << game.out();
  EXPECT_FALSE(x_.has_window(game.pid()));
}

TEST_F(WindowRule, WindowAskedForOpensItEvenWithAPipe) {
  WindowGame game(server_, with_input(Start(), whole_game_input()));
  const WindowId w = open_window(x_, game);
  // The pipe is not read: the game waits at its opening screen for the window's keys.
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_TRUE(game.running());
  x_.close(w);
  EXPECT_EQ(game.wait_for_exit(), 255);
}

TEST_F(WindowRule, NoDisplayWithoutTheOptionGetsPlainStreamsQuietly) {
  WindowGame game(server_, without_display(plain()));
  EXPECT_EQ(game.wait_for_exit(), 255);  // standard input was /dev/null: no input
  EXPECT_NE(game.out().find("Premere INVIO per continuare..."), std::string::npos);
  // No word of a window: only that the input ended.
  EXPECT_EQ(game.err(), "gamberi: the input ended before the game did\n");
}

// --window with no way to open a window: status 2 before anything is played, and one
// line that says why.
TEST_F(WindowRule, WindowAskedForWhereNoneCanBeHad) {
  tmux_driver::TempDir empty;
  struct Case {
    const char* name;
    Start start;
    std::string message;
  };
  std::vector<Case> cases = {
      {"no display", without_display(Start()),
       "gamberi: no window can be opened: neither WAYLAND_DISPLAY nor DISPLAY is set\n"},
      {"the window system refuses", with_env(Start(), {"SDL_VIDEODRIVER=no-such-driver"}),
       "gamberi: no window can be opened: the window system cannot be reached: "},
  };
  if (can_hide_the_font()) {
    cases.push_back({"no font", wrapped(Start(), without_debian_font(empty.path().string())),
                     "gamberi: no window can be opened: the font DejaVu Sans Mono cannot be "
                     "found (Debian's fonts-dejavu-core has it)\n"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowGame game(server_, c.start);
    EXPECT_EQ(game.wait_for_exit(), 2);
    EXPECT_EQ(game.out(), "");
    const std::string err = game.err();
    EXPECT_EQ(err.substr(0, c.message.size()), c.message) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(x_.has_window(game.pid()));
  }
}

// Without Debian's path, fontconfig finds the font wherever it is installed.
TEST_F(WindowRule, TheFontFoundThroughFontconfig) {
  if (!can_hide_the_font()) GTEST_SKIP() << "hiding the font needs root and mount namespaces";
  tmux_driver::TempDir empty;
  tmux_driver::TempDir home;
  std::filesystem::create_directories(home.path() / ".fonts");
  std::filesystem::copy_file(CellReader::kFontPath, home.path() / ".fonts" / "DejaVuSansMono.ttf");
  WindowGame game(server_,
                  wrapped(with_env(Start(), {"HOME=" + home.path().string(),
                                             "XDG_CACHE_HOME=" + (home.path() / "cache").string()}),
                          without_debian_font(empty.path().string())));
  const WindowId w = open_window(x_, game, seconds(20));
  CellReader cells;
  expect_cells(x_, w, cells, opening());
}

// Started from the desktop where the window cannot be had, the game says why and plays
// in the desktop's terminal emulator, which gives it a terminal.
TEST_F(WindowRule, FromTheDesktopWithoutAWindowTheTerminalEmulatorPlays) {
  if (access("/usr/bin/x-terminal-emulator", X_OK) != 0) {
    GTEST_SKIP() << "no terminal emulator installed";
  }
  WindowGame game(server_, with_env(plain(), {"SDL_VIDEODRIVER=no-such-driver"}));
  // The terminal emulator takes the game's place, with a window of its own, and runs the
  // game again there, on a terminal.
  open_window(x_, game, seconds(20));
  EXPECT_TRUE(
      eventually([&] { return on_a_terminal_under(game.pid(), executable()); }, seconds(20)));
  const std::string err = game.err();
  EXPECT_EQ(err.substr(0, 53), "gamberi: no window (the window system cannot be reach") << err;
  EXPECT_NE(err.find("; playing in the desktop's terminal emulator\n"), std::string::npos) << err;
}

}  // namespace
