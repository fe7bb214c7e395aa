// The terminal's description as the back end loads it: the cause of each refusal, as
// the program acts on it, whatever the line that tells the player; and the size it
// gives, which the environment's LINES and COLUMNS never change.

#include "console/terminal/capabilities.hpp"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <variant>

#include "compiled_description.hpp"
#include "tmux_driver.hpp"

namespace {

using console::terminal::describe;
using console::terminal::Description;
using console::terminal::load_description;
using console::terminal::SetupFailure;
using Cause = SetupFailure::Cause;

// An environment variable set for as long as this lives, then removed.
class Variable {
 public:
  Variable(const char* name, const std::string& value) : name_(name) {
    setenv(name, value.c_str(), 1);
  }
  ~Variable() { unsetenv(name_); }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  const char* name_;
};

// Descriptions of our own, beside the system's: a printing terminal, a generic type
// with and without the means to draw, and one whose cursor addressing takes text.
constexpr const char* kOwnDescriptions =
    "gamberi-hardcopy|a printing terminal,\n"
    "\thc, cols#80, cr=\\r, cud1=\\n, bel=^G,\n"
    "gamberi-generic|a generic type that could draw,\n"
    "\tgn, cup=\\E[%i%p1%d;%p2%dH, clear=\\E[H\\E[J, cr=\\r,\n"
    "gamberi-bare-generic|a generic type that holds nothing,\n"
    "\tgn, cr=\\r, cud1=\\n,\n"
    "gamberi-text-cup|addressing that takes text,\n"
    "\tcup=\\E[%p1%s;%p2%sH, use=xterm-256color,\n";

std::optional<Cause> cause_of(const std::variant<Description, SetupFailure>& loaded) {
  if (const SetupFailure* f = std::get_if<SetupFailure>(&loaded)) return f->cause;
  return std::nullopt;
}

TEST(Capabilities, EveryRefusalNamesItsCause) {
  tmux_driver::TempDir dir;
  compiled_description::compile(dir, kOwnDescriptions);
  const Variable terminfo("TERMINFO", dir.path().string());
  const struct {
    const char* term;
    std::optional<Cause> cause;  // nullopt: loaded
    std::string what;            // the capability named
  } cases[] = {
      {"gamberi-nonexistent", Cause::no_description, ""},
      {"gamberi-bare-generic", Cause::no_description, ""},
      {"gamberi-generic", Cause::generic, ""},
      {"gamberi-hardcopy", Cause::hardcopy, ""},
      {"glasstty", Cause::no_cursor_addressing, ""},
      {"tek4014", Cause::no_cursor_addressing, ""},
      {"gamberi-text-cup", Cause::text_parameters, "cup"},
      {"xterm-256color", std::nullopt, ""},
      {"vt100", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    const auto loaded = load_description(c.term, STDIN_FILENO);
    EXPECT_EQ(cause_of(loaded), c.cause);
    if (const SetupFailure* f = std::get_if<SetupFailure>(&loaded)) {
      EXPECT_EQ(f->what, c.what);
      // The line for the player names the description, where there is one to name.
      EXPECT_NE(describe(*f).find(c.term), std::string::npos) << describe(*f);
    }
  }
}

TEST(Capabilities, NoDescriptorLeftIsNoMissingDescription) {
  // In a process of its own, which takes every descriptor that its limit allows: the
  // description cannot be read, and that is what the refusal says.
  const auto without_descriptors = [] {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 16;
    setrlimit(RLIMIT_NOFILE, &limit);
    while (fcntl(STDIN_FILENO, F_DUPFD, 0) >= 0) {
    }
    const auto loaded = load_description("xterm-256color", STDIN_FILENO);
    const SetupFailure* f = std::get_if<SetupFailure>(&loaded);
    std::_Exit(f != nullptr && f->cause == Cause::out_of_descriptors ? 0 : 1);
  };
  EXPECT_EXIT(without_descriptors(), testing::ExitedWithCode(0), "");
}

TEST(Capabilities, SizeIsTheDescriptionsOwnWhateverLinesAndColumnsSay) {
  const Variable lines("LINES", "32768");
  const Variable columns("COLUMNS", "40000");
  const auto loaded = load_description("vt100", STDIN_FILENO);
  const Description* d = std::get_if<Description>(&loaded);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->rows, 24);
  EXPECT_EQ(d->cols, 80);
}

TEST(Capabilities, FullScreenTakenAgainPushesNoTitle) {
  tmux_driver::TempDir dir;
  compiled_description::compile(dir,
                                "gamberi-push-first|the title pushed before the switch,\n"
                                "\tsmcup=\\E[22;0t\\E[?1049h, use=xterm-256color,\n"
                                "gamberi-move|a cursor move that looks like a push at first,\n"
                                "\tsmcup=\\E[?1049h\\E[22;1H, use=xterm-256color,\n");
  const Variable terminfo("TERMINFO", dir.path().string());
  const struct {
    const char* term;
    std::string again;  // smcup, for taking the full-screen mode again
    bool pushes;        // smcup itself pushes the title
  } cases[] = {
      {"ms-terminal", "\x1b[?1049h", true},
      {"tmux-256color", "\x1b[?1049h", false},
      {"gamberi-push-first", "\x1b[?1049h", true},
      {"gamberi-move", "\x1b[?1049h\x1b[22;1H", false},
      {"vt100", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    const auto loaded = load_description(c.term, STDIN_FILENO);
    const Description* d = std::get_if<Description>(&loaded);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->session.smcup_again, c.again);
    EXPECT_EQ(d->smcup_pushes_title, c.pushes);
  }
}

TEST(Capabilities, TheCausesAreToldApart) {
  // Each cause has a line of its own, so that the player can tell them apart too.
  const SetupFailure failures[] = {
      {.cause = Cause::no_term},
      {.cause = Cause::not_a_terminal},
      {.cause = Cause::in_use},
      SetupFailure::from_errno(EMFILE, "make a pipe"),
      SetupFailure::from_errno(EACCES, "open the terminal"),
      {.cause = Cause::no_description, .term = "x"},
      {.cause = Cause::hardcopy, .term = "x"},
      {.cause = Cause::generic, .term = "x"},
      {.cause = Cause::no_database},
      {.cause = Cause::no_cursor_addressing, .term = "x"},
      {.cause = Cause::text_parameters, .term = "x", .what = "cup"},
  };
  std::set<std::string> lines;
  for (const SetupFailure& f : failures) lines.insert(describe(f));
  EXPECT_EQ(lines.size(), std::size(failures));
  EXPECT_EQ(SetupFailure::from_errno(ENFILE, "make a pipe").cause, Cause::out_of_descriptors);
  EXPECT_EQ(SetupFailure::from_errno(EACCES, "make a pipe").cause, Cause::system_error);
}

}  // namespace
