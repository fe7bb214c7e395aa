// Where the console opens, and the fallbacks that say why: the window for a program
// started as a desktop starts it, plain streams for a script, --window from anywhere,
// and what happens when no window can be had.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "console/window/exit_deadlines.hpp"
#include "console/window/font_file.hpp"
#include "console/window/setup_problem.hpp"
#include "console/window/x_display_probe.hpp"
#include "fake_x_display.hpp"
#include "game_screens.hpp"
#include "window_game.hpp"

namespace {

using namespace game_screens;
using namespace window_test;
using console::window::SetupFailure;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kDebianFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The line of --window where no window can be had, for that cause.
std::string no_window(SetupFailure cause, std::string detail = "") {
  return "gamberi: no window can be opened: " +
         console::window::describe(console::window::SetupProblem(cause, std::move(detail))) + "\n";
}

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

Start on_display(Start s, const std::string& display) {
  s.no_display = true;
  s.env.push_back("DISPLAY=" + display);
  return s;
}

// A folder with a FIFO where the font file should be.
struct FifoForTheFont {
  FifoForTheFont() {
    const std::string fifo = (dir.path() / "DejaVuSansMono.ttf").string();
    if (mkfifo(fifo.c_str(), 0644) != 0) throw std::runtime_error("mkfifo");
  }
  tmux_driver::TempDir dir;
};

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
  const FakeXDisplay refusing(FakeXDisplay::Kind::refuses);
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
      {"an X display that cannot be reached", on_display(Start(), refusing.display()),
       no_window(SetupFailure::display_unreachable, refusing.display())},
      {"a driver that draws nowhere: offscreen", with_env(Start(), {"SDL_VIDEODRIVER=offscreen"}),
       no_window(SetupFailure::driver_draws_nowhere, "offscreen")},
      {"a driver that draws nowhere: dummy", with_env(Start(), {"SDL_VIDEODRIVER=dummy"}),
       no_window(SetupFailure::driver_draws_nowhere, "dummy")},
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

// The probe that runs before the toolkit connects: a server that works answers, a
// number where nothing listens cannot be reached, and a socket that accepts and says
// nothing is silent once its bound has passed.
TEST_F(WindowRule, TheXProbeHearsWhatTheDisplayDoes) {
  using console::window::XProbe;
  const FakeXDisplay refusing(FakeXDisplay::Kind::refuses);
  const FakeXDisplay silent(FakeXDisplay::Kind::says_nothing);
  const FakeXDisplay halfway(FakeXDisplay::Kind::stops_halfway);
  const FakeXDisplay once(FakeXDisplay::Kind::answers_once);
  const struct {
    const char* name;
    std::string display;
    XProbe heard;
  } cases[] = {
      {"a working server", server_.display(), XProbe::answers},
      {"nothing listens", refusing.display(), XProbe::unreachable},
      {"it accepts and says nothing", silent.display(), XProbe::silent},
      {"it stops halfway through its answer", halfway.display(), XProbe::silent},
      {"it refuses, but answers", once.display(), XProbe::answers},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto address = console::window::x_display_address(c.display);
    ASSERT_TRUE(address);
    EXPECT_EQ(console::window::probe_x_display(*address, milliseconds(300)), c.heard);
  }
}

// An X socket that accepts and never answers, or stops halfway through its answer: the
// game gives it its bound, then says why there is no window, as for any other display
// that cannot be had.
TEST_F(WindowRule, ASilentXDisplayIsGivenUp) {
  for (const auto kind : {FakeXDisplay::Kind::says_nothing, FakeXDisplay::Kind::stops_halfway}) {
    SCOPED_TRACE(kind == FakeXDisplay::Kind::says_nothing ? "nothing" : "halfway");
    const FakeXDisplay silent(kind);
    const auto start = std::chrono::steady_clock::now();
    WindowGame game(server_, on_display(Start(), silent.display()));
    EXPECT_EQ(game.wait_for_exit(console::window::kXAnswerBound + seconds(3)), 2) << game.err();
    EXPECT_GE(std::chrono::steady_clock::now() - start, console::window::kXAnswerBound);
    EXPECT_EQ(game.err(), no_window(SetupFailure::display_silent, silent.display()));
  }
}

// A server that answers the probe and hangs before the toolkit's own connection: the
// toolkit's wait for it is given up after the bound of a display's answers, and the
// program ends with 255 and one line that says so.
TEST_F(WindowRule, ADisplayThatStopsAnsweringWhileTheWindowOpens) {
  const FakeXDisplay once(FakeXDisplay::Kind::answers_once);
  WindowGame game(server_, on_display(Start(), once.display()));
  EXPECT_EQ(game.wait_for_exit(console::window::kDisplayAnswerBound + seconds(3)), 255)
      << game.err();
  EXPECT_EQ(game.err(), "gamberi: the display stopped answering while the window was opening\n");
}

// A font that cannot be read to its end (a FIFO where the file should be, which
// fontconfig would wait on as well): the same, within the font search's bound.
TEST_F(WindowRule, AFifoForTheFontIsGivenUp) {
  if (!can_hide_the_font()) GTEST_SKIP() << "hiding the font needs root and mount namespaces";
  const FifoForTheFont fifo;
  WindowGame game(server_, wrapped(Start(), without_debian_font(fifo.dir.path().string())));
  EXPECT_EQ(game.wait_for_exit(console::window::kFontSearchBound + seconds(3)), 2) << game.err();
  EXPECT_EQ(game.err(), no_window(SetupFailure::font_not_a_file, kDebianFont));
}

// While the window opens, SIGTERM, SIGHUP and SIGINT end the program at once with 255,
// also while it waits for a display or a font that does not answer.
TEST_F(WindowRule, SignalsEndTheStartWhateverItWaitsFor) {
  const FakeXDisplay silent(FakeXDisplay::Kind::says_nothing);
  const FifoForTheFont fifo;
  struct Case {
    std::string name;
    Start start;
  };
  std::vector<Case> waits = {{"a silent X display", on_display(Start(), silent.display())}};
  if (can_hide_the_font()) {
    waits.push_back(
        {"a FIFO for the font", wrapped(Start(), without_debian_font(fifo.dir.path().string()))});
  }
  for (const Case& wait : waits) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(wait.name + ", " + strsignal(signal));
      WindowGame game(server_, wait.start);
      std::this_thread::sleep_for(milliseconds(500));
      ASSERT_TRUE(game.running()) << game.err();
      kill(game.pid(), signal);
      EXPECT_EQ(game.wait_for_exit(milliseconds(1000)), 255) << game.err();
      EXPECT_EQ(game.err(), "");
      // Nothing it started is left behind, waiting for good.
      EXPECT_TRUE(eventually([&] { return game.left_in_session().empty(); }, seconds(1)));
    }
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
