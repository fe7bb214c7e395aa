// Stands in for <ncursesw/ncurses.h> where the console's core or the game is compiled: both draw
// nothing themselves and know no terminal or window; a back end does that.
#error \
    "<ncursesw/ncurses.h> in the console's core or the game: they draw nothing themselves and know no terminal or window"
