#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "key_strings.hpp"
#include "setup_failure.hpp"

// What a terminal description says the terminal can do, and whether it can be trusted
// with the calls that read it. load_description() reads everything the back end needs
// to draw at once, and keeps the description loaded for the key strings alone, which
// can wait until the first screen is out; the functions after it read the one that the
// terminal database library has loaded (setupterm()).
namespace console::terminal {

// The terminal description's strings that drawing the screen takes, each under its
// terminfo name, with the padding taken out ("$<5>": a delay that only terminals of
// long ago need); empty where the description has none. The output reaches the
// terminal as it is (no OPOST), so a line feed moves down one row and no more.
struct DrawingStrings {
  // The whole terminal blank and the cursor home; to the end of the row; to the end
  // of the screen.
  std::string clear{}, el{}, ed{};
  // Carriage return, a row down, a row up, a column left, a tab (only where tab stops
  // stand every 8 columns from the first), the top left corner.
  std::string cr{}, cud1{}, cuu1{}, cub1{}, ht{}, home{};
  // Parameterized: to a row and column, to a column, to a row, right by a count.
  std::string cup{}, hpa{}, vpa{}, cuf{};
  // The scroll region's rows up by one, from its bottom row, and by a count; the scroll
  // region (parameterized).
  std::string ind{}, indn{}, csr{};
  // The hint's reverse video, on and off; the text cursor off and on; the bell (or the
  // visible bell where there is none).
  std::string rev{}, sgr0{}, civis{}, cnorm{}, bel{};
  // Automatic margins off and on, and a blank put in before the cursor, which push a
  // character into the terminal's last cell where writing it would scroll.
  std::string rmam{}, smam{}, ich1{};
  // Writing the last column of a row moves the cursor to the next (am); but only once
  // the next character comes (xenl).
  bool am = false;
  bool xenl = false;
};

// `text` without its padding.
std::string without_padding(std::string_view text);

// A parameterized string with its parameters put in, without padding.
std::string expand(const std::string& format, int first, int second = 0);

// The strings with which a session takes the terminal over and gives it back, as
// full-screen programs send them; empty where the description has none.
struct SessionStrings {
  std::string smcup{}, rmcup{};  // the full-screen mode, an alternate screen on many terminals
  // smcup without the title push that some put in it, for taking the full-screen mode
  // again while it holds: one more push would leave the stack one deeper at the end.
  std::string smcup_again{};
  std::string rmkx{};  // the keypad in its normal mode
  // Every attribute off (sgr0, or what turns each off), insert mode off, and the wrap at
  // the margin as the description says it is (smam or rmam): the state drawing counts on.
  std::string attributes_off{}, rmir{}, margin_wrap{};
};

// The description `term` names, loaded into the terminal database library for the
// functions below to read, for as long as this lives; with its own size, never the one
// that LINES and COLUMNS would give. One at a time.
class LoadedDescription {
 public:
  LoadedDescription(const std::string& term, int fd);
  ~LoadedDescription();
  LoadedDescription(const LoadedDescription&) = delete;
  LoadedDescription& operator=(const LoadedDescription&) = delete;

  bool ok() const { return ok_; }
  // Why not, where it is not: setupterm()'s error code.
  int error() const { return error_; }

 private:
  bool ok_ = false;
  int error_ = 0;
};

// Everything the back end reads from the terminal's description.
struct Description {
  DrawingStrings drawing{};
  SessionStrings session{};
  bool shows_title = false;
  bool alternate_screen = false;
  bool speaks_ecma48 = false;
  // The title stack is saved by smcup itself.
  bool smcup_pushes_title = false;
  // The size the description gives (lines and cols), for a terminal that gives none;
  // never the environment's LINES and COLUMNS. 0 where it gives none either.
  int rows = 0;
  int cols = 0;
  // Still loaded, for key_strings(); let go once they are read.
  std::unique_ptr<LoadedDescription> loaded{};
};

// The description `term` names, read for drawing and kept loaded, or why the game cannot
// be drawn with it. `fd` is the terminal.
std::variant<Description, SetupFailure> load_description(const std::string& term, int fd);

// A string capability without its padding ("$<5>"), which only tputs understands;
// empty when the description has none.
std::string capability(const char* name);

// Whether the description can place the cursor (cup): without it no screen can be drawn.
bool can_place_cursor();

// The first standard string capability whose parameters would be taken as text where
// the terminfo language takes numbers (%s, %l): tparm() would read memory that a
// number points at. Only a few take text (pfkey, pln, dial, ...); any other that asks
// for it makes a hostile or broken description, which is never used.
std::optional<std::string> misleading_capability();

// Whether the terminal shows a title that OSC 2 sets: the description says so (XT, or a
// tsl that is an OSC), or the terminal is screen-like (tmux, GNU screen).
bool has_title();

// Whether entering the description's full-screen mode (smcup) switches to an alternate
// screen, as xterm's modes 1049, 1047 and 47 do, which leaving it takes away again;
// many a smcup only sets modes (no wrap at the margin, keypad) on the one screen.
bool has_alternate_screen();

// Whether the terminal speaks ECMA-48 as xterm does: its cursor addressing is a CSI
// sequence. Such a terminal ignores the modes it does not know.
bool speaks_ecma48();

// The scroll margins over the whole screen, whatever its size
// (fixed_sequences::kWholeMargins), where the description's `csr` is DEC's
// (CSI top ; bottom r); empty otherwise.
std::string whole_screen_margins(std::string_view csr);

// The description's strings that drawing the screen takes.
DrawingStrings drawing_strings();

// The description's key strings, standard and extended, but for the mouse's (kmous),
// which begins a report rather than a key.
KeyStrings key_strings();

}  // namespace console::terminal
