// The console back end played through the Windows console itself: the screen, the
// cursor and the title that a player sees, the keys, and every way out with its status.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "game_console.hpp"

namespace {

using testing_console::windows::GameConsole;
using Console = GameConsole::Console;

std::wstring repeat(const std::wstring& s, int n) {
  std::wstring r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A whole game of stakes of nothing, which scores 70.
const std::wstring kWholeGame = L"\n" + repeat(L"0 0\n6\n", 31);
const std::wstring kFinished = L"FINITO!!!!!";
const std::wstring kScore = L" Il tuo punteggio finale \u00e8 stato: 70";
const std::wstring kPrompt = L"Premere INVIO per continuare...";
const std::wstring kFirstQuestion = L"Quanti gamberi vuoi tenere all'interno?";
const std::wstring kHint = L"Premere INVIO, Esc o q per chiudere";

bool shows(GameConsole& game, int row, const std::wstring& text) {
  return game.rows()[row] == text;
}

std::wstring inactive(const GameConsole& game) { return L"(Inactive " + game.path() + L")"; }

// Waits for the first stake question, past the opening, and for the whole screen
// drawn: the game draws row by row and places the cursor last, so a row below the
// question may still be on its way while the question already shows.
void to_first_question(GameConsole& game) {
  ASSERT_TRUE(GameConsole::eventually([&] { return shows(game, 19, kPrompt); }));
  game.type(L"\n");
  ASSERT_TRUE(GameConsole::eventually([&] {
    const COORD at = game.cursor();
    return shows(game, 7, kFirstQuestion) && at.Y == 8 && at.X == 0;
  })) << testing::PrintToString(game.rows());
}

// The console's modes and title as the game found them, once it has gone.
void expect_modes_and_title_kept(GameConsole& game) {
  EXPECT_EQ(game.title(), game.found().title);
  EXPECT_EQ(game.input_mode(), game.found().input_mode);
}

// The console the game was started from is as it was once the game has gone: its
// screen buffer with the shell's text and cursor, its size and window, its input
// modes, its title.
void expect_given_back(GameConsole& game) {
  const GameConsole::Found& found = game.found();
  expect_modes_and_title_kept(game);
  EXPECT_EQ(game.rows()[0], found.first_row);
  EXPECT_EQ(game.buffer_size().X, found.buffer_size.X);
  EXPECT_EQ(game.buffer_size().Y, found.buffer_size.Y);
  EXPECT_EQ(game.window().Right - game.window().Left, found.window.Right - found.window.Left);
  EXPECT_EQ(game.window().Bottom - game.window().Top, found.window.Bottom - found.window.Top);
  EXPECT_EQ(game.cursor().X, found.cursor.X);
  EXPECT_EQ(game.cursor().Y, found.cursor.Y);
}

TEST(ConsoleGame, OpensOnAnEightyByTwentyFiveScreenWithTheOpeningAndItsPrompt) {
  GameConsole game(Console::shared);
  // The cursor waits right behind the prompt.
  ASSERT_TRUE(GameConsole::eventually([&] {
    return shows(game, 19, kPrompt) && game.cursor().X == 31 && game.cursor().Y == 19;
  })) << testing::PrintToString(game.rows());
  const auto rows = game.rows();
  EXPECT_EQ(rows[0], L"******************************************");
  EXPECT_EQ(rows[4], L"Hai 30 turni per guadagnare pi\u00f9 soldi possibili");
  EXPECT_EQ(rows[8], L"Parti con 1 barca che contiene e al massimo pu\u00f2 contenere 10 gamberi");
  EXPECT_EQ(rows[10], L"Ogni gambero costa 5\u00a3 e ogni barca 100\u00a3");
  EXPECT_TRUE(game.cursor_visible());
  EXPECT_EQ(game.buffer_size().X, 80);
  EXPECT_EQ(game.buffer_size().Y, 25);
  EXPECT_EQ(game.window().Right - game.window().Left + 1, 80);
  EXPECT_EQ(game.window().Bottom - game.window().Top + 1, 25);
  EXPECT_EQ(game.title(), game.path());
}

// Every key of a whole game typed before the game has drawn a thing: none is lost.
TEST(ConsoleGame, AWholeGameTypedAheadEndsOnItsScoreUnderTheInactiveTitle) {
  GameConsole game(Console::shared);
  game.type(kWholeGame);
  ASSERT_TRUE(GameConsole::eventually([&] { return shows(game, 2, kScore); }))
      << testing::PrintToString(game.rows());
  const auto rows = game.rows();
  EXPECT_EQ(rows[0], kFinished);
  EXPECT_EQ(rows[1], L"");
  EXPECT_TRUE(GameConsole::eventually([&] {
    return game.cursor().X == static_cast<SHORT>(kScore.size()) && game.cursor().Y == 2;
  })) << game.cursor().X
      << "," << game.cursor().Y;
  EXPECT_TRUE(GameConsole::eventually([&] { return game.title() == inactive(game); }))
      << testing::PrintToString(game.title());
  // A console shared with a shell is closed by a key, as the hint says, over the
  // bottom row in reverse video.
  EXPECT_TRUE(GameConsole::eventually([&] { return shows(game, 24, kHint); }));
  const WORD shown = game.attributes(24, 0);
  const WORD screen = game.attributes(0, 0);
  EXPECT_EQ(shown & 0x0F, (screen & 0xF0) >> 4) << std::hex << shown << " " << screen;
  EXPECT_EQ((shown & 0xF0) >> 4, screen & 0x0F) << std::hex << shown << " " << screen;
  EXPECT_EQ(game.exit_status(300), -1);
  game.type(L"\n");
  EXPECT_EQ(game.exit_status(), 0);
  expect_given_back(game);
}

TEST(ConsoleGame, BackspaceErasesWhatWasTypedAndNothingBeforeIt) {
  GameConsole game(Console::shared);
  to_first_question(game);
  const std::wstring question = game.rows()[7];
  const struct {
    const char* name;
    std::wstring keys;
    std::wstring row;
    SHORT column;
  } cases[] = {
      {"two digits", L"12", L"12", 2},
      {"one erased", L"\b", L"1", 1},
      {"the last erased", L"\b", L"", 0},
      {"nothing to erase", L"\b\b", L"", 0},
      {"typed again", L"3", L"3", 1},
      {"\u00e8, which Windows-1252 has", L"\u00e8", L"3\u00e8", 2},
      {"a character Windows-1252 lacks, ignored", L"\u0416", L"3\u00e8", 2},
      {"\u00e8 erased", L"\b", L"3", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game.type(c.keys);
    EXPECT_TRUE(GameConsole::eventually([&] {
      return shows(game, 8, c.row) && game.cursor().X == c.column;
    })) << testing::PrintToString(game.rows()[8]);
    EXPECT_EQ(game.rows()[7], question);
    EXPECT_EQ(game.cursor().Y, 8);
  }
  // 3 is the answer: the second question follows on the next row.
  game.type(L"\n");
  EXPECT_TRUE(GameConsole::eventually([&] {
    return shows(game, 9, L"Quanti gamberi vuoi tenere fuori?");
  })) << testing::PrintToString(game.rows());
}

// The console is brought up to date with the rows that changed, and those alone: a
// cell of a row that the game has not changed since is left as it is, until a clear
// changes every row.
TEST(ConsoleGame, OnlyTheRowsThatChangedAreWritten) {
  GameConsole game(Console::shared);
  to_first_question(game);
  const std::wstring marked = std::wstring(70, L' ') + L"X";
  game.put(20, 70, L'X');
  ASSERT_EQ(game.rows()[20], marked);
  const struct {
    const char* name;
    std::wstring keys;
    int row;  // where the keys show
    std::wstring shown;
    bool cleared;
  } cases[] = {
      {"an echo", L"1", 8, L"1", false},
      {"the second question", L"\n", 9, L"Quanti gamberi vuoi tenere fuori?", false},
      {"the clear after the stake", L"0\n", 0, L"BRUTTO TEMPO", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game.type(c.keys);
    // After a clear, row 20 is drawn some time after row 0.
    EXPECT_TRUE(GameConsole::eventually([&] {
      return shows(game, c.row, c.shown) && (!c.cleared || game.rows()[20] != marked);
    })) << testing::PrintToString(game.rows());
    EXPECT_EQ(game.rows()[20] == marked, !c.cleared) << testing::PrintToString(game.rows()[20]);
  }
}

// A console window smaller than the screen shows the part around the cursor: the
// typed character brings it into view by the least move, also from where the player
// has scrolled the window to.
TEST(ConsoleGame, ASmallerWindowFollowsTheCursorByTheLeastMove) {
  GameConsole game(Console::shared);
  to_first_question(game);
  const struct {
    const char* name;
    SMALL_RECT scrolled;  // where the player puts the window first
    std::wstring keys;
    SHORT top;
    SHORT left;
  } cases[] = {
      // The answer is typed on row 9: a window of rows 1 to 5 moves down to 5 to 9.
      {"a digit below the window", {0, 0, 19, 4}, L"1", 4, 0},
      // 21 more characters on the row: the cursor in column 23 of the 20 shown.
      {"digits past its right edge", {0, 4, 19, 8}, L"234567890123456789012", 4, 3},
      // Seen from column 4 on, the cursor moves on from column 23 to 24.
      {"after the player scrolled to the top", {3, 0, 22, 4}, L"3", 4, 4},
      // 23 characters typed, 22 erased: the cursor back in column 2.
      {"erased back towards the left edge", {3, 4, 22, 8}, repeat(L"\b", 22), 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(game.scroll_window(c.scrolled));
    game.type(c.keys);
    EXPECT_TRUE(GameConsole::eventually([&] {
      const SMALL_RECT w = game.window();
      return w.Top == c.top && w.Left == c.left;
    })) << game.window().Top
        << "," << game.window().Left;
    EXPECT_EQ(game.window().Bottom - game.window().Top, 4);
    EXPECT_EQ(game.window().Right - game.window().Left, 19);
    EXPECT_EQ(game.rows()[7], kFirstQuestion);
  }
}

// How a game in the console can end, and its status: the inactive state first where
// there is one, then its closing.
TEST(ConsoleGame, EveryWayOutHasItsStatusAndGivesTheConsoleBack) {
  const struct {
    const char* name;
    std::function<void(GameConsole&)> end;
    bool inactive;  // the inactive state comes first, closed by Enter
    int status;
  } cases[] = {
      {"Ctrl+Z at a question", [](GameConsole& g) { g.ctrl_z(); }, true, 255},
      {"Ctrl+C at a question", [](GameConsole& g) { g.ctrl_c(); }, true, 255},
      {"Ctrl+Break at a question", [](GameConsole& g) { g.control_event(CTRL_BREAK_EVENT); }, true,
       255},
      {"a digit typed, then Ctrl+C",
       [](GameConsole& g) {
         g.type(L"4");
         g.ctrl_c();
       },
       true, 255},
      {"the console closed at a question",
       [](GameConsole& g) { g.control_event(CTRL_CLOSE_EVENT); }, false, 255},
      {"logging off at a question", [](GameConsole& g) { g.control_event(CTRL_LOGOFF_EVENT); },
       false, 255},
      {"shutting down at a question", [](GameConsole& g) { g.control_event(CTRL_SHUTDOWN_EVENT); },
       false, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameConsole game(Console::shared);
    to_first_question(game);
    c.end(game);
    if (c.inactive) {
      EXPECT_TRUE(GameConsole::eventually([&] { return game.title() == inactive(game); }))
          << testing::PrintToString(game.title());
      // The screen stays as the game left it, the line being typed dropped.
      EXPECT_EQ(game.rows()[7], kFirstQuestion);
      EXPECT_TRUE(GameConsole::eventually([&] { return shows(game, 24, kHint); }));
      EXPECT_EQ(game.exit_status(300), -1);
      game.type(L"\n");
    }
    EXPECT_EQ(game.exit_status(), c.status);
    expect_given_back(game);
  }
}

// Once the game is over, the console's close and the session's end the program with
// the game's status: 0 after the final score, 255 after a break.
TEST(ConsoleGame, ClosingTheInactiveConsoleEndsWithTheGamesStatus) {
  const struct {
    const char* name;
    std::wstring keys;
    DWORD event;
    int status;
  } cases[] = {
      {"closed after the final score", kWholeGame, CTRL_CLOSE_EVENT, 0},
      {"logged off after the final score", kWholeGame, CTRL_LOGOFF_EVENT, 0},
      {"closed after Ctrl+C", L"\n\x03", CTRL_CLOSE_EVENT, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameConsole game(Console::shared);
    // Ctrl+C typed before the game has the console is the console's own break.
    ASSERT_TRUE(GameConsole::eventually([&] { return shows(game, 19, kPrompt); }));
    for (wchar_t k : c.keys) {
      if (k == 3) {
        game.ctrl_c();
      } else {
        game.type(std::wstring(1, k));
      }
    }
    ASSERT_TRUE(GameConsole::eventually([&] { return game.title() == inactive(game); }))
        << testing::PrintToString(game.rows());
    EXPECT_EQ(game.exit_status(300), -1);
    game.control_event(c.event);
    EXPECT_EQ(game.exit_status(), c.status);
    expect_given_back(game);
  }
}

// A console made for the game alone, as Explorer makes it: the inactive state stays
// until the console is closed, whatever is typed, and shows no hint.
TEST(ConsoleGame, AConsoleOfItsOwnStaysUntilItIsClosed) {
  GameConsole game(Console::own);
  game.type(kWholeGame);
  ASSERT_TRUE(GameConsole::eventually([&] { return shows(game, 2, kScore); }))
      << testing::PrintToString(game.rows());
  ASSERT_TRUE(GameConsole::eventually([&] { return game.title() == inactive(game); }));
  game.type(L"\nq");
  game.key(VK_ESCAPE, 27);
  game.ctrl_c();
  game.ctrl_z();
  game.control_event(CTRL_BREAK_EVENT);
  game.control_event(CTRL_C_EVENT);
  EXPECT_EQ(game.exit_status(500), -1);
  EXPECT_EQ(game.rows()[24], L"");
  EXPECT_EQ(game.rows()[2], kScore);
  game.control_event(CTRL_CLOSE_EVENT);
  EXPECT_EQ(game.exit_status(), 0);
}

// Plain streams started from a console, as `gen | gamberi | log` is: the console's
// control events end the game with 255, at once, its last line ended; the console
// itself is left alone.
TEST(ConsolePipes, TheConsolesControlEventsEndAGameOnPipesWith255) {
  const struct {
    const char* name;
    DWORD event;
  } cases[] = {
      {"Ctrl+C", CTRL_C_EVENT},
      {"Ctrl+Break", CTRL_BREAK_EVENT},
      {"the console closed", CTRL_CLOSE_EVENT},
      {"logging off", CTRL_LOGOFF_EVENT},
      {"shutting down", CTRL_SHUTDOWN_EVENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameConsole game(Console::pipes);
    // The game waits for its input, which never comes, before and after the event.
    EXPECT_EQ(game.exit_status(500), -1);
    game.control_event(c.event);
    EXPECT_EQ(game.exit_status(10000), 255);
    const std::string out = game.printed();
    EXPECT_TRUE(out.ends_with("Premere INVIO per continuare...\n")) << out;
    expect_given_back(game);
  }
}

// --window from a shell: a console window of the game's own, the shell's console left
// as it is.
TEST(ConsoleGame, WindowOptionPlaysInAConsoleOfItsOwn) {
  GameConsole game(Console::shared, {L"--window"});
  EXPECT_TRUE(GameConsole::eventually([&] { return GameConsole::window_titled(game.path()); }));
  EXPECT_EQ(game.exit_status(300), -1);
  expect_given_back(game);
  game.control_event(CTRL_CLOSE_EVENT);
  EXPECT_EQ(game.exit_status(), 255);
  expect_given_back(game);
}

// Plain streams with the console as standard input, as `gamberi > log` typed in cmd:
// the console's own line editing, its lines handed over as typed, "\n" for their line
// end, the transcript the same as from any pipe. Ctrl+Z and Enter end the input.
TEST(ConsolePipes, TypedInTheConsoleIntoAPipeTheTranscriptIsThePipes) {
  const std::string market_menu = "6. AVANTI.... \n \n";
  const struct {
    const char* name;
    std::wstring typed;
    int status;
    std::string printed;  // somewhere in the output
    std::string ends;
  } cases[] = {
      {"Ctrl+Z on a line of its own", L"\n\x1a\n", 255, "Premere INVIO per continuare...\n",
       "Quanti gamberi vuoi tenere all'interno? \n"},
      {"4 6 and Ctrl+Z on one line", L"\n4 6\x1a\n", 255, "Hai guadagnato 16 \xC2\xA3",
       market_menu},
      {"an erased digit", L"\n4\b1 6\n\x1a\n", 255, "Hai guadagnato 4 \xC2\xA3", market_menu},
      // The console's own Ctrl+C, a control event: the read it ends is the game's last.
      {"Ctrl+C at a question", L"\n\x03", 255, "Premere INVIO per continuare...\n",
       "Quanti gamberi vuoi tenere all'interno? \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameConsole game(Console::typed_into_pipe);
    for (wchar_t k : c.typed) {
      if (k == 26) {
        game.ctrl_z();
      } else if (k == 3) {
        // Once the game reads the console: typed before, it would find the game without
        // its handler.
        EXPECT_TRUE(GameConsole::eventually([&] { return game.cursor().Y >= 1; }));
        game.ctrl_c();
      } else {
        game.type(std::wstring(1, k));
      }
    }
    EXPECT_EQ(game.exit_status(), c.status);
    const std::string out = game.printed();
    EXPECT_NE(out.find(c.printed), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with(c.ends)) << out;
    // The console echoed what was typed, as it does: its modes and title are kept.
    expect_modes_and_title_kept(game);
  }
}

TEST(ConsolePipes, AWholeGameTypedInTheConsoleWritesThePipesTranscript) {
  GameConsole game(Console::typed_into_pipe);
  game.type(kWholeGame);
  EXPECT_EQ(game.exit_status(), 0);
  std::ifstream in(GAMBERI_TRANSCRIPTS "/game-of-nothing.txt", std::ios::binary);
  std::ostringstream transcript;
  transcript << in.rdbuf();
  ASSERT_FALSE(transcript.str().empty());
  EXPECT_EQ(game.printed(), transcript.str());
  expect_modes_and_title_kept(game);
}

// Plain streams with a pipe for input and the console for output, as `type moves.txt |
// gamberi` in cmd: the texts reach the console in its own characters, è and all.
TEST(ConsolePipes, APipedGameShowsItsTextsInTheConsole) {
  GameConsole game(Console::piped_into_console);
  std::string input = "\n";
  for (int turn = 0; turn < 31; ++turn) input += "0 0\n6\n";
  game.feed(input);
  EXPECT_EQ(game.exit_status(), 0);
  // The score's line is the last one written, the cursor on the row after it.
  const SHORT below = game.cursor().Y;
  ASSERT_GE(below, 1);
  const auto rows = game.rows(below - 1);
  EXPECT_EQ(rows[0], kScore);
  EXPECT_EQ(game.cursor().X, 0);
  // What the shell had is written over, as by any program's output; its modes and its
  // title are left as they were.
  expect_modes_and_title_kept(game);
}

}  // namespace
