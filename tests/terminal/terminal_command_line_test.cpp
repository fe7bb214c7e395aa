// The command line in a real terminal: help, version and refusals are printed like any
// command's output and the shell comes back; no full-screen game, no title of its own.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../run_command.hpp"
#include "game_screens.hpp"
#include "tmux_driver.hpp"

namespace {

using game_screens::padded;
using game_screens::Rows;
using tmux_driver::Pane;
using tmux_driver::Snapshot;
using tmux_driver::TempDir;

// Sets a title of its own, runs its arguments, and tells how they ended.
constexpr const char* kShell = R"(printf '\033]2;prima\007'
"$@"
echo $? > status
echo di nuovo nella shell
exec sleep 600
)";

Rows lines_of(const std::string& text) {
  Rows rows;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    rows.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return rows;
}

TEST(TerminalCommandLine, AnswersAndReturnsToTheShell) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::initializer_list<std::string> locale;  // as the pane has it
    const char* status;
  } cases[] = {
      {"--help", {"--help"}, {"LC_ALL=C.UTF-8"}, "0\n"},
      {"--help in Italian, with an empty LC_ALL",
       {"--help"},
       {"LC_ALL=", "LANG=it_IT.UTF-8"},
       "0\n"},
      {"-V", {"-V"}, {"LC_ALL=C.UTF-8"}, "0\n"},
      {"--bogus", {"--bogus"}, {"LC_ALL=C.UTF-8"}, "2\n"},
      {"an operand", {"foo"}, {"LC_ALL=C.UTF-8"}, "2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // What the program prints in a pipe, both streams, is what the terminal must show.
    std::vector<std::string> command = {GAMBERI_EXE};
    command.insert(command.end(), c.args.begin(), c.args.end());
    const testing_console::CommandRun piped =
        testing_console::run_command(command, testing_console::environment_with(c.locale));
    ASSERT_FALSE(piped.out.empty() && piped.err.empty());

    TempDir dir;
    std::ofstream(dir.path() / "run.sh") << kShell;
    std::vector<std::string> argv = {"sh", "./run.sh", "env"};
    argv.insert(argv.end(), c.locale.begin(), c.locale.end());
    argv.insert(argv.end(), command.begin(), command.end());
    Pane pane(tmux_driver::shell_command(argv), 80, 25, dir.path());

    Rows rows = lines_of(piped.out + piped.err);
    rows.push_back("di nuovo nella shell");
    const Snapshot expected{padded(rows), 0, static_cast<int>(rows.size()), "prima"};
    EXPECT_EQ(pane.wait_for(expected), expected);
    EXPECT_EQ(dir.read("status"), c.status);
    EXPECT_EQ(pane.format("#{alternate_on}"), "0");
  }
}

}  // namespace
