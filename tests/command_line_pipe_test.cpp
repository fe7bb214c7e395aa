// The real program's command line: its exit status and both of its output streams, for
// each kind of answer and each way the locale chooses the language.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_command.hpp"

namespace {

using testing_console::CommandRun;
using testing_console::environment_with;
using testing_console::Output;
using testing_console::run_command;

constexpr const char* kEnglishUsage = "Usage: gamberi [OPTION]...\n";
constexpr const char* kItalianUsage = "Uso: gamberi [OPZIONE]...\n";

CommandRun gamberi(std::vector<std::string> args, std::initializer_list<std::string> locale = {},
                   Output output = Output::captured) {
  args.insert(args.begin(), GAMBERI_EXE);
  return run_command(args, environment_with(locale), output);
}

std::string help_text(std::initializer_list<std::string> locale) {
  return gamberi({"--help"}, locale).out;
}

TEST(CommandLinePipe, HelpAndVersionGoToStandardOutput) {
  const std::string english_help = help_text({});
  ASSERT_TRUE(english_help.starts_with(kEnglishUsage)) << english_help;
  const std::string italian_help = help_text({"LANG=it_IT.UTF-8"});
  ASSERT_TRUE(italian_help.starts_with(kItalianUsage)) << italian_help;

  const std::string version = "gamberi " GAMBERI_VERSION "\nLicense: MIT\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::initializer_list<std::string> locale;
    const std::string& out;
  } cases[] = {
      {"-h", {"-h"}, {}, english_help},
      {"--help", {"--help"}, {}, english_help},
      {"-V", {"-V"}, {}, version},
      {"--version", {"--version"}, {}, version},
      {"--help with LANG Italian", {"--help"}, {"LANG=it_IT.UTF-8"}, italian_help},
      {"--help with LC_ALL=C over LANG Italian",
       {"--help"},
       {"LC_ALL=C", "LANG=it_IT.UTF-8"},
       english_help},
      {"--help with LC_MESSAGES Italian over LANG English",
       {"--help"},
       {"LC_MESSAGES=it_IT", "LANG=en_US.UTF-8"},
       italian_help},
      {"--version with LANG Italian", {"--version"}, {"LANG=it_IT.UTF-8"}, version},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = gamberi(c.args, c.locale);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

// A bad command line: one line naming the argument and the usage on standard error,
// status 2, and nothing at all on standard output, not a byte of the game.
TEST(CommandLinePipe, BadArgumentsAreRefusedBeforeTheGame) {
  const std::string english_help = help_text({});
  const std::string italian_help = help_text({"LANG=it_IT.UTF-8"});
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::initializer_list<std::string> locale;
    std::string err;
  } cases[] = {
      {"--bogus", {"--bogus"}, {}, "gamberi: unrecognized option '--bogus'\n" + english_help},
      {"-x", {"-x"}, {}, "gamberi: invalid option -- 'x'\n" + english_help},
      {"an operand", {"foo"}, {}, "gamberi: unexpected argument 'foo'\n" + english_help},
      {"an option after --",
       {"--", "-h"},
       {},
       "gamberi: unexpected argument '-h'\n" + english_help},
      {"--bogus with LANG Italian",
       {"--bogus"},
       {"LANG=it_IT.UTF-8"},
       "gamberi: opzione non riconosciuta '--bogus'\n" + italian_help},
      {"an operand with LC_MESSAGES Italian over LANG English",
       {"foo"},
       {"LC_MESSAGES=it_IT", "LANG=en_US.UTF-8"},
       "gamberi: argomento inatteso 'foo'\n" + italian_help},
      {"-x with LC_ALL=C over LANG Italian",
       {"-x"},
       {"LC_ALL=C", "LANG=it_IT.UTF-8"},
       "gamberi: invalid option -- 'x'\n" + english_help},
      {"an escape sequence in the argument",
       {"--\x1b]2;owned\a"},
       {},
       "gamberi: unrecognized option '--\\x1B]2;owned\\x07'\n" + english_help},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = gamberi(c.args, c.locale);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(CommandLinePipe, ALoneDoubleDashPlaysTheGame) {
  // Input is /dev/null: the opening is printed and the end of input cuts the game short.
  const CommandRun run = gamberi({"--"});
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(run.out.starts_with("******************************************\n")) << run.out;
  EXPECT_EQ(run.err, "gamberi: the input ended before the game did\n");
}

// The help that cannot be written ends as a game whose output went away, quietly, and
// not by SIGPIPE.
TEST(CommandLinePipe, HelpThatCannotBeWrittenEndsWith255) {
  const struct {
    const char* name;
    Output output;
  } cases[] = {
      {"standard output on /dev/full", Output::full_device},
      {"standard output a pipe with no reader", Output::no_reader},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* option : {"--help", "--version"}) {
      SCOPED_TRACE(option);
      const CommandRun run = gamberi({option}, {}, c.output);
      EXPECT_EQ(run.status, 255);
      EXPECT_EQ(run.err, "");
    }
  }
}

// A file that may grow no further takes no help either: the status of a game whose
// output went away, not a death by SIGXFSZ.
TEST(CommandLinePipe, HelpIntoAFileAtItsSizeLimitEndsWith255) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const CommandRun run = run_command(
        {"sh", "-c",
         "f=$(mktemp) && (ulimit -f 0 && exec \"$0\" \"$1\" > \"$f\"); s=$?; rm -f \"$f\"; exit $s",
         GAMBERI_EXE, option},
        environment_with({}));
    EXPECT_EQ(run.status, 255) << run.err;
  }
}

// A line about the command line or the console that standard error cannot take (a pipe
// nobody reads) leaves the status as it was: no death by SIGPIPE.
TEST(CommandLinePipe, ALineThatCannotBeWrittenLeavesTheStatus) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"a refused command line", {"--bogus"}, 2},
      {"--window with no display", {"--window"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), GAMBERI_EXE);
    const CommandRun run =
        run_command(args, testing_console::environment_without_display(),
                    testing_console::Streams{nullptr, Output::captured, Output::no_reader});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
