#pragma once

// curses, as every part of the terminal back end includes it. The game's own names
// (clear, write, erase) must stay names: no macros.
#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS
#endif
#include <curses.h>
