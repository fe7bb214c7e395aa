// The command line read as getopt_long reads one: what each argument list answers,
// the text of each answer, and the language the locale variables choose.

#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using app::Action;
using app::CommandLine;
using app::Language;
using app::LocaleVariables;

// The list is taken by value, so putting the program's name in front leaves the table's row as it
// was. The cases' own arguments then start at index 1, as they do in main's argv.
CommandLine read(std::vector<const char*> args, const LocaleVariables& locale = {}) {
  args.insert(args.begin(), "gamberi");
  return app::read_command_line(static_cast<int>(args.size()), args.data(), locale);
}

// The line end stays with the first line, so the two helpers split a text without losing a byte:
// "a\nb" gives "a\n" and "b". With no '\n' in the text, npos + 1 wraps to 0: first_line is then
// empty and after_first_line is the whole text.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n') + 1); }
std::string after_first_line(const std::string& text) { return text.substr(text.find('\n') + 1); }

// The lines come without their ends, and a final '\n' adds no empty line after it: "a\n\nb\n"
// gives "a", "" and "b". An empty text gives no lines, so front() and back() on the result need a
// check first.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    // When no '\n' is left, end is npos and end - at still exceeds what remains, so substr stops
    // at the end of the text.
    out.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

// Characters, not bytes: the Italian texts hold accented letters.
std::size_t width(const std::string& utf8) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. An e with a grave accent is
  // C3 A8: C3 masked gives C0 and counts, A8 masked gives 80 and does not, so the letter is one
  // column wide.
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Both texts come from app::usage itself, so a case that compares an answer with them shows which
// text was chosen, not that its wording is right. The wording and layout are checked by the Usage
// tests below.
const std::string kEnglishHelp = app::usage(app::kOptions, Language::english);
const std::string kItalianHelp = app::usage(app::kOptions, Language::italian);
// The order is LC_ALL, LC_MESSAGES, LANG, the one in which main passes the variables; here LANG
// alone is set.
constexpr LocaleVariables kItalian = {nullptr, nullptr, "it_IT.UTF-8"};

// The first variable with some text in it settles the language, even when a later one disagrees:
// LC_ALL=en_GB.UTF-8 with LC_MESSAGES=it_IT.UTF-8 gives English. The language code has to be
// exactly "it", alone or followed by a territory or a modifier, so "ita_IT" and "italian" fall
// back to English.
TEST(MessagesLanguage, FirstSetNonEmptyVariableDecides) {
  const struct {
    const char* name;
    LocaleVariables locale;
    Language expected;
  } cases[] = {
      {"nothing set", {}, Language::english},
      {"LANG Italian", {nullptr, nullptr, "it_IT.UTF-8"}, Language::italian},
      {"LANG the bare language", {nullptr, nullptr, "it"}, Language::italian},
      {"LANG Swiss Italian", {nullptr, nullptr, "it_CH.UTF-8"}, Language::italian},
      {"LANG with a modifier", {nullptr, nullptr, "it@euro"}, Language::italian},
      {"LANG English", {nullptr, nullptr, "en_US.UTF-8"}, Language::english},
      {"LANG C", {nullptr, nullptr, "C"}, Language::english},
      {"LANG C.UTF-8", {nullptr, nullptr, "C.UTF-8"}, Language::english},
      {"LANG POSIX", {nullptr, nullptr, "POSIX"}, Language::english},
      {"a longer language beginning with it", {nullptr, nullptr, "ita_IT"}, Language::english},
      {"a language name, not a code", {nullptr, nullptr, "italian"}, Language::english},
      {"LC_ALL=C over LANG Italian", {"C", nullptr, "it_IT.UTF-8"}, Language::english},
      {"LC_ALL Italian over LANG C", {"it_IT.UTF-8", nullptr, "C"}, Language::italian},
      {"LC_ALL over LC_MESSAGES", {"en_GB.UTF-8", "it_IT.UTF-8", nullptr}, Language::english},
      {"LC_MESSAGES Italian over LANG English",
       {nullptr, "it_IT", "en_US.UTF-8"},
       Language::italian},
      {"LC_MESSAGES C over LANG Italian", {nullptr, "C", "it_IT.UTF-8"}, Language::english},
      {"an empty LC_ALL counts as unset", {"", nullptr, "it_IT.UTF-8"}, Language::italian},
      {"empty LC_ALL and LC_MESSAGES", {"", "", "it_IT.UTF-8"}, Language::italian},
      {"all empty", {"", "", ""}, Language::english},
  };
  for (const auto& c : cases) {
    // The row's name goes with a failure, which would otherwise point at the same line for the
    // whole table.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::messages_language(c.locale), c.expected);
  }
}

TEST(CommandLine, PlaysWithNoOptions) {
  const struct {
    const char* name;
    std::vector<const char*> args;
  } cases[] = {
      {"no arguments", {}},
      {"a lone --, which ends the options", {"--"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine command = read(c.args);
    EXPECT_EQ(command.action, Action::play);
    // main goes on to the game without a reply when the action is play, so there is no text to
    // carry.
    EXPECT_EQ(command.text, "");
  }
}

// The first option that gives an answer ends the reading: "-hx" shows the help and the bad 'x' is
// not reported. Operands are judged after the options, which is why "foo --help" shows the help
// too. A long name may be cut short as long as it still points to one option.
TEST(CommandLine, HelpAndVersion) {
  // GAMBERI_VERSION is joined to the literals beside it, so the build has to define it as a string
  // literal, quotes included.
  const std::string version = "gamberi " GAMBERI_VERSION "\nLicense: MIT\n";
  const struct {
    const char* name;
    std::vector<const char*> args;
    Action action;
    // The rows refer to texts that outlive the table, two of them shared with the other tests,
    // instead of holding copies.
    const std::string& text;
  } cases[] = {
      {"-h", {"-h"}, Action::show_help, kEnglishHelp},
      {"--help", {"--help"}, Action::show_help, kEnglishHelp},
      {"a beginning of --help", {"--he"}, Action::show_help, kEnglishHelp},
      {"the shortest beginning", {"--h"}, Action::show_help, kEnglishHelp},
      {"-V", {"-V"}, Action::show_version, version},
      {"--version", {"--version"}, Action::show_version, version},
      {"a beginning of --version", {"--vers"}, Action::show_version, version},
      {"the first of two short options", {"-hV"}, Action::show_help, kEnglishHelp},
      {"the first of two short options, the other way", {"-Vh"}, Action::show_version, version},
      {"the first of two options", {"--version", "--help"}, Action::show_version, version},
      {"help before a bad short option in the same word", {"-hx"}, Action::show_help, kEnglishHelp},
      {"help before a bad option", {"--help", "--bogus"}, Action::show_help, kEnglishHelp},
      {"help before an operand", {"-h", "foo"}, Action::show_help, kEnglishHelp},
      {"help after an operand: operands come last",
       {"foo", "--help"},
       Action::show_help,
       kEnglishHelp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine command = read(c.args);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.text, c.text);
  }
}

// A refusal is one line that names the argument, then the whole usage, in the language
// of the locale.
TEST(CommandLine, RefusalsNameTheArgument) {
  // The rows also fix which argument is named when several are wrong. Options come before
  // operands, so "foo --bogus" complains of '--bogus', while "foo bar" complains of the first,
  // 'foo'. After "--" everything is an operand, even "--help". An unknown option is quoted with
  // its value, '--bogus=1', but a known one that takes no value is quoted by its full name alone:
  // "--ver=2" is refused as '--version'.
  const struct {
    const char* name;
    std::vector<const char*> args;
    LocaleVariables locale;
    // Holds the line end as well, since first_line keeps it.
    std::string line;
  } cases[] = {
      {"an unknown long option", {"--bogus"}, {}, "gamberi: unrecognized option '--bogus'\n"},
      {"an unknown long option with a value",
       {"--bogus=1"},
       {},
       "gamberi: unrecognized option '--bogus=1'\n"},
      {"more than a long option's name",
       {"--helpme"},
       {},
       "gamberi: unrecognized option '--helpme'\n"},
      {"three dashes", {"---help"}, {}, "gamberi: unrecognized option '---help'\n"},
      {"no name before =", {"--=help"}, {}, "gamberi: unrecognized option '--=help'\n"},
      {"an unknown short option", {"-x"}, {}, "gamberi: invalid option -- 'x'\n"},
      {"an unknown short option before a good one",
       {"-xh"},
       {},
       "gamberi: invalid option -- 'x'\n"},
      {"a question mark, getopt's own answer to a bad option",
       {"-?"},
       {},
       "gamberi: invalid option -- '?'\n"},
      {"a value for help",
       {"--help=yes"},
       {},
       "gamberi: option '--help' doesn't allow an argument\n"},
      {"a value for a beginning of version, named in full",
       {"--ver=2"},
       {},
       "gamberi: option '--version' doesn't allow an argument\n"},
      {"an operand", {"foo"}, {}, "gamberi: unexpected argument 'foo'\n"},
      {"the first of two operands", {"foo", "bar"}, {}, "gamberi: unexpected argument 'foo'\n"},
      {"a lone -, an operand", {"-"}, {}, "gamberi: unexpected argument '-'\n"},
      {"an option after --, an operand",
       {"--", "--help"},
       {},
       "gamberi: unexpected argument '--help'\n"},
      {"-h after -- and an operand", {"--", "x", "-h"}, {}, "gamberi: unexpected argument 'x'\n"},
      {"an empty argument", {""}, {}, "gamberi: unexpected argument ''\n"},
      {"a bad option before help",
       {"--bogus", "--help"},
       {},
       "gamberi: unrecognized option '--bogus'\n"},
      {"a bad option after an operand: options first",
       {"foo", "--bogus"},
       {},
       "gamberi: unrecognized option '--bogus'\n"},
      {"Italian: an unknown long option",
       {"--bogus"},
       kItalian,
       "gamberi: opzione non riconosciuta '--bogus'\n"},
      {"Italian: an unknown short option",
       {"-x"},
       kItalian,
       "gamberi: opzione non valida -- 'x'\n"},
      {"Italian: a value for help",
       {"--help=s\xC3\xAC"},
       kItalian,
       "gamberi: l'opzione '--help' non accetta argomenti\n"},
      {"Italian: an operand", {"foo"}, kItalian, "gamberi: argomento inatteso 'foo'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine command = read(c.args, c.locale);
    EXPECT_EQ(command.action, Action::refuse);
    EXPECT_EQ(first_line(command.text), c.line);
    // The usage expected below follows the language the program itself would pick for this locale.
    // The literal in the row checks that choice separately, because the refusal's first line is
    // written out in the language wanted.
    const Language language = app::messages_language(c.locale);
    // The comparison takes in everything after the first line, so a blank line in between or a
    // word after the usage would fail it.
    EXPECT_EQ(after_first_line(command.text),
              language == Language::italian ? kItalianHelp : kEnglishHelp);
  }
}

// What comes from outside reaches the terminal as printable ASCII only: no byte of it
// can start an escape sequence, and no escape shown can be mistaken for one typed.
TEST(CommandLine, RefusalsShowOnlyPrintableAscii) {
  // A byte outside printable ASCII is shown as \x and two capital hex digits: ESC becomes \x1B and
  // BEL \x07. An accented letter is shown byte by byte, \xC3\xA0. The quote and the backslash get
  // a backslash in front, so a typed \x1B appears as \\x1B and differs from a real ESC.
  const struct {
    const char* name;
    // Some of these literals are split in two because a hex escape in C++ takes in all the hex
    // digits that follow: "\x9B31m" in one piece would read 9B31 as a single value.
    const char* argument;
    std::string shown;
  } cases[] = {
      {"an escape sequence that sets the title", "--\x1b]2;owned\a", "'--\\x1B]2;owned\\x07'"},
      {"a control sequence that clears the screen", "x\x1b[2J", "'x\\x1B[2J'"},
      {"a C1 control in UTF-8",
       "--\xC2\x9B"
       "31m",
       "'--\\xC2\\x9B31m'"},
      {"a lone C1 byte",
       "--\x9B"
       "31m",
       "'--\\x9B31m'"},
      {"a line end", "--a\nb", "'--a\\x0Ab'"},
      {"a carriage return that would hide the line", "--bogus\rgamberi: ok",
       "'--bogus\\x0Dgamberi: ok'"},
      {"DEL", "--\x7F", "'--\\x7F'"},
      {"an accented letter", "--citt\xC3\xA0", "'--citt\\xC3\\xA0'"},
      {"a quote", "--it's", "'--it\\'s'"},
      {"a backslash, which could pass for an escape", "--a\\x1Bb", "'--a\\\\x1Bb'"},
      {"blanks and punctuation as they are", "--a b~!", "'--a b~!'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = first_line(read({c.argument}).text);
    // The dashed arguments of this table all start with "--" and match no option, so they are
    // refused as long options; the one without a dash is an operand. No locale is passed, hence
    // the English wording.
    const std::string prefix =
        c.argument[0] == '-' ? "gamberi: unrecognized option " : "gamberi: unexpected argument ";
    EXPECT_EQ(line, prefix + c.shown + "\n");
    // The last character is left out because it is the line end, itself a control character. The
    // test holds whether char is signed or not: a byte from 0x80 up is either negative, below
    // 0x20, or above 0x7F.
    for (const char ch : line.substr(0, line.size() - 1)) {
      // Going through unsigned char prints a byte such as 0x9B as 155, not as -101.
      EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << static_cast<int>(static_cast<unsigned char>(ch));
    }
  }
}

// The usage of any table: one line for each option, short and long name in one column
// and the descriptions lined up after it.
TEST(Usage, ListsEveryOptionOfTheTable) {
  for (const Language language : {Language::english, Language::italian}) {
    SCOPED_TRACE(language == Language::english ? "English" : "Italian");
    const std::string text = app::usage(app::kOptions, language);
    for (const app::Option& option : app::kOptions) {
      SCOPED_TRACE(std::string(option.long_name));
      // Both beginnings are eight characters long, "  -h, --" and "      --", so the long names
      // start in the same column with or without a short one.
      const std::string names =
          (option.short_name != 0 ? std::string("  -") + option.short_name + ", --"
                                  : std::string("      --")) +
          std::string(option.long_name);
      const std::string description(option.description.in(language));
      // The '\n' in front ties the match to the start of a line, so the same words inside a
      // description do not count. It also means that an option's line cannot be the first line of
      // the usage.
      const std::size_t at = text.find("\n" + names);
      ASSERT_NE(at, std::string::npos) << text;
      const std::size_t end = text.find('\n', at + 1);
      const std::string line = text.substr(at + 1, end - at - 1);
      EXPECT_TRUE(line.ends_with("  " + description)) << line;
      // After the names, the first character that is not a blank has to be the start of the
      // description, with nothing else between them. Both sizes are in bytes, so accented letters
      // in the description cancel out.
      EXPECT_EQ(line.find_first_not_of(' ', names.size()), line.size() - description.size())
          << line;
    }
  }
}

TEST(Usage, FitsEightyColumnsAndEndsWithALineEnd) {
  const struct {
    const char* name;
    const std::string& text;
    const char* first;
  } cases[] = {
      {"English", kEnglishHelp, "Usage: gamberi [OPTION]..."},
      {"Italian", kItalianHelp, "Uso: gamberi [OPZIONE]..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // back() and front() below are undefined on an empty text, so the test stops here in that
    // case.
    ASSERT_FALSE(c.text.empty());
    EXPECT_EQ(c.text.back(), '\n');
    EXPECT_EQ(lines(c.text).front(), c.first);
    for (const std::string& line : lines(c.text)) EXPECT_LE(width(line), 80u) << line;
  }
  EXPECT_NE(kEnglishHelp, kItalianHelp);
}

// The rules of the game are the manual page's: the help's last line says where.
TEST(Usage, EndsWithTheManualPageForTheRules) {
  const struct {
    const char* name;
    const std::string& text;
    const char* last;
  } cases[] = {
      {"English", kEnglishHelp, "The rules of the game: man gamberi"},
      {"Italian", kItalianHelp, "Le regole del gioco: man gamberi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // back() needs at least one line. The text's final line end makes no empty entry, so the last
    // one is the sentence itself.
    ASSERT_FALSE(lines(c.text).empty());
    EXPECT_EQ(lines(c.text).back(), c.last);
  }
}

// Another table, for the rules that the program's two options cannot show: beginnings
// shared by two options, a name that is the beginning of another, an option with no
// short name.
constexpr app::Option kTestOptions[] = {
    {"window", 'w', Action::show_help, nullptr, {"window", "finestra"}},
    {"wide", 0, Action::show_version, nullptr, {"wide", "largo"}},
    {"go", 'g', Action::show_help, nullptr, {"go", "vai"}},
    {"gone", 0, Action::show_version, nullptr, {"gone", "andato"}},
};

// Within each pair of similar names the two options have different actions, so the action alone
// tells which one was matched. "--wi" begins both window and wide and is refused; "--win" fits
// window alone. "--go" is a whole name and wins although gone begins with it too, while "--gon"
// can be only gone.
TEST(CommandLine, BeginningsOfLongOptions) {
  const struct {
    const char* name;
    const char* argument;
    LocaleVariables locale;
    Action action;
    std::string line;  // the first line of a refusal
  } cases[] = {
      {"a beginning of one option only", "--win", {}, Action::show_help, ""},
      {"a beginning of the other", "--wid", {}, Action::show_version, ""},
      {"a beginning of both", "--wi", {}, Action::refuse, "gamberi: option '--wi' is ambiguous\n"},
      {"the shortest beginning of both",
       "--w",
       {},
       Action::refuse,
       "gamberi: option '--w' is ambiguous\n"},
      {"a beginning of both, with a value",
       "--w=1",
       {},
       Action::refuse,
       "gamberi: option '--w' is ambiguous\n"},
      {"Italian: a beginning of both", "--wi", kItalian, Action::refuse,
       "gamberi: l'opzione '--wi' \xC3\xA8 ambigua\n"},
      {"a whole name that begins another", "--go", {}, Action::show_help, ""},
      {"more than the shorter name", "--gon", {}, Action::show_version, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const char* argv[] = {"gamberi", c.argument};
    // This overload takes the table of options as an argument; read() above uses the one that
    // works on the program's own options.
    const CommandLine command = app::read_command_line(kTestOptions, 2, argv, c.locale);
    EXPECT_EQ(command.action, c.action);
    // The rows that are accepted leave the line empty, and their text is not compared.
    if (c.action == Action::refuse) {
      EXPECT_EQ(first_line(command.text), c.line);
    }
  }
}

// The longest names, "  -w, --window", take 14 columns, and two blanks follow, so the descriptions
// start after 16 columns. "      --wide" takes 12 and gets four blanks.
TEST(Usage, AnOptionWithoutShortNameLinesUpWithTheOthers) {
  const std::vector<std::string> text = lines(app::usage(kTestOptions, Language::english));
  const std::vector<std::string> expected = {
      "  -w, --window  window",
      "      --wide    wide",
      "  -g, --go      go",
      "      --gone    gone",
  };
  // Finds the four lines one right after the other and in the table's order, whatever the usage
  // has before and after them.
  auto at = std::search(text.begin(), text.end(), expected.begin(), expected.end());
  EXPECT_NE(at, text.end()) << app::usage(kTestOptions, Language::english);
}

}  // namespace
