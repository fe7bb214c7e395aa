// The game started from the desktop where no window can be had hands itself to the
// desktop's terminal emulator once, under a path that no splitting of the emulator's
// command line can change; the game the emulator starts without a terminal all the
// same plays on plain streams rather than hand itself over again. Terminal emulators
// of the test's own, mounted over Debian's x-terminal-emulator in a mount namespace of
// the game's own, record how they were started.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "contained_game.hpp"
#include "run_command.hpp"
#include "window_game.hpp"

namespace {

namespace fs = std::filesystem;
using contained_game::lines;
using contained_game::Ran;
using contained_game::Start;

const fs::path kExe = GAMBERI_EXE;
constexpr const char* kEmulator = "/usr/bin/x-terminal-emulator";
constexpr std::string_view kOpening = "Premere INVIO per continuare...";

const std::string kHandedOver = "gamberi: no window (";
const std::string kHandedOverEnd = "); playing in the desktop's terminal emulator";
const std::string kNoTerminalThere =
    "gamberi: the desktop's terminal emulator gave the game no terminal; playing on plain "
    "streams";
const std::string kInputEnded = "gamberi: the input ended before the game did";

// What a terminal emulator does with the command after -e.
struct Emulator {
  const char* name;
  const char* runs;  // shell text, with the command's words as "$@"
};

// Runs the command itself, with no terminal to give it.
constexpr Emulator kRunsItAsItIs = {"runs it as it is", "exec \"$@\""};
// Hands the command on to a process that runs it, and returns at once.
constexpr Emulator kHandsItOn = {"hands it on and returns", "\"$@\" & exit 0"};
// Takes its words as one command line, split and run by a shell.
constexpr Emulator kSplitsIt = {"splits it as a shell would", "eval \"exec $*\""};

// Writes the terminal emulator as a script that adds its arguments, one a line after
// a line "start", to `log`, and then, given -e, does what `e` says.
fs::path write_emulator(const fs::path& dir, const Emulator& e, const fs::path& log) {
  const fs::path script = dir / "emulator";
  std::ofstream(script) << "#!/bin/sh\n"
                        << "printf '%s\\n' start \"$@\" >> '" << log.string() << "'\n"
                        << "[ \"$1\" = -e ] || exit 64\n"
                        << "shift\n"
                        << e.runs << "\n";
  fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  return script;
}

// The arguments of each start the log recorded.
std::vector<std::vector<std::string>> starts(const fs::path& log) {
  std::ifstream in(log);
  std::vector<std::vector<std::string>> all;
  for (std::string line; std::getline(in, line);) {
    if (line == "start") {
      all.emplace_back();
    } else if (!all.empty()) {
      all.back().push_back(line);
    }
  }
  return all;
}

// The game as the desktop starts it, with `emulator` in place of Debian's: no terminal
// at all, a display, and a window system that cannot be reached.
Start from_the_desktop(const fs::path& program, const fs::path& emulator) {
  Start s;
  s.program = program;
  s.env = testing_console::environment_without(
      {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "GAMBERI_"});
  s.env.insert(s.env.end(), {"DISPLAY=:0", "SDL_VIDEODRIVER=no-such-driver"});
  s.bound = {{emulator.string(), kEmulator}};
  return s;
}

class TerminalEmulator : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!contained_game::can_contain()) GTEST_SKIP() << "needs root and mount namespaces";
    if (access(kEmulator, F_OK) != 0) GTEST_SKIP() << kEmulator << " is not there to stand in for";
  }
};

// However the emulator goes about it, it is started once, and the game it starts
// without a terminal says so and plays on plain streams: never a loop of emulators
// starting the game again.
TEST_F(TerminalEmulator, HandedOverOnceWhateverTheEmulatorDoes) {
  for (const Emulator& e : {kRunsItAsItIs, kHandsItOn}) {
    SCOPED_TRACE(e.name);
    tmux_driver::TempDir scratch;
    const fs::path log = scratch.path() / "log";
    const Ran ran =
        contained_game::run(from_the_desktop(kExe, write_emulator(scratch.path(), e, log)), 20);
    EXPECT_FALSE(ran.hung) << starts(log).size() << " starts of the emulator";
    const auto started = starts(log);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"-e", kExe.string()}));
    const std::vector<std::string> err = lines(ran.err);
    ASSERT_EQ(err.size(), 3u) << ran.err;
    EXPECT_TRUE(err[0].starts_with(kHandedOver) && err[0].ends_with(kHandedOverEnd)) << err[0];
    EXPECT_EQ(err[1], kNoTerminalThere);
    EXPECT_EQ(err[2], kInputEnded);
    EXPECT_NE(ran.out.find(kOpening), std::string::npos) << ran.out;
  }
}

// A path with bytes that a splitting emulator would take apart or read as commands of
// its own reaches the emulator as a link of the program's own, which is plain, in the
// user's private runtime directory; what the emulator runs of it is the game.
TEST_F(TerminalEmulator, AnyPathGoesOverAsAPlainLink) {
  const struct {
    const char* name;
    const char* dir;
  } cases[] = {
      {"a blank", "my games"},
      {"a quote and a semicolon", "it's;true"},
      {"a dollar sign and a backquote", "$HOME`true`"},
      {"a line end", "two\nlines"},
      {"a letter beyond ASCII", "gioch\xC3\xAC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tmux_driver::TempDir scratch;
    const fs::path runtime = scratch.path() / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const fs::path home = scratch.path() / c.dir;
    fs::create_directories(home);
    fs::copy_file(kExe, home / "gamberi");
    const fs::path log = scratch.path() / "log";
    Start s = from_the_desktop(home / "gamberi", write_emulator(scratch.path(), kSplitsIt, log));
    s.env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    const Ran ran = contained_game::run(s, 20);
    EXPECT_FALSE(ran.hung);
    const auto started = starts(log);
    ASSERT_EQ(started.size(), 1u) << ran.err;
    ASSERT_EQ(started[0].size(), 2u);
    const fs::path command = started[0][1];
    EXPECT_TRUE(command.string().starts_with(runtime.string() + "/gamberi/")) << command;
    EXPECT_EQ(command.string().find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-"),
              std::string::npos)
        << command;
    EXPECT_EQ(command.filename(), "gamberi");
    EXPECT_EQ(fs::read_symlink(command), home / "gamberi");
    // Nobody but the user can reach the link, or change it under the emulator.
    EXPECT_EQ(fs::status(command.parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);
    const std::vector<std::string> err = lines(ran.err);
    ASSERT_EQ(err.size(), 3u) << ran.err;
    EXPECT_EQ(err[0], kHandedOver + "the window is not installed" + kHandedOverEnd);
    EXPECT_EQ(err[1], kNoTerminalThere);
  }
}

// Where no plain link can be made the game says why, in one line, and plays on plain
// streams; the emulator is never given the path.
TEST_F(TerminalEmulator, NoPrivateRuntimeDirectoryNoHandOver) {
  const struct {
    const char* name;
    const char* runtime;  // the variable's value; null for none
    fs::perms perms;
    const char* why;
  } cases[] = {
      {"XDG_RUNTIME_DIR not set", nullptr, fs::perms::owner_all, "XDG_RUNTIME_DIR is not set"},
      {"XDG_RUNTIME_DIR open to others", "runtime", fs::perms::owner_all | fs::perms::others_exec,
       "XDG_RUNTIME_DIR is not a plain path to a directory of this user's alone"},
      {"XDG_RUNTIME_DIR not a plain path", "run time", fs::perms::owner_all,
       "XDG_RUNTIME_DIR is not a plain path to a directory of this user's alone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tmux_driver::TempDir scratch;
    const fs::path home = scratch.path() / "my games";
    fs::create_directories(home);
    fs::copy_file(kExe, home / "gamberi");
    const fs::path log = scratch.path() / "log";
    Start s = from_the_desktop(home / "gamberi", write_emulator(scratch.path(), kSplitsIt, log));
    if (c.runtime != nullptr) {
      const fs::path runtime = scratch.path() / c.runtime;
      fs::create_directory(runtime);
      fs::permissions(runtime, c.perms);
      s.env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    }
    const Ran ran = contained_game::run(s, 20);
    EXPECT_EQ(ran.status, 255);
    EXPECT_TRUE(starts(log).empty());
    const std::vector<std::string> err = lines(ran.err);
    ASSERT_EQ(err.size(), 3u) << ran.err;
    EXPECT_EQ(err[1],
              "gamberi: the program cannot be handed over: its path holds more than A-Z a-z 0-9 / "
              ". _ + - and " +
                  std::string(c.why) + "; playing on plain streams");
    EXPECT_EQ(err[2], kInputEnded);
  }
}

// The player's view of it: Debian's own emulator on an X server of the test's own, with
// the game at a path that holds a blank, gets the game onto a terminal of its own.
TEST(RealTerminalEmulator, AGameAtAPathWithABlankPlaysInIt) {
  if (access(kEmulator, X_OK) != 0) GTEST_SKIP() << "no terminal emulator installed";
  window_test::XServer server;
  window_test::XClient x(server.display());
  tmux_driver::TempDir scratch;
  const fs::path runtime = scratch.path() / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const fs::path home = scratch.path() / "my games";
  fs::create_directories(home);
  const fs::path copy = home / "gamberi";
  fs::copy_file(kExe, copy);

  window_test::Start start;
  start.args.clear();
  // As the desktop starts the copy: no window module beside it, no terminal.
  start.wrapper = {"sh", "-c", "exec '" + copy.string() + "'"};
  start.env = {"XDG_RUNTIME_DIR=" + runtime.string()};
  window_test::WindowGame game(server, start);
  window_test::open_window(x, game, std::chrono::seconds(20));
  EXPECT_TRUE(window_test::eventually(
      [&] { return window_test::on_a_terminal_under(game.pid(), copy.string()); },
      std::chrono::seconds(20)))
      << game.err();
  EXPECT_EQ(lines(game.err()).front(),
            kHandedOver + "the window is not installed" + kHandedOverEnd);
}

}  // namespace
