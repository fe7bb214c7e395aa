#include "capabilities.hpp"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "fixed_sequences.hpp"
// The terminal database library: <curses.h> for use_env()'s declaration alone, which is
// the library's too. term.h defines a macro for every standard capability, which reads
// the loaded description's table at the capability's own place, with no search by name
// (as tigetstr() makes, and the first of which builds the library's tables of names):
// those macros are how this file reads them, and only the names used here may follow.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace console::terminal {
namespace {

bool absent(const char* value) { return value == nullptr || value == reinterpret_cast<char*>(-1); }

// A standard string capability as the back end takes it, without padding; empty when the
// description has none.
std::string text(const char* value) {
  return absent(value) ? std::string() : without_padding(value);
}

// A standard flag, which a description may also have cancelled (a negative value).
bool flag(signed char value) { return value > 0; }

// An extended flag by its name, looked for among the names that the description
// defines for itself (few), rather than through the library's tables of every name.
bool extended_flag(std::string_view name) {
  if (cur_term == nullptr) return false;
  const TERMTYPE& t = cur_term->type;
  const int standard = t.num_Booleans - t.ext_Booleans;
  for (int i = 0; i < t.ext_Booleans; ++i) {
    if (name == t.ext_Names[i]) return flag(static_cast<signed char>(t.Booleans[standard + i]));
  }
  return false;
}

// The capabilities whose parameters the terminfo language lets be text.
constexpr std::string_view kTakeText[] = {"pfkey", "pfloc", "pfx", "pfxl", "pln", "dial", "qdial"};

// Whether a parameterized string reads one of its parameters as text.
bool reads_text(std::string_view s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '%') continue;
    char op = s[++i];
    switch (op) {
      case 's':
      case 'l':
        return true;
      case 'p':
      case 'P':
      case 'g':
        ++i;  // the parameter or the variable
        break;
      case '{':
        while (i < s.size() && s[i] != '}') ++i;
        break;
      case '\'':
        i += 2;  // the character and the closing quote
        break;
      default:
        // printf's form: %[:]flags width.precision conversion, where only ':' lets a
        // flag be '-' or '+', which are operators otherwise.
        if (op == ':' || op == '#' || op == ' ' || op == '.' || (op >= '0' && op <= '9')) {
          if (op == ':') ++i;
          while (i < s.size() && std::strchr("-+# .0123456789", s[i]) != nullptr) ++i;
          if (i < s.size() && s[i] == 's') return true;
        }
        break;
    }
  }
  return false;
}

bool takes_text(std::string_view name) {
  for (std::string_view t : kTakeText) {
    if (t == name) return true;
  }
  return false;
}

// Every string capability the description has, name and value: the standard ones, and
// with `extended` those that descriptions define for themselves. Read from the loaded
// description's own table, as term.h lets a program read it: looking each name up
// would cost a search of the table for each.
template <typename Visit>
void each_string(bool extended, Visit visit) {
  if (cur_term == nullptr) return;
  const TERMTYPE& t = cur_term->type;
  const int standard = t.num_Strings - t.ext_Strings;
  for (int i = 0; i < standard && strnames[i] != nullptr; ++i) {
    if (!absent(t.Strings[i])) visit(strnames[i], t.Strings[i]);
  }
  if (!extended) return;
  // The extended names: the booleans', the numbers', then the strings'.
  const char* const* names = t.ext_Names + t.ext_Booleans + t.ext_Numbers;
  for (int i = 0; i < t.ext_Strings; ++i) {
    if (!absent(t.Strings[standard + i])) visit(names[i], t.Strings[standard + i]);
  }
}

// `smcup` less the title pushes in it (CSI 22 ; ... t).
std::string without_title_push(std::string smcup) {
  const std::string_view push = fixed_sequences::kTitlePushInSmcup;
  for (std::size_t at = smcup.find(push); at != std::string::npos; at = smcup.find(push, at)) {
    const std::size_t end = smcup.find_first_not_of("0123456789;", at + push.size());
    if (end == std::string::npos || smcup[end] != 't') {
      at += push.size();
      continue;
    }
    smcup.erase(at, end + 1 - at);
  }
  return smcup;
}

// What the session sends to take the terminal over and give it back.
SessionStrings session_strings() {
  SessionStrings s{.smcup = text(enter_ca_mode),
                   .rmcup = text(exit_ca_mode),
                   .rmkx = text(keypad_local),
                   .attributes_off = text(exit_attribute_mode),
                   .rmir = text(exit_insert_mode)};
  s.smcup_again = without_title_push(s.smcup);
  if (s.attributes_off.empty()) {
    s.attributes_off =
        text(exit_alt_charset_mode) + text(exit_standout_mode) + text(exit_underline_mode);
  }
  const std::string smam = text(enter_am_mode);
  const std::string rmam = text(exit_am_mode);
  if (!smam.empty() && !rmam.empty()) s.margin_wrap = flag(auto_right_margin) ? smam : rmam;
  return s;
}

// What setupterm() says when it refuses a description, as a cause: 1 for one it found
// and refuses all the same, which it leaves loaded to look at; 0 for one it did not find,
// or found too generic to hold anything; -1 for no database.
SetupFailure refusal(const std::string& term, int error) {
  using Cause = SetupFailure::Cause;
  switch (error) {
    case -1:
      return {.cause = Cause::no_database};
    case 1:
      return {.cause = cur_term != nullptr && flag(hard_copy) ? Cause::hardcopy : Cause::generic,
              .term = term};
    default:
      return {.cause = Cause::no_description, .term = term};
  }
}

}  // namespace

LoadedDescription::LoadedDescription(const std::string& term, int fd) {
  use_env(FALSE);
  ok_ = setupterm(term.c_str(), fd, &error_) == OK;
}

LoadedDescription::~LoadedDescription() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

std::string without_padding(std::string_view text) {
  // Most strings have no padding at all.
  if (text.find("$<") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      const std::size_t end = text.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string expand(const std::string& format, int first, int second) {
  if (format.empty()) return {};
  const char* text = tiparm(format.c_str(), first, second);
  return text == nullptr ? std::string() : without_padding(text);
}

std::variant<Description, SetupFailure> load_description(const std::string& term, int fd) {
  auto loaded = std::make_unique<LoadedDescription>(term, fd);
  if (!loaded->ok()) {
    // The library reads the description from a file of the database, and reports a file
    // it could not open as a description that is not there: whether a descriptor was
    // left to open it with is found out after.
    const int spare = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (spare < 0) return SetupFailure::from_errno(errno, "read the terminal description");
    ::close(spare);
    return refusal(term, loaded->error());
  }
  using Cause = SetupFailure::Cause;
  if (!can_place_cursor()) return SetupFailure{.cause = Cause::no_cursor_addressing, .term = term};
  if (const std::optional<std::string> name = misleading_capability()) {
    return SetupFailure{.cause = Cause::text_parameters, .term = term, .what = *name};
  }
  SessionStrings session = session_strings();
  const bool smcup_pushes_title = session.smcup_again != session.smcup;
  return Description{.drawing = drawing_strings(),
                     .session = std::move(session),
                     .shows_title = has_title(),
                     .alternate_screen = has_alternate_screen(),
                     .speaks_ecma48 = speaks_ecma48(),
                     .smcup_pushes_title = smcup_pushes_title,
                     .rows = std::max<int>(lines, 0),
                     .cols = std::max<int>(columns, 0),
                     .loaded = std::move(loaded)};
}

std::string capability(const char* name) {
  const char* value = tigetstr(name);
  return absent(value) ? std::string() : without_padding(value);
}

bool can_place_cursor() { return cur_term != nullptr && !absent(cursor_address); }

std::optional<std::string> misleading_capability() {
  std::optional<std::string> found;
  // Only standard capabilities are ever evaluated; extended ones such as tmux's Ms (the
  // selection) take text by their own definition.
  // Most strings take no parameter at all, which one look for a '%' finds.
  each_string(false, [&](const char* name, const char* value) {
    if (!found && std::strchr(value, '%') != nullptr && reads_text(value) && !takes_text(name)) {
      found = name;
    }
  });
  return found;
}

bool has_title() {
  if (extended_flag("XT")) return true;
  if (text(to_status_line).starts_with("\x1b]")) return true;
  const char* name = termname();
  return name != nullptr &&
         (std::strncmp(name, "tmux", 4) == 0 || std::strncmp(name, "screen", 6) == 0);
}

bool has_alternate_screen() {
  const std::string smcup = text(enter_ca_mode);
  for (std::string_view mode : fixed_sequences::kAlternateScreens) {
    if (smcup.find(mode) != std::string::npos) return true;
  }
  return false;
}

bool speaks_ecma48() {
  const std::string cup = text(cursor_address);
  return cup.starts_with("\x1b[") || cup.starts_with("\x9b");
}

std::string whole_screen_margins(std::string_view csr) {
  return csr.starts_with("\x1b[") && csr.ends_with("r")
             ? std::string(fixed_sequences::kWholeMargins)
             : std::string();
}

DrawingStrings drawing_strings() {
  DrawingStrings s{.clear = text(clear_screen),
                   .el = text(clr_eol),
                   .ed = text(clr_eos),
                   .cr = text(carriage_return),
                   .cud1 = text(cursor_down),
                   .cuu1 = text(cursor_up),
                   .cub1 = text(cursor_left),
                   .home = text(cursor_home),
                   .cup = text(cursor_address),
                   .hpa = text(column_address),
                   .vpa = text(row_address),
                   .cuf = text(parm_right_cursor),
                   .ind = text(scroll_forward),
                   .indn = text(parm_index),
                   .csr = text(change_scroll_region),
                   .civis = text(cursor_invisible),
                   .cnorm = text(cursor_normal),
                   .rmam = text(exit_am_mode),
                   .smam = text(enter_am_mode),
                   .ich1 = text(insert_character),
                   .am = flag(auto_right_margin),
                   .xenl = flag(eat_newline_glitch)};
  // Tabs only where the stops can be trusted: stops that a program can set, here every
  // 8 columns, and no tab that ends standout.
  if (init_tabs == 8 && !absent(clear_all_tabs) && !absent(set_tab) &&
      !flag(dest_tabs_magic_smso)) {
    s.ht = text(tab);
  }
  // Attributes that take a cell of their own (xmc) would move the hint: it goes plain.
  if (magic_cookie_glitch < 1) {
    s.rev = text(enter_reverse_mode);
    if (s.rev.empty()) s.rev = text(enter_standout_mode);
    s.sgr0 = text(exit_attribute_mode);
    if (s.sgr0.empty()) s.sgr0 = text(exit_standout_mode);
    if (s.sgr0.empty()) s.rev.clear();
  }
  s.bel = text(bell);
  if (s.bel.empty()) s.bel = text(flash_screen);
  return s;
}

KeyStrings key_strings() {
  KeyStrings out;
  // A description's key strings take some hundreds of bytes in all.
  out.joined.reserve(1024);
  each_string(true, [&](const char* name, const char* value) {
    if (name[0] == 'k' && std::strcmp(name, "kmous") != 0) out.add(value);
  });
  return out;
}

}  // namespace console::terminal
