#include "descriptions.hpp"

#include <term.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string_view>

#include "console/terminal/capabilities.hpp"
#include "terminfo_names.hpp"

namespace descriptions {
namespace {

using console::terminal::capability;

// The capabilities that the game may send, cursor addressing first, and those that
// full-screen programs use to draw a screen with no colours and no line drawing. (The
// bell is sent where there is one.)
constexpr std::string_view kDrawing[] = {
    "cup",   "clear", "el",   "ed",   "csr",  "smcup", "rmcup", "civis", "cnorm", "cvvis", "sgr0",
    "sgr",   "rev",   "smso", "rmso", "smul", "rmul",  "bold",  "blink", "dim",   "invis", "prot",
    "bel",   "cr",    "nel",  "ind",  "indn", "ri",    "rin",   "cud1",  "cud",   "cuu1",  "cuu",
    "cub1",  "cub",   "cuf1", "cuf",  "hpa",  "vpa",   "home",  "ll",    "el1",   "ech",   "rep",
    "ich1",  "ich",   "smir", "rmir", "ip",   "dch1",  "dch",   "smdc",  "rmdc",  "il1",   "il",
    "dl1",   "dl",    "wind", "sc",   "rc",   "ht",    "cbt",   "hts",   "tbc",   "smacs", "rmacs",
    "enacs", "smam",  "rmam", "smkx", "rmkx"};

// The final bytes of the control sequences tmux carries out (ICH, CUU..CPL, CHA, CUP,
// CHT, ED, EL, IL, DL, DCH, SU, SD, ECH, CBT, HPA, REP, DA, VPA, HVP, TBC, SM, RM, SGR,
// DSR, DECSCUSR, DECSTBM, SCOSC, window operations, SCORC).
constexpr std::string_view kCsiFinals = "@ABCDEFGHIJKLMPSTXZ`bcdfghlmnqrstu";
// ESC and one byte: DECSC, DECRC, DECKPAM, DECKPNM, IND, NEL, HTS, RI, RIS, ST.
constexpr std::string_view kEscFinals = "78=>DEHMc\\";
// C0 controls it carries out as the description means them: BEL, BS, HT, LF, CR, SO,
// SI. (FF and VT it takes for line feeds.)
constexpr std::string_view kControls = "\a\b\t\n\r\x0e\x0f";

// What in `s` tmux would not carry out, or empty.
std::string foreign(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) return "an 8-bit byte";
    if (c != 0x1b) {
      if (c >= 0x20 && c != 0x7f) return "text where a control belongs";
      if (kControls.find(static_cast<char>(c)) == std::string_view::npos) {
        return "the control " + std::to_string(c);
      }
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) return "an ESC that ends it";
    const char next = s[i + 1];
    if (next == '[') {
      std::size_t end = i + 2;
      bool intermediate = false;
      while (end < s.size() && s[end] >= 0x20 && s[end] <= 0x3f) {
        // ECMA-48 puts parameters before intermediate bytes: "CSI  1;24r", from a
        // number printed with %2d, is no DECSTBM.
        if (s[end] <= 0x2f) intermediate = true;
        if (s[end] >= 0x30 && intermediate) return "a blank among the parameters";
        ++end;
      }
      if (end >= s.size()) return "an unended CSI";
      if (kCsiFinals.find(s[end]) == std::string_view::npos) {
        return std::string("CSI ") + s[end];
      }
      // With '?', s and r save and restore DEC modes (XTSAVE, XTRESTORE).
      if (s[i + 2] == '?' && (s[end] == 's' || s[end] == 'r')) {
        return std::string("CSI ? ") + s[end];
      }
      i = end + 1;
    } else if (next == '(' || next == ')') {
      i += 3;  // a character set
    } else if (kEscFinals.find(next) != std::string_view::npos) {
      i += 2;
    } else {
      return std::string("ESC ") + (next >= 0x21 && next < 0x7f ? std::string(1, next) : "?");
    }
  }
  return {};
}

// The capability with its parameters filled in as a full-screen program would fill them:
// a row and a column, margins over 24 rows, reverse video, a character and a count, a
// count.
std::string evaluated(std::string_view name) {
  const std::string raw = capability(std::string(name).c_str());
  if (raw.find('%') == std::string::npos) return raw;
  const char* out = name == "cup"   ? tiparm(raw.c_str(), 5, 7)
                    : name == "csr" ? tiparm(raw.c_str(), 0, 23)
                    : name == "sgr" ? tiparm(raw.c_str(), 0, 0, 1, 0, 0, 0, 0, 0, 0)
                    : name == "rep" ? tiparm(raw.c_str(), 'x', 3)
                                    : tiparm(raw.c_str(), 2);
  std::string sent = out != nullptr ? out : "";
  // The character that rep repeats is text, as it should be.
  if (name == "rep") {
    if (const std::size_t at = sent.find('x'); at != std::string::npos) sent.erase(at, 1);
  }
  return sent;
}

}  // namespace

std::vector<std::string> all_names() { return terminfo_names::all(); }

Verdict judge(const std::string& name) {
  const console::terminal::LoadedDescription loaded(name, STDOUT_FILENO);
  if (!loaded.ok()) return {false, "it does not load"};
  if (!console::terminal::can_place_cursor()) return {false, "no cursor addressing"};
  if (const auto bad = console::terminal::misleading_capability()) {
    return {false, *bad + " takes text where numbers belong"};
  }
  for (std::string_view cap : kDrawing) {
    const std::string why = foreign(evaluated(cap));
    if (!why.empty()) return {false, std::string(cap) + ": " + why};
  }
  // ECMA-48 counts rows and columns from 1.
  const struct {
    const char* cap;
    const char* sent;  // with the parameters evaluated() gives
  } one_based[] = {
      {"cup", "\x1b[6;8"}, {"csr", "\x1b[1;24r"}, {"hpa", "\x1b[3"}, {"vpa", "\x1b[3"}};
  for (const auto& b : one_based) {
    const std::string sent = evaluated(b.cap);
    if (sent.starts_with("\x1b[") && !sent.starts_with(b.sent)) {
      return {false, std::string(b.cap) + ": counts rows or columns otherwise than from 1"};
    }
  }
  // The keypad's modes the other way round from DEC's.
  if (evaluated("rmkx").find("\x1b=") != std::string::npos) {
    return {false, "rmkx: ESC =, which is DECKPAM"};
  }
  // ECMA-48's ED does not move the cursor; the MS-DOS console's, for one, sends it home.
  const std::string clear = evaluated("clear");
  if (clear.find("\x1b[H") == std::string::npos && clear.find("\x1b[1;1H") == std::string::npos &&
      clear.find("\x1b[;H") == std::string::npos) {
    return {false, "clear: ED alone, which homes the cursor there and not in tmux"};
  }
  return {true, {}};
}

Traits traits(const std::string& name) {
  const console::terminal::LoadedDescription loaded(name, STDOUT_FILENO);
  if (!loaded.ok()) return {};
  const int description_rows = tigetnum("lines");
  return {console::terminal::has_title(), console::terminal::has_alternate_screen(),
          description_rows >= 24 && description_rows <= 100 ? description_rows : 25};
}

}  // namespace descriptions
