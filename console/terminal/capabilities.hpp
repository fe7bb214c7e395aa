#pragma once

#include <string>

// What the terminal description says the terminal can do, for the terminal that curses
// has loaded.
namespace console::terminal {

// A string capability without its padding ("$<5>"), which only tputs understands;
// empty when the description has none.
std::string capability(const char* name);

// Whether the terminal shows a title that OSC 2 sets: the description says so (XT or
// tsl), or the terminal is screen-like (tmux, GNU screen).
bool has_title();

}  // namespace console::terminal
