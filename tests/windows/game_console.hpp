#pragma once

// The real gamberi.exe played through the Windows console, as a player would: a program
// of the tests' own that is on the game's console, types with WriteConsoleInputW and
// reads what the console shows with ReadConsoleOutputW, the cursor and the title.
// Control events reach the game as the system sends them: a thread of its own at the
// system's CtrlRoutine, with the event.

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.hpp"

namespace testing_console::windows {

class GameConsole {
 public:
  enum class Console {
    shared,  // the test's own, as a shell's that starts the game
    own,     // a new one for the game, as Explorer gives it
    // The test's own, as a shell's, with the game's input and output pipes of the
    // test's: `gen | gamberi | log` typed in a console.
    pipes,
    // The test's own, as a shell's, with the game's output a pipe of the test's:
    // `gamberi > log` typed in a console.
    typed_into_pipe,
    // The test's own, as a shell's, with the game's input a pipe of the test's and its
    // output the console: `type moves.txt | gamberi` in cmd.
    piped_into_console,
  };
  // What the console is when the game starts, to compare with what it gets back.
  struct Found {
    std::wstring title;
    DWORD input_mode = 0;
    COORD buffer_size{};
    SMALL_RECT window{};
    std::wstring first_row;
    COORD cursor{};
  };

  explicit GameConsole(Console console, std::vector<std::wstring> args = {});
  ~GameConsole();
  GameConsole(const GameConsole&) = delete;
  GameConsole& operator=(const GameConsole&) = delete;

  // Types text: '\n' is Enter, '\b' Backspace, every other character its key.
  void type(std::wstring_view text);
  // One key pressed and released, with the Ctrl key held where `ctrl`.
  void key(WORD virtual_key, wchar_t c, bool ctrl = false);
  void ctrl_z() { key('Z', 26, true); }
  void ctrl_c() { key('C', 3, true); }
  // A console control event, as the system delivers it.
  void control_event(DWORD event);

  // 25 rows of the active buffer from `top`, without their blanks at the end.
  std::vector<std::wstring> rows(SHORT top = 0);
  COORD cursor();
  bool cursor_visible();
  std::wstring title();
  COORD buffer_size();
  SMALL_RECT window();
  DWORD input_mode();
  // `c` written into a cell of the active buffer, behind the game's back.
  void put(SHORT row, SHORT col, wchar_t c);
  // The window's place and size in the active buffer, as the player sets it.
  bool scroll_window(const SMALL_RECT& window);
  // The attributes of the cell at (row, col).
  WORD attributes(int row, int col);

  // Whether a window on the desktop shows `title`: a console window shows its title.
  static bool window_titled(const std::wstring& title);
  // Waits until `done` holds, polling; whether it did within `seconds`.
  static bool eventually(const std::function<bool()>& done, int seconds = 30);
  // The game's exit status once it has ended within `ms`; -1 while it runs.
  int exit_status(DWORD ms = 30000);

  // Console::pipes and piped_into_console: `bytes` for the game's input, which then
  // ends.
  void feed(const std::string& bytes);
  // Console::pipes and typed_into_pipe: all the game wrote, once it has ended and
  // closed its output.
  std::string printed();

  // What the shared console was before the game.
  const Found& found() const { return found_; }
  // The path the game's title shows: the executable's full path.
  const std::wstring& path() const { return path_; }

 private:
  // The console's active screen buffer, opened afresh: the game makes its own active.
  HANDLE output();
  CONSOLE_SCREEN_BUFFER_INFO buffer_info();

  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
  HANDLE input_ = nullptr;
  HANDLE stdin_ = nullptr;
  std::unique_ptr<Drain> printed_;
  std::wstring path_;
  Found found_;
};

}  // namespace testing_console::windows
