// The window back end's pure pieces and the rule of where the console opens. No X server.

#include <gtest/gtest.h>

#include "app/console_choice.hpp"
#include "console/window/display_link.hpp"
#include "console/window/font_size.hpp"
#include "console/window/layout.hpp"
#include "console/window/scroll_bars.hpp"
#include "console/window/wanted_cells.hpp"
#include "console/window/window_keys.hpp"
#include "console/window/x_display_probe.hpp"

namespace {

using console::Edit;
using console::Screen;
using namespace console::window;
using console::window_keys::KeyAction;

constexpr CellSize kCell{10, 19};  // DejaVu Sans Mono at 16 pixels
// Three quarters of a row, in whole pixels: 19 * 3 / 4 = 14. The window tests work out the
// thickness of a bar the same way.
constexpr int kBar = 14;

// The whole screen needs 800x475 pixels, and a side that falls short gets a bar along the other
// edge. At 790x480 the width lacks 10 pixels, so a bar goes to the bottom; that leaves 480 - 14 =
// 466 pixels, which is 24 rows, so a second bar goes to the right; that leaves 790 - 14 = 776,
// which is 77 columns. The choice of one bar therefore has to be made again after the other takes
// its room.
TEST(WindowLayout, BarsWhereTheWindowIsTooShortOrTooNarrow) {
  const struct {
    const char* name;
    int width;
    int height;
    int rows;
    int cols;
    bool rows_bar;
    bool cols_bar;
  } cases[] = {
      {"the whole screen", 800, 475, 25, 80, false, false},
      {"larger than the screen", 1000, 600, 25, 80, false, false},
      {"40x12 and both bars", 400 + kBar, 228 + kBar, 12, 40, true, true},
      {"too short only", 800 + kBar, 300, 15, 80, true, false},
      {"too narrow only", 500, 475 + kBar, 25, 50, false, true},
      // Too narrow by a little: the bar at the bottom makes it too short as well.
      {"one bar calls for the other", 790, 480, 24, 77, true, true},
      {"a sliver", 5, 5, 1, 1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Layout l = lay_out(c.width, c.height, kCell);
    // Rows and columns cut off at the edge are not counted: 300 pixels hold 15 rows of 19, with 15
    // pixels over. A window smaller than one cell still shows one row and one column, so the view
    // is never empty.
    EXPECT_EQ(l.view_rows, c.rows);
    EXPECT_EQ(l.view_cols, c.cols);
    EXPECT_EQ(l.rows_bar.has_value(), c.rows_bar);
    EXPECT_EQ(l.cols_bar.has_value(), c.cols_bar);
    // The cells start at the top left corner and cover whole cells, whatever the window has to
    // spare: in 1000x600 they still take 800x475. In the sliver the one cell is larger than the
    // window itself.
    EXPECT_EQ(l.cells, (Box{0, 0, c.cols * kCell.w, c.rows * kCell.h}));
    if (l.rows_bar) {
      // The bar touches the window's right edge. Pixels left over by the cells lie between them
      // and the bar, not outside it.
      EXPECT_EQ(l.rows_bar->x + l.rows_bar->w, c.width);
    }
    if (l.cols_bar) {
      EXPECT_EQ(l.cols_bar->y + l.cols_bar->h, c.height);
    }
  }
}

// The two functions have to agree about the room for the bars. For 24 rows and 80 columns the
// width must include the vertical bar: at a bare 800 pixels, the bar would leave 786 and the
// layout would show 78 columns.
TEST(WindowLayout, WindowSizeForCellsGivesThatLayoutBack) {
  for (int rows : {1, 12, 24, 25}) {
    for (int cols : {1, 40, 79, 80}) {
      SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols));
      const PixelSize size = window_size_for(rows, cols, kCell);
      const Layout l = lay_out(size.w, size.h, kCell);
      EXPECT_EQ(l.view_rows, rows);
      EXPECT_EQ(l.view_cols, cols);
    }
  }
}

// The span is the length of the screen, the length of the view and the view's origin, here 25
// rows, 12 rows and row 8. The origin runs from 0 to 25 - 12 = 13. In a trough of 228 pixels the
// thumb is 109 long and starts at 119 * 8 / 13 = 73.
TEST(WindowScrollBars, ThumbShowsTheViewAndDraggingItMovesTheView) {
  const BarSpan span{25, 12, 8};
  const Thumb t = thumb_of(228, span, kBar);
  EXPECT_EQ(t.length, 228 * 12 / 25);
  EXPECT_EQ(t.start, (228 - t.length) * 8 / 13);
  for (int origin = 0; origin <= 13; ++origin) {
    SCOPED_TRACE(origin);
    const int start = thumb_of(228, {25, 12, origin}, kBar).start;
    // The start of the thumb was rounded down, so the way back has to round to the nearest origin.
    // For origin 8 the start is 73, and 73 * 13 / 119 is 7.97: cut off, it would give 7, and a
    // thumb grabbed and not moved would shift the view.
    EXPECT_EQ(origin_at(228, span, kBar, start), origin);
  }
  // A pointer dragged beyond either end of the trough gives the first or the last origin, not one
  // outside the screen.
  EXPECT_EQ(origin_at(228, span, kBar, -50), 0);
  EXPECT_EQ(origin_at(228, span, kBar, 500), 13);
  // A long screen in a short trough: the thumb keeps a length that can be taken.
  EXPECT_EQ(thumb_of(30, {80, 1, 0}, kBar).length, kBar);
  // With the whole screen in view the thumb fills the trough. The origin's range is then 80 - 80 =
  // 0, which must not be used as a divisor for the start.
  EXPECT_EQ(thumb_of(100, {80, 80, 0}, kBar), (Thumb{0, 100}));
}

TEST(WindowScrollBars, PressesPageAndGrabWheelMoves) {
  // Writing leaves the cursor in row 19, column 31, counted from 0. The view of 12 rows follows it
  // with the least move, so row 19 is its last and its origin is 19 - 11 = 8; column 31 is within
  // the first 40, so the columns stay at 0.
  Screen model;
  model.set_view_size(12, 40);
  model.write(std::string(19, '\n') + std::string(31, 'x'));  // view at row 9, column 1
  const Layout l = lay_out(400 + kBar, 228 + kBar, kCell);
  ScrollBars bars;
  // The same thumb as the bar draws: it covers pixels 73 to 181 of the trough. The presses below
  // land one pixel before it, one pixel after it and 5 pixels into it.
  const Thumb t = thumb_of(l.rows_bar->h, {25, 12, 8}, kBar);
  // A press in the trough moves the view by one page of 12 rows. The result is the plain sum, -4
  // here and 20 below, not held to the range 0 to 13; whoever applies it must expect that.
  EXPECT_EQ(bars.press(l.rows_bar->x + 2, t.start - 1, l, model, kCell),
            (Screen::Position{8 - 12, 0}));
  EXPECT_EQ(bars.press(l.rows_bar->x + 2, t.start + t.length, l, model, kCell),
            (Screen::Position{8 + 12, 0}));
  EXPECT_EQ(bars.press(100, 100, l, model, kCell), std::nullopt);  // in the cells
  // Grabbed in its middle and dragged to the top.
  EXPECT_EQ(bars.press(l.rows_bar->x + 2, t.start + 5, l, model, kCell), std::nullopt);
  // The press took hold of the thumb 5 pixels below its start, and the drag keeps that distance: a
  // pointer at 5 puts the start at 0. Without it the thumb would jump to the pointer when first
  // moved.
  EXPECT_EQ(bars.drag(l.rows_bar->x + 2, 5, l, model, kCell), (Screen::Position{0, 0}));
  bars.release();
  // Once released, moving the pointer over the bar moves nothing, so a release has to reach the
  // bars before later motion does.
  EXPECT_EQ(bars.drag(l.rows_bar->x + 2, 200, l, model, kCell), std::nullopt);

  // One notch is three rows: from origin 8, up to 5, and two notches down to 14, which is past the
  // last origin of 13 and again not held back. With the flag set the same wheel moves columns,
  // four a notch. No movement gives no position, rather than the present one.
  EXPECT_EQ(ScrollBars::wheel(0, 1, false, model), (Screen::Position{5, 0}));
  EXPECT_EQ(ScrollBars::wheel(0, -2, false, model), (Screen::Position{14, 0}));
  EXPECT_EQ(ScrollBars::wheel(0, -1, true, model), (Screen::Position{8, 4}));
  EXPECT_EQ(ScrollBars::wheel(0, 0, false, model), std::nullopt);
}

// Both codes of a key matter: Ctrl+Break comes with an unknown key code and is known by its
// scancode alone. An empty action means that the key itself does nothing here; the character of a
// plain z arrives separately, as text, and would be typed twice if the key gave it too.
TEST(WindowKeys, WhatEachKeyDoes) {
  const struct {
    const char* name;
    SDL_Keycode key;
    SDL_Scancode scancode;
    Uint16 mod;
    KeyAction action;
  } cases[] = {
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, {KeyAction::Kind::edit, Edit::end_line()}},
      {"keypad Enter",
       SDLK_KP_ENTER,
       SDL_SCANCODE_KP_ENTER,
       0,
       {KeyAction::Kind::edit, Edit::end_line()}},
      {"Backspace",
       SDLK_BACKSPACE,
       SDL_SCANCODE_BACKSPACE,
       0,
       {KeyAction::Kind::edit, Edit::erase()}},
      {"Ctrl+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL, {KeyAction::Kind::edit, Edit::end_input()}},
      {"Ctrl+D", SDLK_d, SDL_SCANCODE_D, KMOD_RCTRL, {KeyAction::Kind::edit, Edit::end_input()}},
      {"Ctrl+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, {KeyAction::Kind::edit, Edit::break_off()}},
      {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, {KeyAction::Kind::edit, Edit::break_off()}},
      {"Ctrl+Break",
       SDLK_UNKNOWN,
       SDL_SCANCODE_PAUSE,
       KMOD_LCTRL,
       {KeyAction::Kind::edit, Edit::break_off()}},
      {"Ctrl+V", SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL, {KeyAction::Kind::paste, {}}},
      {"Shift+Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LSHIFT, {KeyAction::Kind::paste, {}}},
      {"Insert alone", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, {}},
      {"Ctrl+plus",
       SDLK_PLUS,
       SDL_SCANCODE_EQUALS,
       KMOD_LCTRL | KMOD_LSHIFT,
       {KeyAction::Kind::bigger, {}}},
      {"Ctrl+equals", SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LCTRL, {KeyAction::Kind::bigger, {}}},
      {"Ctrl+keypad minus",
       SDLK_KP_MINUS,
       SDL_SCANCODE_KP_MINUS,
       KMOD_LCTRL,
       {KeyAction::Kind::smaller, {}}},
      {"Ctrl+0", SDLK_0, SDL_SCANCODE_0, KMOD_LCTRL, {KeyAction::Kind::usual_size, {}}},
      {"z alone types z, as text", SDLK_z, SDL_SCANCODE_Z, 0, {}},
      {"Ctrl+Alt+C is the layout's", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LALT, {}},
      {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, {}},
      {"an arrow", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, {}},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(console::window_keys::key_action(c.key, c.scancode, c.mod), c.action);
  }
}

// Takes the edits by value and draws them out until none is left, so a temporary can be passed and
// the caller's copy is not used up.
std::vector<Edit> all(console::window_keys::PendingEdits p) {
  std::vector<Edit> out;
  while (auto e = p.next()) out.push_back(*e);
  return out;
}

// Text comes in as UTF-8 and goes out as Windows-1252 bytes, so the euro sign becomes 0x80. What
// has no place there is left out without a substitute. A broken sequence loses just its bad byte:
// after 0xC3 the bracket is no continuation, and it is kept. U+0085 must be dropped as a control,
// since byte 0x85 is a printable character in Windows-1252. A carriage return with a line feed
// ends one line, not two.
TEST(WindowKeys, TextBecomesCharactersTheConsoleHas) {
  using E = std::vector<Edit>;
  const auto ch = [](unsigned char b) { return Edit::character(b); };
  const struct {
    const char* name;
    std::string text;
    bool pasted;
    E edits;
  } cases[] = {
      {"ASCII", "4 6", false, {ch('4'), ch(' '), ch('6')}},
      {"accented and the euro", "\u00e8\u00f9\u20ac", false, {ch(0xE8), ch(0xF9), ch(0x80)}},
      {"a character Windows-1252 lacks", "a\u0416b", false, {ch('a'), ch('b')}},
      {"broken UTF-8", "a\xC3(b\xFF", false, {ch('a'), ch('('), ch('b')}},
      {"controls in pasted text",
       "1\t2\x1b"
       "3\x7f",
       true,
       {ch('1'), ch('2'), ch('3')}},
      {"pasted line ends",
       "1\n2\r\n3\r4",
       true,
       {ch('1'), Edit::end_line(), ch('2'), Edit::end_line(), ch('3'), Edit::end_line(), ch('4')}},
      {"C1 controls", "\u0085x", true, {ch('x')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(all(console::window_keys::PendingEdits(c.text, c.pasted)), c.edits);
  }
}

// Everything not set is zero, the scancode too, so this serves for keys that are known by their
// key code and not for Ctrl+Break.
SDL_KeyboardEvent press(SDL_Keycode key, Uint16 mod) {
  SDL_KeyboardEvent e{};
  e.type = SDL_KEYDOWN;
  e.keysym.sym = key;
  e.keysym.mod = mod;
  return e;
}

// Typed text, pasted text and editing keys share one queue, because their order decides what the
// line holds: the Backspace here must erase the 1 and not something pasted later.
TEST(WindowKeys, TypedInputKeepsTheOrderAndSkipsTheTextOfShortcuts) {
  console::window_keys::TypedInput input;
  input.typed("1");
  // An edit goes into the queue and the caller is told there is nothing to do; a change of font
  // size is returned, for the caller to carry out.
  EXPECT_EQ(input.key_down(press(SDLK_BACKSPACE, 0)).kind, KeyAction::Kind::nothing);
  input.pasted("2\n3");
  EXPECT_EQ(input.key_down(press(SDLK_PLUS, KMOD_LCTRL | KMOD_LSHIFT)).kind,
            KeyAction::Kind::bigger);
  input.typed("+");  // the text of Ctrl+plus is no typing
  // SDL reports the press of a key before its text. The text of this key must get through,
  // although the text just before it was skipped.
  input.key_down(press(SDLK_4, 0));
  input.typed("4");
  const std::vector<Edit> expected = {Edit::character('1'), Edit::erase(),
                                      Edit::character('2'), Edit::end_line(),
                                      Edit::character('3'), Edit::character('4')};
  for (const Edit& e : expected) EXPECT_EQ(input.next(), e);
  EXPECT_EQ(input.next(), std::nullopt);
  input.typed("5");
  // Throws away what waits and has not been read yet, here the 5.
  input.drop();
  EXPECT_EQ(input.next(), std::nullopt);
}

// The name has to start its line, so a longer name with the same ending does not count. A value
// that is no number, or is zero, is treated as not set, and the usual size is used.
TEST(WindowFontSize, DesktopScaleFromXftDpi) {
  const struct {
    const char* name;
    const char* resources;
    std::optional<double> dpi;
  } cases[] = {
      {"set", "Xft.dpi:\t192\n", 192},
      {"among others", "Xcursor.size: 24\nXft.dpi: 144\nXft.hinting: 1\n", 144},
      {"fractional, no line end", "Xft.dpi:\t120.5", 120.5},
      {"the last one wins", "Xft.dpi: 96\nXft.dpi: 192\n", 192},
      {"not set", "Xft.antialias: 1\n", std::nullopt},
      {"rubbish", "Xft.dpi: lots\n", std::nullopt},
      {"out of reason", "Xft.dpi: 0\n", std::nullopt},
      {"another resource's name ends alike", "Foo.Xft.dpi: 192\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(console::font_size::xft_dpi(c.resources), c.dpi);
  }
  // The usual 16 pixels belong to 96 dots per inch, and the size grows in proportion: 192 * 16 /
  // 96 = 32 and 120 * 16 / 96 = 20. For 24 the proportion gives 4, and the smallest size is used.
  EXPECT_EQ(console::font_size::for_dpi(std::nullopt), 16);
  EXPECT_EQ(console::font_size::for_dpi(192), 32);
  EXPECT_EQ(console::font_size::for_dpi(120), 20);
  EXPECT_EQ(console::font_size::for_dpi(24), console::font_size::kSmallest);
}

TEST(WindowFontSize, StepsUpAndDownUndoEachOther) {
  using namespace console::font_size;
  // Goes through every size and not just those reached by steps from 16, since the desktop's scale
  // can start the font at any of them.
  for (int p = kSmallest; p < kLargest; ++p) {
    SCOPED_TRACE(p);
    EXPECT_GT(bigger(p), p);
    EXPECT_LT(smaller(p + 1), p + 1);
    // Below the largest size, which several steps reach.
    if (bigger(p) < kLargest) {
      // For instance 16 goes up to 18 and back to 16. This also means that no two sizes below the
      // limit may step up to the same one, or the way down could not tell them apart.
      EXPECT_EQ(smaller(bigger(p)), p);
    }
  }
  // At either end a step gives the same size back, so a key held down stays within the limits.
  EXPECT_EQ(bigger(kLargest), kLargest);
  EXPECT_EQ(smaller(kSmallest), kSmallest);
}

// Where DISPLAY says the X server is, as the X library reads it; what the probe does
// not read is left to the toolkit.
TEST(WindowDisplayAddress, ReadAsTheXLibraryReadsIt) {
  using Kind = XDisplayAddress::Kind;
  const struct {
    const char* display;
    // The expected number is the display's; a screen number after the dot is dropped, as in :12.1.
    // Brackets around an IPv6 address are taken off, and a prefix such as tcp/ or inet6/ decides
    // the kind without becoming part of the host. Display N listens on TCP port 6000 + N, so 99999
    // cannot be one.
    std::optional<XDisplayAddress> address;
  } cases[] = {
      {":0", XDisplayAddress{Kind::local, "localhost", 0, true}},
      {":12.1", XDisplayAddress{Kind::local, "localhost", 12, true}},
      {"unix:3", XDisplayAddress{Kind::local, "", 3, false}},
      {"unix/:4", XDisplayAddress{Kind::local, "", 4, false}},
      {"localhost:10.0", XDisplayAddress{Kind::tcp, "localhost", 10, false}},
      {"tcp/example.org:2", XDisplayAddress{Kind::tcp, "example.org", 2, false}},
      {"[::1]:5", XDisplayAddress{Kind::tcp, "::1", 5, false}},
      {"inet6/[fe80::1]:6.0", XDisplayAddress{Kind::tcp, "fe80::1", 6, false}},
      {"host::0", std::nullopt},  // DECnet
      {"", std::nullopt},
      {":", std::nullopt},
      {":x", std::nullopt},
      {":-1", std::nullopt},
      {":99999", std::nullopt},
      {"/tmp/launch-abc/org.x:0", std::nullopt},
      {"carrier-pigeon/host:0", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(x_display_address(c.display), c.address);
  }
}

// The drivers whose windows a display link serves; a driver that draws nowhere is
// refused as such, any other as a driver that is not served.
TEST(WindowDriver, OnlyDisplaysThatShowWindowsAreServed) {
  const struct {
    const char* driver;
    std::optional<SetupFailure> refused;
  } cases[] = {
      {"x11", std::nullopt},
      {"wayland", std::nullopt},
      {"offscreen", SetupFailure::driver_draws_nowhere},
      {"dummy", SetupFailure::driver_draws_nowhere},
      {"evdev", SetupFailure::driver_draws_nowhere},
      {"KMSDRM", SetupFailure::driver_not_served},
      {"", SetupFailure::driver_not_served},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    const std::optional<SetupProblem> problem = DisplayLink::check_driver(c.driver);
    // Stops the test here on a mismatch: the lines below read the expected refusal, which must not
    // be done when there is none.
    ASSERT_EQ(problem.has_value(), c.refused.has_value());
    if (problem) {
      EXPECT_EQ(problem->cause, *c.refused);
      // The problem carries the driver's name as it was given, so that a message can name it.
      EXPECT_EQ(problem->detail, c.driver);
    }
  }
}

// The sizes a window has on its way to the one asked for last are not the player's;
// a size that was never asked for is.
TEST(WindowWantedCells, OnlySizesNotAskedForAreThePlayers) {
  using Cells = WantedCells::Cells;
  // The whole screen of 80x25 at three sizes of cell: 11x21, 12x24 and 13x26.
  const PixelSize a{880, 525};
  const PixelSize b{960, 600};
  const PixelSize c{1040, 650};
  const struct {
    const char* name;
    std::vector<PixelSize> asked;
    std::vector<std::pair<PixelSize, Cells>> seen;
    Cells wanted;
  } cases[] = {
      {"granted at once", {a}, {{a, {25, 80}}}, {25, 80}},
      {"granted on the way, late",
       {a, b, c},
       {{a, {20, 70}}, {b, {22, 75}}, {c, {25, 80}}},
       {25, 80}},
      {"one left out on the way", {a, b, c}, {{b, {22, 75}}, {c, {25, 80}}}, {25, 80}},
      {"the player's own size", {}, {{{500, 300}, {14, 48}}}, {14, 48}},
      {"the player's, after the last asked came",
       {a},
       {{a, {25, 80}}, {{500, 300}, {14, 48}}},
       {14, 48}},
      {"an old size once the last has come", {a, b}, {{b, {25, 80}}, {a, {22, 73}}}, {22, 73}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    WantedCells wanted({25, 80});
    // All sizes are asked for before the first is seen, as with a burst of keys on a slow desktop.
    // If the 20x70 shown on the way were taken as wanted, Ctrl+0 would no longer give the whole
    // screen back.
    for (const PixelSize& size : t.asked) wanted.asked(size);
    for (const auto& [size, shown] : t.seen) wanted.seen(size, shown);
    EXPECT_EQ(wanted.wanted(), t.wanted);
  }
}

// The window is chosen when it is asked for, even without a display, or unasked when there is a
// display, no terminal of any sort, and input that is no pipe, socket or file. Input from one of
// those means that something else feeds the game, which then keeps to its streams.
TEST(ConsoleChoice, WhereTheConsoleOpens) {
  using app::ConsoleKind;
  using app::InputKind;
  const struct {
    const char* name;
    // In order, as the cases show: input is a terminal, output is a terminal, there is a
    // controlling terminal, the kind of input, there is a display, the window was asked for. A
    // seventh, left out here and so false, says that the terminal emulator started the game.
    app::ConsoleFacts facts;
    ConsoleKind kind;
    bool terminal_emulator;  // when the window cannot be had
  } cases[] = {
      {"from the desktop",
       {false, false, false, InputKind::other, true, false},
       ConsoleKind::window,
       true},
      {"from the desktop without a display",
       {false, false, false, InputKind::other, false, false},
       ConsoleKind::stream,
       false},
      {"a pipe", {false, false, false, InputKind::pipe, true, false}, ConsoleKind::stream, false},
      {"a socket",
       {false, false, false, InputKind::socket, true, false},
       ConsoleKind::stream,
       false},
      {"a file",
       {false, false, false, InputKind::regular_file, true, false},
       ConsoleKind::stream,
       false},
      {"in a terminal",
       {true, true, true, InputKind::other, true, false},
       ConsoleKind::terminal,
       false},
      {"a controlling terminal only",
       {false, false, true, InputKind::other, true, false},
       ConsoleKind::stream,
       false},
      {"output to a terminal only",
       {false, true, false, InputKind::other, true, false},
       ConsoleKind::stream,
       false},
      {"--window in a terminal",
       {true, true, true, InputKind::other, true, true},
       ConsoleKind::window,
       false},
      {"--window with a pipe",
       {false, false, false, InputKind::pipe, true, true},
       ConsoleKind::window,
       false},
      {"--window without a display",
       {true, true, true, InputKind::other, false, true},
       ConsoleKind::window,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::choose_console(c.facts), c.kind);
    // A terminal emulator is wanted just for the start from the desktop that has a display; a
    // player who asked for the window is not given a terminal instead.
    EXPECT_EQ(app::wants_terminal_emulator(c.facts), c.terminal_emulator);
  }
  // The choice once the window has failed: it must not be the window again, even if it was asked
  // for. Input and output both on a terminal are enough for the terminal.
  EXPECT_EQ(app::without_window({true, true, false, InputKind::other, true, true}),
            ConsoleKind::terminal);
  EXPECT_EQ(app::without_window({false, false, false, InputKind::other, true, false}),
            ConsoleKind::stream);
}

// The game that the desktop's terminal emulator started: never the window unasked, never
// handed over again, and a line of its own where the emulator gave it no terminal.
TEST(ConsoleChoice, StartedByTheTerminalEmulator) {
  using app::ConsoleKind;
  using app::InputKind;
  const struct {
    const char* name;
    // The last value is now true throughout. With no terminal and a display, the other facts are
    // those of a start from the desktop, which would open the window; this one value turns the
    // choice to the stream.
    app::ConsoleFacts facts;
    ConsoleKind kind;
    bool no_terminal_there;
  } cases[] = {
      {"given a terminal",
       {true, true, true, InputKind::other, true, false, true},
       ConsoleKind::terminal,
       false},
      {"given no terminal",
       {false, false, false, InputKind::other, true, false, true},
       ConsoleKind::stream,
       true},
      {"given no terminal and no display",
       {false, false, false, InputKind::other, false, false, true},
       ConsoleKind::stream,
       true},
      {"given only a controlling terminal",
       {false, false, true, InputKind::other, true, false, true},
       ConsoleKind::stream,
       false},
      {"asked for the window",
       {false, false, false, InputKind::other, true, true, true},
       ConsoleKind::window,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::choose_console(c.facts), c.kind);
    // Holds for each case, or a game started by the emulator could start another emulator, and so
    // on without end.
    EXPECT_FALSE(app::wants_terminal_emulator(c.facts));
    // True when there is no terminal at all and the window was not asked for. A controlling
    // terminal alone is enough to make it false, though the console is still the stream.
    EXPECT_EQ(app::terminal_emulator_gave_no_terminal(c.facts), c.no_terminal_there);
  }
}

}  // namespace
