// Where the program takes its back-end modules from: only the absolute directory of its
// own executable or the one it was configured to install them in, never the working
// directory, also where /proc is not there to tell it its path; and a module file that
// is missing or damaged gives one line and the console the program falls back to,
// never a crash.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "contained_game.hpp"
#include "run_command.hpp"
#include "tmux_driver.hpp"

namespace {

namespace fs = std::filesystem;
using contained_game::Ran;
using contained_game::Start;

const fs::path kExe = GAMBERI_EXE;
const fs::path kBuildDir = kExe.parent_path();
const fs::path kPlanted = PLANTED_MODULE;
const fs::path kInstallDir = GAMBERI_MODULE_DIR;
constexpr const char* kModules[] = {"gamberi-terminal.so", "gamberi-window.so"};

constexpr std::string_view kOpening = "Premere INVIO per continuare...";
// What only the terminal's back end sends: it takes the terminal's screen.
constexpr std::string_view kFullScreen = "\x1b[";
const std::string kNoTerminalModule =
    "gamberi: the terminal cannot be driven (the terminal's back end is not installed); "
    "playing on plain streams";

// A working directory with a planted module under every name and in every place
// relative to it that a search could take: in it, and where an install beside it
// would keep them.
fs::path planted_everywhere(const fs::path& root) {
  const fs::path cwd = root / "bin";
  for (const fs::path& dir : {cwd, root / "lib" / "gamberi", cwd / "lib" / "gamberi"}) {
    fs::create_directories(dir);
    for (const char* name : kModules) fs::copy_file(kPlanted, dir / name);
  }
  return cwd;
}

Start game_on_a_terminal(const fs::path& cwd) {
  Start s;
  s.program = kExe;
  s.cwd = cwd;
  s.env = testing_console::environment_without_display();
  s.env.push_back("TERM=xterm");
  s.on_terminal = true;
  s.hang_up_after = kOpening;
  return s;
}

void expect_no_planted_module(const Ran& ran) {
  EXPECT_NE(ran.status, 99) << ran.err;
  EXPECT_EQ(ran.err.find("planted module ran"), std::string::npos) << ran.err;
  EXPECT_FALSE(ran.hung);
  EXPECT_EQ(ran.signal, 0);
}

class ModuleSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!contained_game::can_contain()) {
      GTEST_SKIP() << "hiding /proc needs root and mount namespaces";
    }
    if (contained_game::kSanitized) GTEST_SKIP() << "a sanitized program needs /proc";
  }
};

// Without /proc the program finds its executable through the path it was started by,
// however that path was written, and takes the terminal's module from beside it.
TEST_F(ModuleSearch, WithoutProcTheModulesComeFromBesideTheExecutable) {
  tmux_driver::TempDir scratch;
  const fs::path cwd = planted_everywhere(scratch.path());
  const struct {
    const char* name;
    std::string program;
  } cases[] = {
      {"started by its absolute path", kExe.string()},
      {"started by a path relative to the working directory",
       fs::relative(kExe, fs::canonical(cwd)).string()},
      {"started through a link in the working directory", "./linked"},
  };
  fs::create_symlink(kExe, cwd / "linked");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start s = game_on_a_terminal(cwd);
    s.program = c.program;
    s.hide_proc = true;
    const Ran ran = contained_game::run(s);
    expect_no_planted_module(ran);
    EXPECT_NE(ran.out.find(kFullScreen), std::string::npos) << ran.out;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.status, 255);
  }
}

// Where the system cannot tell the executable's path at all, the configured install
// directory is the only place left; in the build tree it holds nothing, and the game
// says so and plays on plain streams.
TEST_F(ModuleSearch, WithNoPathToTellOnlyTheInstallDirectoryIsSearched) {
  tmux_driver::TempDir scratch;
  const fs::path cwd = planted_everywhere(scratch.path());
  Start s = game_on_a_terminal(cwd);
  s.by_descriptor = true;
  s.hide_proc = true;
  if (fs::exists(kInstallDir)) s.emptied = {kInstallDir.string()};
  const Ran ran = contained_game::run(s);
  expect_no_planted_module(ran);
  ASSERT_FALSE(contained_game::lines(ran.err).empty());
  EXPECT_EQ(contained_game::lines(ran.err)[0], kNoTerminalModule);
  EXPECT_EQ(ran.out.find(kFullScreen), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find(kOpening), std::string::npos) << ran.out;
}

TEST_F(ModuleSearch, WithNoPathToTellTheInstalledModuleIsTaken) {
  tmux_driver::TempDir scratch;
  const fs::path cwd = planted_everywhere(scratch.path());
  // The real module where the build was configured to install it, mounted over the
  // install directory, or over its parent where there is none yet: that parent then
  // looks empty but for it, which only a directory of local installs can afford.
  const fs::path installed = scratch.path() / "installed";
  const fs::path module_dir = installed / kInstallDir.filename();
  fs::create_directories(module_dir);
  fs::copy_file(kBuildDir / "gamberi-terminal.so", module_dir / "gamberi-terminal.so");
  Start s = game_on_a_terminal(cwd);
  s.by_descriptor = true;
  s.hide_proc = true;
  if (fs::is_directory(kInstallDir)) {
    s.bound = {{module_dir.string(), kInstallDir.string()}};
  } else if (kInstallDir.string().starts_with("/usr/local/") &&
             fs::is_directory(kInstallDir.parent_path())) {
    s.bound = {{installed.string(), kInstallDir.parent_path().string()}};
  } else {
    GTEST_SKIP() << "nowhere to put a module at " << kInstallDir;
  }
  const Ran ran = contained_game::run(s);
  expect_no_planted_module(ran);
  EXPECT_NE(ran.out.find(kFullScreen), std::string::npos) << ran.out;
  EXPECT_EQ(ran.err, "");
}

// The window's module is searched for the same way.
TEST_F(ModuleSearch, WithoutProcTheWindowModuleComesFromBesideTheExecutable) {
  tmux_driver::TempDir scratch;
  const fs::path cwd = planted_everywhere(scratch.path());
  Start s;
  s.program = kExe;
  s.args = {"--window"};
  s.cwd = cwd;
  s.hide_proc = true;
  // The real module loads, and then finds no window system to open its window on.
  s.env = testing_console::environment_without_display();
  s.env.insert(s.env.end(), {"DISPLAY=:0", "SDL_VIDEODRIVER=no-such-driver"});
  const Ran ran = contained_game::run(s);
  expect_no_planted_module(ran);
  EXPECT_EQ(ran.status, 2);
  EXPECT_TRUE(ran.err.starts_with("gamberi: no window can be opened: the window system cannot"))
      << ran.err;
}

}  // namespace

namespace {

// A copy of the program in a directory of its own, with the modules named.
fs::path installed_copy(const fs::path& root, std::initializer_list<const char*> modules) {
  fs::create_directories(root);
  fs::copy_file(kExe, root / "gamberi");
  for (const char* name : modules) fs::copy_file(kBuildDir / name, root / name);
  return root / "gamberi";
}

// `file` cut to `size` bytes, as a half-written install or a full disk leaves it.
void cut_to(const fs::path& file, std::uintmax_t size) { fs::resize_file(file, size); }

struct Damage {
  const char* name;
  // The size the module is cut to, from its whole size; or, for `replaced`, none.
  std::uintmax_t (*size)(std::uintmax_t whole);
  const char* replaced = nullptr;  // the file's whole text instead of the module
  const char* reason;
};

const Damage kDamages[] = {
    {"empty", [](std::uintmax_t) -> std::uintmax_t { return 0; }, nullptr,
     "it is cut short: 0 bytes, where its headers ask for 64"},
    {"cut within its ELF header", [](std::uintmax_t) -> std::uintmax_t { return 40; }, nullptr,
     "it is cut short: 40 bytes, where its headers ask for 64"},
    {"cut within its program headers", [](std::uintmax_t) -> std::uintmax_t { return 100; },
     nullptr, "it is cut short: 100 bytes, where its headers ask for "},
    {"cut within its first segments", [](std::uintmax_t) -> std::uintmax_t { return 4000; },
     nullptr, "it is cut short: 4000 bytes, where its headers ask for "},
    {"cut in half", [](std::uintmax_t whole) { return whole / 2; }, nullptr, "it is cut short: "},
    {"only its section headers missing", [](std::uintmax_t whole) { return whole - 64; }, nullptr,
     "it is cut short: "},
    {"not an ELF file", nullptr, "#!/bin/sh\necho not a module\n", "it is not an ELF file"},
};

void damage(const fs::path& module, const Damage& d) {
  if (d.replaced != nullptr) {
    std::ofstream(module, std::ios::trunc) << d.replaced;
  } else {
    cut_to(module, d.size(fs::file_size(module)));
  }
}

// A copy of the program with the module `name` beside it, damaged as `d` says: the
// module's path.
fs::path damaged_copy(const fs::path& root, const char* name, const Damage& d) {
  installed_copy(root, {name});
  damage(root / name, d);
  return root / name;
}

std::vector<std::string> window_env() {
  std::vector<std::string> env = testing_console::environment_without_display();
  env.insert(env.end(), {"DISPLAY=:0", "SDL_VIDEODRIVER=no-such-driver"});
  return env;
}

}  // namespace

// A damaged window module: --window says why in one line and ends with status 2, as
// for any window that cannot be opened; never a crash in the loader.
TEST(DamagedModule, TheWindowSaysWhyAndEndsWith2) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    tmux_driver::TempDir scratch;
    const fs::path module = damaged_copy(scratch.path(), "gamberi-window.so", d);
    const testing_console::CommandRun run = testing_console::run_command(
        {(scratch.path() / "gamberi").string(), "--window"}, window_env());
    EXPECT_EQ(run.status, 2) << run.err;
    const std::string expected =
        "gamberi: no window can be opened: " + module.string() + " is damaged: " + d.reason;
    EXPECT_TRUE(run.err.starts_with(expected)) << run.err;
    EXPECT_EQ(contained_game::lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// A damaged terminal module: one line that says why, and the game on plain streams.
TEST(DamagedModule, TheTerminalSaysWhyAndTheGamePlaysOnPlainStreams) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    tmux_driver::TempDir scratch;
    const fs::path module = damaged_copy(scratch.path(), "gamberi-terminal.so", d);
    Start s = game_on_a_terminal(scratch.path());
    s.program = scratch.path() / "gamberi";
    const Ran ran = contained_game::run(s);
    EXPECT_EQ(ran.signal, 0);
    EXPECT_EQ(ran.status, 255);
    const std::vector<std::string> err = contained_game::lines(ran.err);
    ASSERT_FALSE(err.empty());
    const std::string expected =
        "gamberi: the terminal cannot be driven (" + module.string() + " is damaged: " + d.reason;
    EXPECT_TRUE(err[0].starts_with(expected)) << ran.err;
    EXPECT_TRUE(err[0].ends_with("); playing on plain streams")) << ran.err;
    EXPECT_NE(ran.out.find(kOpening), std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.find(kFullScreen), std::string::npos) << ran.out;
  }
}

// Something other than a file where a module should be, as a hostile or broken file
// system leaves it: refused for what it is, with no wait for a writer that a FIFO's
// opening would block on, and none of it read.
TEST(ModuleNotAFile, RefusedAtOnceWithItsReason) {
  const struct {
    const char* name;
    void (*make)(const fs::path& at);
  } cases[] = {
      {"a FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
      {"a directory", [](const fs::path& at) { fs::create_directory(at); }},
      {"a link to a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
  };
  for (const auto& c : cases) {
    for (const char* name : kModules) {
      SCOPED_TRACE(std::string(c.name) + " as " + name);
      tmux_driver::TempDir scratch;
      installed_copy(scratch.path(), {});
      const fs::path module = scratch.path() / name;
      c.make(module);
      const bool window = name == std::string_view("gamberi-window.so");
      Start s = game_on_a_terminal(scratch.path());
      s.program = scratch.path() / "gamberi";
      if (window) {
        s.args = {"--window"};
        s.env = window_env();
        s.on_terminal = false;
      }
      const Ran ran = contained_game::run(s, 10);
      EXPECT_FALSE(ran.hung) << ran.err;
      EXPECT_EQ(ran.signal, 0);
      EXPECT_EQ(ran.status, window ? 2 : 255);
      const std::vector<std::string> err = contained_game::lines(ran.err);
      ASSERT_FALSE(err.empty());
      const std::string reason = module.string() + " is damaged: it is not a regular file";
      EXPECT_EQ(err[0], window ? "gamberi: no window can be opened: " + reason
                               : "gamberi: the terminal cannot be driven (" + reason +
                                     "); playing on plain streams");
    }
  }
}

// A copy of the game in a directory that everyone may write to, as /tmp is: a module
// that another user left there, or that anyone could have written into, is not loaded,
// and the game says why; one of the user who owns the program is, as the program is.
TEST(ModuleOwner, OnlyWhoCouldChangeTheProgramCanHaveChangedItsModules) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  constexpr uid_t kOtherUser = 65534;
  const struct {
    const char* name;
    bool planted;  // the planted module, otherwise the real one
    uid_t module_owner;
    fs::perms module_perms;
    uid_t program_owner;
    const char* why;  // null where the module is loaded
  } cases[] = {
      {"left by another user", true, kOtherUser, fs::perms::owner_all, 0,
       "it belongs to another user (65534)"},
      {"writable by anyone", true, 0, fs::perms::all, 0, "anyone can write to it"},
      {"of the program's own owner", false, kOtherUser,
       fs::perms::owner_all | fs::perms::others_read, kOtherUser, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tmux_driver::TempDir scratch;
    const fs::path shared = scratch.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path exe = installed_copy(shared, {});
    const fs::path module = shared / "gamberi-terminal.so";
    fs::copy_file(c.planted ? kPlanted : kBuildDir / "gamberi-terminal.so", module);
    fs::permissions(module, c.module_perms);
    ASSERT_EQ(chown(module.c_str(), c.module_owner, c.module_owner), 0);
    ASSERT_EQ(chown(exe.c_str(), c.program_owner, c.program_owner), 0);
    Start s = game_on_a_terminal(shared);
    s.program = exe;
    const Ran ran = contained_game::run(s);
    expect_no_planted_module(ran);
    EXPECT_EQ(ran.status, 255);
    if (c.why == nullptr) {
      EXPECT_EQ(ran.err, "");
      EXPECT_NE(ran.out.find(kFullScreen), std::string::npos) << ran.out;
      continue;
    }
    const std::vector<std::string> err = contained_game::lines(ran.err);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err[0], "gamberi: the terminal cannot be driven (" + module.string() +
                          " is not loaded: " + c.why + "); playing on plain streams");
    EXPECT_NE(ran.out.find(kOpening), std::string::npos) << ran.out;
  }
}

// Installed without its window (as the package without the window's own is): --window
// says so and nothing else; without it the game plays in the terminal as ever.
TEST(MissingModule, WithoutTheWindowModule) {
  tmux_driver::TempDir scratch;
  const fs::path exe = installed_copy(scratch.path(), {"gamberi-terminal.so"});
  const testing_console::CommandRun asked =
      testing_console::run_command({exe.string(), "--window"}, window_env());
  EXPECT_EQ(asked.status, 2);
  EXPECT_EQ(asked.err, "gamberi: no window can be opened: the window is not installed\n");
  EXPECT_EQ(asked.out, "");

  Start s = game_on_a_terminal(scratch.path());
  s.program = exe;
  s.env = window_env();
  s.env.push_back("TERM=xterm");
  const Ran ran = contained_game::run(s);
  EXPECT_EQ(ran.status, 255);
  EXPECT_EQ(ran.err, "");
  EXPECT_NE(ran.out.find(kFullScreen), std::string::npos) << ran.out;
}
