// scripts/install-deps for someone who is neither root nor allowed to use sudo: it
// names what is missing in the one apt-get command to run as root, and fails; it never
// dies on a sudo that is not there. Run as nobody when the tests run as root.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "run_command.hpp"
#include "tmux_driver.hpp"

namespace {

namespace fs = std::filesystem;
using testing_console::CommandRun;
using testing_console::run_command;

// No Debian package has this name, so it is missing on every machine.
constexpr const char* kAbsent = "gamberi-test-no-such-package";
constexpr const char* kSystemPath = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

std::string system_command(const std::string& name) {
  std::istringstream dirs(kSystemPath);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string path = dir + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  throw std::runtime_error("no " + name + " on " + kSystemPath);
}

// A folder anyone may enter, with a copy of the script and a bin/ of the few commands
// it runs, sudo not among them.
class Sandbox {
 public:
  Sandbox() {
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    fs::copy_file(fs::path(GAMBERI_SOURCE_DIR) / "scripts/install-deps", script());
    fs::create_directory(dir_.path() / "bin");
    for (const char* tool : {"bash", "dpkg-query", "id"}) {
      fs::create_symlink(system_command(tool), dir_.path() / "bin" / tool);
    }
  }

  std::string script() const { return (dir_.path() / "install-deps").string(); }
  std::string path_without_sudo() const { return (dir_.path() / "bin").string(); }

 private:
  tmux_driver::TempDir dir_;
};

// The start of a command line that runs what follows as nobody.
std::vector<std::string> as_nobody() {
  return {system_command("setpriv"), "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
}

// The script as an ordinary user runs it: nobody when the tests run as root, else the
// user who runs them; no terminal on standard input, and PATH as given.
CommandRun install_deps(const Sandbox& sandbox, const std::string& path,
                        const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  if (geteuid() == 0) argv = as_nobody();
  argv.push_back(sandbox.script());
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(argv, {"PATH=" + path});
}

bool installed(const std::string& package) {
  return run_command({"dpkg-query", "-W", "-f=${Status}", package},
                     {"PATH=" + std::string(kSystemPath)})
             .out == "install ok installed";
}

// The words after "apt-get install" and its options on the one line that begins with
// it; empty when there is no such line or more than one.
std::vector<std::string> packages_to_install(const std::string& text) {
  std::vector<std::string> packages;
  int commands = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("apt-get install ")) continue;
    ++commands;
    std::istringstream words(line.substr(16));
    for (std::string word; words >> word;) {
      if (!word.starts_with("-")) packages.push_back(word);
    }
  }
  return commands == 1 ? packages : std::vector<std::string>{};
}

// The one command for root: it names the package that is missing, and only packages
// that are.
void expect_command_for_root(int status, const std::string& shown) {
  EXPECT_EQ(status, 1);
  EXPECT_EQ(shown.find("not found"), std::string::npos) << shown;
  const std::vector<std::string> packages = packages_to_install(shown);
  EXPECT_NE(std::find(packages.begin(), packages.end(), kAbsent), packages.end()) << shown;
  for (const std::string& p : packages) EXPECT_FALSE(installed(p)) << p;
}

enum class Sudo { not_on_the_path, on_the_system_path };

// Both sets, each with a package that is missing everywhere.
void expect_command_for_root_from_both_sets(Sudo sudo) {
  Sandbox sandbox;
  const std::string path =
      sudo == Sudo::not_on_the_path ? sandbox.path_without_sudo() : std::string(kSystemPath);
  for (const char* set : {"play", "test"}) {
    SCOPED_TRACE(set);
    const CommandRun run = install_deps(sandbox, path, {set, kAbsent});
    EXPECT_EQ(run.out, "");
    expect_command_for_root(run.status, run.err);
  }
}

TEST(InstallDeps, WithoutSudoPrintsTheCommandForRoot) {
  expect_command_for_root_from_both_sets(Sudo::not_on_the_path);
}

// sudo is there (the test set installs it), but it lets nobody in: asked without a
// terminal, it says no at once, and the command for root follows.
TEST(InstallDeps, WithASudoThatRefusesPrintsTheCommandForRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "becoming nobody needs root; the caller's sudo may work";
  ASSERT_NO_THROW(system_command("sudo"));
  expect_command_for_root_from_both_sets(Sudo::on_the_system_path);
}

// The same typed in a terminal: sudo could ask for a password there, but it knows at
// once that nobody may not use it, and the command for root follows.
TEST(InstallDeps, InATerminalARefusingSudoIsFollowedByTheCommandForRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "becoming nobody needs root; the caller's sudo may work";
  ASSERT_NO_THROW(system_command("sudo"));
  Sandbox sandbox;
  std::vector<std::string> argv = as_nobody();
  argv.insert(argv.end(), {system_command("env"), "-i", std::string("PATH=") + kSystemPath,
                           sandbox.script(), "play", kAbsent});
  // Wide enough that no line of the script's wraps.
  tmux_driver::Pane pane(tmux_driver::shell_command(argv), 200, 25);
  const std::optional<int> status = pane.wait_for_exit();
  ASSERT_TRUE(status.has_value()) << "still running: waiting for a password?";
  std::string shown;
  for (const std::string& row : pane.rows()) shown += row + "\n";
  expect_command_for_root(*status, shown);
}

// What the tests need is installed where they run, so the set for playing, a part of
// it, has nothing missing: nothing to say, nothing to ask for.
TEST(InstallDeps, NothingMissingIsQuietForAnyone) {
  Sandbox sandbox;
  for (const char* set : {"play", "test"}) {
    SCOPED_TRACE(set);
    const CommandRun run = install_deps(sandbox, sandbox.path_without_sudo(), {set});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
