/*
 * Turns the arguments into one CommandLine: an action, the options selected for the game, and any
 * text to print. read_command_line sorts the arguments into long options, short options and
 * operands, and passes the options to a Reader, which looks them up in the option table. The
 * Reader's methods return true as soon as the answer is settled, and reading stops there. The same
 * table drives usage, so help and refusals list exactly the options that are accepted. The
 * language is chosen once from the locale, before the first argument is read.
 */
#include "command_line.hpp"

#include <algorithm>
#include <optional>

#include "printable.hpp"

#ifndef GAMBERI_VERSION
#error "GAMBERI_VERSION must be defined: the build passes in the project's version"
#endif

namespace app {
namespace {

// Always the program's own name, never argv[0]: that is the caller's to choose, and
// it would go into every message unchecked.
constexpr std::string_view kProgram = "gamberi";

constexpr Text kUsageLine = {"Usage: gamberi [OPTION]...\n", "Uso: gamberi [OPZIONE]...\n"};
constexpr Text kAbout = {
    "A turn-based shrimp business game for the text console, in Italian.\n"
    "Without options it plays one game: full screen in the terminal, or in pipe\n"
    "mode when standard input or standard output is not a terminal.\n",
    "Un gioco a turni di commercio di gamberi per la console di testo, in italiano.\n"
    "Senza opzioni gioca una partita: a schermo intero nel terminale, oppure in\n"
    "modalit\u00e0 pipe quando lo standard input o lo standard output non \u00e8 un "
    "terminale.\n"};
constexpr Text kClosing = {
    "Exit status: 0 after the final score, 2 for a bad command line, 255 when the\n"
    "game is cut short.\n"
    "The rules of the game: man gamberi\n",
    "Stato di uscita: 0 dopo il punteggio finale, 2 per una riga di comando errata,\n"
    "255 quando la partita \u00e8 interrotta.\n"
    "Le regole del gioco: man gamberi\n"};
// The name and the version, then the licence by its SPDX name, as the package's
// copyright file names it.
constexpr std::string_view kVersion = "gamberi " GAMBERI_VERSION "\nLicense: MIT\n";

// A refusal names the argument between two pieces of text.
struct Refusal {
  Text before;
  Text after;
};
constexpr Refusal kUnrecognized = {{"unrecognized option ", "opzione non riconosciuta "}, {}};
constexpr Refusal kAmbiguous = {{"option ", "l'opzione "}, {" is ambiguous", " \u00e8 ambigua"}};
constexpr Refusal kNoArgument = {{"option ", "l'opzione "},
                                 {" doesn't allow an argument", " non accetta argomenti"}};
constexpr Refusal kInvalidShort = {{"invalid option -- ", "opzione non valida -- "}, {}};
constexpr Refusal kOperand = {{"unexpected argument ", "argomento inatteso "}, {}};

// An argument as a refusal shows it, between single quotes, which it cannot close.
std::string quoted(std::string_view argument) {
  std::string shown = "'";
  shown += printable(argument, "'");
  shown += '\'';
  return shown;
}

// The short part takes six characters either way ("  -h, " or six spaces), so the long names line
// up.
std::string option_column(const Option& option) {
  std::string column =
      option.short_name != 0 ? std::string("  -") + option.short_name + ", " : std::string(6, ' ');
  return column + "--" + std::string(option.long_name);
}

// Reads the arguments in order; holds the answer once there is one.
class Reader {
 public:
  Reader(std::span<const Option> table, Language language) : table_(table), language_(language) {}

  // Returns true once the command line is answered.
  bool long_option(std::string_view argument) {
    // The caller passes only arguments that start with "--" and go on after it.
    const std::string_view body = argument.substr(2);
    const std::size_t equals = body.find('=');
    // Without '=', equals is npos and the name is the whole body.
    const std::string_view name = body.substr(0, equals);
    // "--=x" names no option, rather than the beginning of every one.
    if (name.empty()) return refuse(kUnrecognized, argument);
    const Option* found = nullptr;
    bool ambiguous = false;
    for (const Option& option : table_) {
      if (option.long_name == name) {
        found = &option;
        ambiguous = false;
        break;
      }
      if (option.long_name.starts_with(name)) {
        // Tested before found is overwritten: the second option that begins with the name makes it
        // ambiguous, and a third keeps it so. With "version" and "verbose" in a table, "--ver" is
        // ambiguous, while an exact match clears the flag and ends the search wherever it stands.
        ambiguous = found != nullptr;
        found = &option;
      }
    }
    if (found == nullptr) return refuse(kUnrecognized, argument);
    if (ambiguous) return refuse(kAmbiguous, "--" + std::string(name));
    // No option takes a value, so even "--help=" is refused. The message gives the full name:
    // "--he=x" is reported as '--help'.
    if (equals != std::string_view::npos) {
      return refuse(kNoArgument, "--" + std::string(found->long_name));
    }
    return take(*found);
  }

  bool short_options(std::string_view argument) {
    for (const char c : argument.substr(1)) {
      // An option whose short_name is 0 is never found here, since an argument ends at its first
      // NUL and c cannot be 0.
      const auto found = std::find_if(table_.begin(), table_.end(),
                                      [c](const Option& o) { return o.short_name == c; });
      if (found == table_.end()) return refuse(kInvalidShort, std::string(1, c));
      // The first letter that answers ends the group: "-hV" shows the help and V is not looked at.
      if (take(*found)) return true;
    }
    return false;
  }

  // Returns true in every case, so that a caller can refuse and report the line answered in one
  // statement.
  bool refuse(const Refusal& refusal, std::string_view argument) {
    answer_.action = Action::refuse;
    answer_.text = std::string(kProgram) + ": " + std::string(refusal.before.in(language_)) +
                   quoted(argument) + std::string(refusal.after.in(language_)) + "\n" +
                   usage(table_, language_);
    return true;
  }

  CommandLine answer() && { return std::move(answer_); }

 private:
  // Returns true when the option answers the command line by itself; otherwise sets the field it
  // selects, if any, and lets reading go on.
  bool take(const Option& option) {
    switch (option.action) {
      case Action::show_help:
        answer_.action = Action::show_help;
        answer_.text = usage(table_, language_);
        return true;
      case Action::show_version:
        answer_.action = Action::show_version;
        answer_.text = kVersion;
        return true;
      case Action::play:
      case Action::refuse:
        break;
    }
    if (option.selects != nullptr) answer_.options.*option.selects = true;
    return false;
  }

  // A view only: the table must outlive the Reader.
  std::span<const Option> table_;
  Language language_;
  CommandLine answer_;
};

}  // namespace

Language messages_language(const LocaleVariables& locale) {
  for (const char* value : {locale.lc_all, locale.lc_messages, locale.lang}) {
    if (value == nullptr || *value == '\0') continue;
    const std::string_view name(value);
    // "it_IT.UTF-8" is cut to "it"; a bare "it" has no separator and is compared whole.
    return name.substr(0, name.find_first_of("_.@")) == "it" ? Language::italian
                                                             : Language::english;
  }
  return Language::english;
}

std::string usage(std::span<const Option> table, Language language) {
  std::size_t width = 0;
  for (const Option& option : table) width = std::max(width, option_column(option).size());
  std::string text = std::string(kUsageLine.in(language)) + std::string(kAbout.in(language)) + "\n";
  for (const Option& option : table) {
    std::string column = option_column(option);
    // Two spaces follow the widest column. In kOptions that is "  -V, --version", 15 characters,
    // so descriptions start after 17.
    column.resize(width + 2, ' ');
    text += column + std::string(option.description.in(language)) + "\n";
  }
  return text + "\n" + std::string(kClosing.in(language));
}

CommandLine read_command_line(int argc, const char* const* argv, const LocaleVariables& locale) {
  return read_command_line(kOptions, argc, argv, locale);
}

CommandLine read_command_line(std::span<const Option> table, int argc, const char* const* argv,
                              const LocaleVariables& locale) {
  Reader reader(table, messages_language(locale));
  // Optional rather than an empty view, because an empty argument is an operand too and must be
  // refused.
  std::optional<std::string_view> first_operand;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    bool answered = false;
    // The size test comes first, so argument[0] and argument[1] exist wherever they are read. Once
    // options have ended, everything is an operand, even "--help" or a second "--".
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      // "-" alone is an operand too, as getopt_long has it.
      if (!first_operand) first_operand = argument;
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument[1] == '-') {
      answered = reader.long_option(argument);
    } else {
      answered = reader.short_options(argument);
    }
    // An operand seen earlier is dropped here: "foo --help" shows the help.
    if (answered) return std::move(reader).answer();
  }
  if (first_operand) reader.refuse(kOperand, *first_operand);
  return std::move(reader).answer();
}

}  // namespace app
