#pragma once

// The program's command line, read as getopt_long reads one: long options (`--help`,
// or any unambiguous beginning of one, `--he`), short options alone or together
// (`-h`, `-hV`), `--` to end the options. Options are taken in the order given and the
// first one that answers the command line (help, version, a refusal) is the answer;
// the program takes no operands, so any argument that is no option is refused, but
// only after every option has been read, as getopt_long puts operands last.
//
// Nothing here writes, reads the environment or exits: the caller hands in the
// arguments and the locale variables, and gets back what to do and the text to print.

#include <span>
#include <string>
#include <string_view>

namespace app {

// The variables that choose the language of the texts, as the environment has them;
// null for one that is not set.
struct LocaleVariables {
  const char* lc_all = nullptr;
  const char* lc_messages = nullptr;
  const char* lang = nullptr;
};

enum class Language { english, italian };

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, as
// POSIX has it for messages: Italian when its language part (what comes before any
// `_`, `.` or `@`) is `it`; English otherwise, and when none is set.
Language messages_language(const LocaleVariables& locale);

struct Text {
  std::string_view english;
  std::string_view italian;
  std::string_view in(Language language) const {
    return language == Language::italian ? italian : english;
  }
};

// What the options select for the game. An option that selects something has a field
// here and names it in its table entry.
struct Options {
  bool window = false;  // the console in a window of its own, from anywhere
};

enum class Action {
  play,          // play the game, with `options`
  show_help,     // print `text` on standard output and exit with kSuccess
  show_version,  // the same
  refuse,        // print `text` on standard error and exit with kBadCommandLine
};

constexpr int kSuccess = 0;
constexpr int kBadCommandLine = 2;

struct Option {
  std::string_view long_name;  // after "--"
  char short_name;             // after "-"; 0 when there is none
  // show_help or show_version: the command line is answered as soon as it is read.
  // play: the option sets `selects` and the reading goes on.
  Action action;
  bool Options::*selects;
  Text description;  // one line of the usage
};

// Adding an option is one entry here (and, if it selects something, its field in
// Options).
inline constexpr Option kOptions[] = {
    {"help",
     'h',
     Action::show_help,
     nullptr,
     {"show this help and exit", "mostra questo aiuto ed esce"}},
    {"version",
     'V',
     Action::show_version,
     nullptr,
     {"show the name and version and exit", "mostra il nome e la versione ed esce"}},
    {"window",
     0,
     Action::play,
     &Options::window,
     {"play in a window of its own, also from a terminal",
      "gioca in una finestra propria, anche da un terminale"}},
};

struct CommandLine {
  Action action = Action::play;
  Options options;
  std::string text;  // empty for play
};

// argv[0] is the program's name, as main() gets it; its value is not used.
CommandLine read_command_line(int argc, const char* const* argv, const LocaleVariables& locale);
// The same with another table of options.
CommandLine read_command_line(std::span<const Option> table, int argc, const char* const* argv,
                              const LocaleVariables& locale);

// The text of --help for a table.
std::string usage(std::span<const Option> table, Language language);

}  // namespace app
