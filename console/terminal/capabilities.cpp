#include "capabilities.hpp"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "drawing_strings.hpp"
// The terminal database library: <curses.h> for use_env()'s declaration alone, which is
// the library's too. term.h defines a macro for every capability: only the names used
// here may follow it.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace console::terminal {
namespace {

bool absent(const char* value) { return value == nullptr || value == reinterpret_cast<char*>(-1); }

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

// What the session sends to take the terminal over and give it back.
SessionStrings session_strings() {
  SessionStrings s{.smcup = capability("smcup"),
                   .rmcup = capability("rmcup"),
                   .rmkx = capability("rmkx"),
                   .attributes_off = capability("sgr0"),
                   .rmir = capability("rmir")};
  if (s.attributes_off.empty()) {
    s.attributes_off = capability("rmacs") + capability("rmso") + capability("rmul");
  }
  const std::string smam = capability("smam");
  const std::string rmam = capability("rmam");
  if (!smam.empty() && !rmam.empty()) s.margin_wrap = tigetflag("am") > 0 ? smam : rmam;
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
      return {
          .cause = cur_term != nullptr && tigetflag("hc") > 0 ? Cause::hardcopy : Cause::generic,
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

std::variant<Description, SetupFailure> load_description(const std::string& term, int fd) {
  const LoadedDescription loaded(term, fd);
  if (!loaded.ok()) {
    // The library reads the description from a file of the database, and reports a file
    // it could not open as a description that is not there: whether a descriptor was
    // left to open it with is found out after.
    const int spare = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (spare < 0) return SetupFailure::from_errno(errno, "read the terminal description");
    ::close(spare);
    return refusal(term, loaded.error());
  }
  using Cause = SetupFailure::Cause;
  if (!can_place_cursor()) return SetupFailure{.cause = Cause::no_cursor_addressing, .term = term};
  if (const std::optional<std::string> name = misleading_capability()) {
    return SetupFailure{.cause = Cause::text_parameters, .term = term, .what = *name};
  }
  return Description{
      .drawing = drawing_strings(),
      .session = session_strings(),
      .key_strings = key_strings(),
      .shows_title = has_title(),
      .alternate_screen = has_alternate_screen(),
      .speaks_ecma48 = speaks_ecma48(),
      .smcup_pushes_title = capability("smcup").find("\x1b[22;") != std::string::npos,
      .rows = std::max(tigetnum("lines"), 0),
      .cols = std::max(tigetnum("cols"), 0)};
}

std::string capability(const char* name) {
  const char* value = tigetstr(name);
  return absent(value) ? std::string() : without_padding(value);
}

bool can_place_cursor() { return !capability("cup").empty(); }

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
  if (tigetflag("XT") > 0) return true;
  if (capability("tsl").starts_with("\x1b]")) return true;
  const char* name = termname();
  return name != nullptr &&
         (std::strncmp(name, "tmux", 4) == 0 || std::strncmp(name, "screen", 6) == 0);
}

bool has_alternate_screen() {
  const std::string smcup = capability("smcup");
  for (std::string_view mode : {"\x1b[?1049h", "\x1b[?1047h", "\x1b[?47h"}) {
    if (smcup.find(mode) != std::string::npos) return true;
  }
  return false;
}

bool speaks_ecma48() {
  const std::string cup = capability("cup");
  return cup.starts_with("\x1b[") || cup.starts_with("\x9b");
}

std::string whole_screen_margins(std::string_view csr) {
  return csr.starts_with("\x1b[") && csr.ends_with("r") ? "\x1b[r" : "";
}

DrawingStrings drawing_strings() {
  DrawingStrings s;
  using Field = std::string DrawingStrings::*;
  static constexpr std::pair<Field, const char*> kAsTheyStand[] = {
      {&DrawingStrings::clear, "clear"}, {&DrawingStrings::el, "el"},
      {&DrawingStrings::ed, "ed"},       {&DrawingStrings::cr, "cr"},
      {&DrawingStrings::cud1, "cud1"},   {&DrawingStrings::cuu1, "cuu1"},
      {&DrawingStrings::cub1, "cub1"},   {&DrawingStrings::home, "home"},
      {&DrawingStrings::cup, "cup"},     {&DrawingStrings::hpa, "hpa"},
      {&DrawingStrings::vpa, "vpa"},     {&DrawingStrings::cuf, "cuf"},
      {&DrawingStrings::ind, "ind"},     {&DrawingStrings::indn, "indn"},
      {&DrawingStrings::csr, "csr"},     {&DrawingStrings::civis, "civis"},
      {&DrawingStrings::cnorm, "cnorm"}, {&DrawingStrings::rmam, "rmam"},
      {&DrawingStrings::smam, "smam"},   {&DrawingStrings::ich1, "ich1"},
  };
  for (const auto& [field, name] : kAsTheyStand) s.*field = capability(name);
  // Tabs only where the stops can be trusted: stops that a program can set, here every 8 columns,
  // and no tab that ends standout.
  if (tigetnum("it") == 8 && !capability("tbc").empty() && !capability("hts").empty() &&
      tigetflag("xt") <= 0) {
    s.ht = capability("ht");
  }
  // Attributes that take a cell of their own (xmc) would move the hint: it goes plain.
  if (tigetnum("xmc") < 1) {
    s.rev = capability("rev");
    if (s.rev.empty()) s.rev = capability("smso");
    s.sgr0 = capability("sgr0");
    if (s.sgr0.empty()) s.sgr0 = capability("rmso");
    if (s.sgr0.empty()) s.rev.clear();
  }
  s.bel = capability("bel");
  if (s.bel.empty()) s.bel = capability("flash");
  s.am = tigetflag("am") > 0;
  s.xenl = tigetflag("xenl") > 0;
  return s;
}

std::vector<std::string> key_strings() {
  std::vector<std::string> out;
  // Room for them all at once: a description has some hundreds of strings, keys among them.
  if (cur_term != nullptr) out.reserve(static_cast<std::size_t>(cur_term->type.num_Strings));
  each_string(true, [&](const char* name, const char* value) {
    if (name[0] == 'k' && std::strcmp(name, "kmous") != 0) out.emplace_back(value);
  });
  return out;
}

}  // namespace console::terminal
