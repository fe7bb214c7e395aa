// Stands in for <curses.h> where the console's core or the game is compiled: both draw
// nothing themselves and know no terminal or window; a back end does that.
#error \
    "<curses.h> in the console's core or the game: they draw nothing themselves and know no terminal or window"
