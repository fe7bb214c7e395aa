#pragma once

#include <optional>
#include <string>
#include <vector>

#include "drawing_strings.hpp"

// What the terminal description that curses has loaded says the terminal can do, and
// whether it can be trusted with the calls that read it.
namespace console::terminal {

// A string capability without its padding ("$<5>"), which only tputs understands;
// empty when the description has none.
std::string capability(const char* name);

// Whether the description can place the cursor (cup): without it curses cannot draw a
// screen.
bool can_place_cursor();

// Why curses would not start on the terminal `term` names, for the player: looked up
// afresh, the description loaded and let go again. `fd` is any descriptor.
std::string why_curses_refused(const std::string& term, int fd);

// The first standard string capability whose parameters would be taken as text where
// the terminfo language takes numbers (%s, %l): tparm() would read memory that a
// number points at. Only a few take text (pfkey, pln, dial, ...); any other that asks
// for it makes a hostile or broken description, and curses is never given one.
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

// The scroll margins over the whole screen, whatever its size, where the description's
// csr is DEC's (CSI top ; bottom r); empty otherwise.
std::string whole_screen_margins();

// The description's strings that drawing the screen takes.
DrawingStrings drawing_strings();

// The description's key strings, standard and extended, but for the mouse's (kmous),
// which begins a report rather than a key.
std::vector<std::string> key_strings();

}  // namespace console::terminal
