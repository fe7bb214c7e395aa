/*
 * Starts a game on a Windows console that the test process also joins, then types into that
 * console and reads back its screen, cursor, modes and title. The constructor either makes a
 * console and starts the game on it, with pipes in place of some standard streams where asked, or
 * lets the game be created with a new console and attaches to it. A process can be attached to one
 * console at a time, and the CONIN$ and CONOUT$ names mean that one, so joining comes before any
 * reading or typing. Screen queries open the active buffer for a single call, while keys go
 * through one input handle kept until the destructor.
 */
#include "game_console.hpp"

#include <cstdint>
#include <cstdlib>
#include <thread>

#include "child_process.hpp"

namespace testing_console::windows {
namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr DWORD kLongestTitle = 1024;

HANDLE open_device(const wchar_t* name, bool inheritable = false) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, inheritable ? TRUE : FALSE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inherit, OPEN_EXISTING, 0, nullptr);
}

std::wstring full_path(const std::string& path) {
  const std::wstring wide = widened(path);
  wchar_t full[MAX_PATH];
  const DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
  // On success n is the length without the terminator; when the buffer is too small it is the size
  // needed, so n must be below MAX_PATH before full is read. Otherwise the path is used as given.
  return n > 0 && n < MAX_PATH ? std::wstring(full, n) : wide;
}

// Carries the search through EnumWindows' single LPARAM, since the callback captures nothing. The
// title is only borrowed, which is enough because EnumWindows returns after its last callback.
struct TitledWindow {
  const std::wstring* title;
  bool found;
};

}  // namespace

bool GameConsole::window_titled(const std::wstring& title) {
  TitledWindow search{&title, false};
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<TitledWindow*>(param);
        wchar_t text[kLongestTitle];
        const int n = GetWindowTextW(hwnd, text, kLongestTitle);
        // The whole title must match. Windows without a title give n = 0 and are passed over, so
        // an empty title is never found.
        if (n > 0 && *s->title == std::wstring(text, static_cast<std::size_t>(n))) {
          s->found = true;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  // Stopping the enumeration early makes EnumWindows itself return FALSE, so the answer comes from
  // the flag and not from its result.
  return search.found;
}

GameConsole::GameConsole(Console console, std::vector<std::wstring> args)
    : path_(full_path(GAMBERI_EXE)) {
  // AllocConsole and AttachConsole both fail while the process still has a console.
  FreeConsole();
  std::vector<std::wstring> argv{path_};
  argv.insert(argv.end(), args.begin(), args.end());
  if (console != Console::own) {
    if (!AllocConsole()) give_up("AllocConsole");
    // Ctrl+C typed into the console reaches every program on it, the test's too, which
    // is not what is tested. A handler is the process's own: the game inherits none.
    SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
    // Something of the shell's on its screen, to find again afterwards.
    const HANDLE out = open_device(L"CONOUT$");
    DWORD written = 0;
    // The 12 characters end without a newline, so on the new console the cursor is left at column
    // 12 of the first row.
    WriteConsoleW(out, L"C:\\> gamberi", 12, &written, nullptr);
    SetConsoleTitleW(L"Prompt dei comandi");
    CloseHandle(out);
    // Taken after the prompt and title are set and before the game starts, in the order of Found's
    // members.
    found_ = {title(), input_mode(), buffer_size(), window(), rows()[0], cursor()};
    const HANDLE in = open_device(L"CONIN$", true);
    const HANDLE shown = open_device(L"CONOUT$", true);
    if (console == Console::shared) {
      const Child child = start(argv, in, shown, shown);
      process_ = child.process;
      pid_ = child.id;
    } else {
      Pipe printed;
      HANDLE game_in = in;
      if (console == Console::pipes || console == Console::piped_into_console) {
        // A pipe from the test that never writes.
        Pipe typed;
        SetHandleInformation(typed.read, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        // If the game inherited the writing end too, closing stdin_ would not end its input, as
        // its own copy would hold the pipe open.
        SetHandleInformation(typed.write, HANDLE_FLAG_INHERIT, 0);
        game_in = typed.read;
        stdin_ = typed.write;
      }
      const HANDLE game_out = console == Console::piped_into_console ? shown : printed.write;
      const Child child = start(argv, game_in, game_out, shown);
      if (game_in != in) CloseHandle(game_in);
      // The pipe ends for its reader only when every writing handle is closed, the test's copy
      // included.
      CloseHandle(printed.write);
      printed_ = std::make_unique<Drain>(printed.read);
      process_ = child.process;
      pid_ = child.id;
    }
    CloseHandle(in);
    CloseHandle(shown);
  } else {
    // The new console's first title is another than the one the game gives it, so
    // that the game's title shows when it has taken the console.
    std::wstring first_title = L"gamberi";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.lpTitle = first_title.data();
    // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
    // changed.
    std::wstring line = command_line(argv);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                        nullptr, &startup, &info)) {
      give_up("CreateProcessW");
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
    // The test joins the console only once the game has taken it, so that the game
    // finds it its own.
    if (!eventually([&] { return window_titled(path_); })) give_up("waiting for the game's title");
    if (!AttachConsole(pid_)) give_up("AttachConsole");
  }
  if (process_ == nullptr) give_up("starting the game");
  // Opened last, when either branch has put the test on the game's console.
  input_ = open_device(L"CONIN$");
}

GameConsole::~GameConsole() {
  if (process_ != nullptr) {
    if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
    CloseHandle(process_);
  }
  if (input_ != nullptr) CloseHandle(input_);
  if (stdin_ != nullptr) CloseHandle(stdin_);
  // Comes after the game is ended and its input closed, so that the pipe being drained can reach
  // its end.
  if (printed_) printed_->take();
  FreeConsole();
}

void GameConsole::feed(const std::string& bytes) {
  DWORD written = 0;
  if (!WriteFile(stdin_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    give_up("writing the game's input");
  }
  // Closing the pipe is what tells the game its input has ended, so feed works once for each game.
  CloseHandle(stdin_);
  stdin_ = nullptr;
}

std::string GameConsole::printed() {
  // A game still waiting for input gets its end here; otherwise it might never finish and close
  // its output. A second call returns an empty string.
  if (stdin_ != nullptr) CloseHandle(stdin_);
  stdin_ = nullptr;
  if (!printed_) return {};
  std::string text = printed_->take();
  printed_.reset();
  return text;
}

// CONOUT$ opens the buffer active at that moment; a handle kept from earlier would still refer to
// the old one after a switch. The caller closes it.
HANDLE GameConsole::output() { return open_device(L"CONOUT$"); }

CONSOLE_SCREEN_BUFFER_INFO GameConsole::buffer_info() {
  const HANDLE out = output();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(out, &info);
  CloseHandle(out);
  return info;
}

void GameConsole::key(WORD virtual_key, wchar_t c, bool ctrl) {
  // The press and its release go in one write. Ctrl is only a state flag on both records, with no
  // key events of its own.
  INPUT_RECORD records[2]{};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
    k.bKeyDown = i == 0;
    k.wRepeatCount = 1;
    k.wVirtualKeyCode = virtual_key;
    k.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
    k.uChar.UnicodeChar = c;
    k.dwControlKeyState = ctrl ? LEFT_CTRL_PRESSED : 0;
  }
  DWORD written = 0;
  if (!WriteConsoleInputW(input_, records, 2, &written) || written != 2) {
    give_up("WriteConsoleInputW");
  }
}

void GameConsole::type(std::wstring_view text) {
  for (wchar_t c : text) {
    if (c == L'\n') {
      key(VK_RETURN, L'\r');
    } else if (c == L'\b') {
      key(VK_BACK, L'\b');
    } else {
      const SHORT vk = VkKeyScanW(c);
      // The low byte is the virtual key and the high byte the shift state, which is dropped: on a
      // US layout 'A' gives 0x141, sent as key 0x41 with the character 'A'. A character without a
      // key goes as key 0.
      key(vk == -1 ? 0 : static_cast<WORD>(vk & 0xFF), c);
    }
  }
}

void GameConsole::control_event(DWORD event) {
  // What the system runs in a process for each of its control events.
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine");
  // A routine of the thread's kind, which GetProcAddress cannot say.
  auto* routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(found));
  if (routine == nullptr) give_up("finding CtrlRoutine");
  // The routine's address is looked up in the test's process and used in the game's, which relies
  // on kernel32.dll being loaded at the same place in both. The call doesn't wait for the thread,
  // so the event's effect may show later.
  const HANDLE thread = CreateRemoteThread(
      process_, nullptr, 0, routine, reinterpret_cast<void*>(std::uintptr_t{event}), 0, nullptr);
  if (thread == nullptr) give_up("CreateRemoteThread");
  CloseHandle(thread);
}

std::vector<std::wstring> GameConsole::rows(SHORT top) {
  const HANDLE out = output();
  std::vector<CHAR_INFO> cells(kRows * kCols);
  // The region's edges are inclusive: top = 0 reads rows 0 to 24 and columns 0 to 79.
  SMALL_RECT region{0, top, kCols - 1, static_cast<SHORT>(top + kRows - 1)};
  std::vector<std::wstring> rows(kRows);
  // When the read fails the 25 rows stay empty, so rows()[0] is valid in any case.
  if (ReadConsoleOutputW(out, cells.data(), COORD{kCols, kRows}, COORD{0, 0}, &region)) {
    for (int r = 0; r < kRows; ++r) {
      // Cells lie row after row: row 2, column 5 is cell 2 * 80 + 5 = 165.
      for (int c = 0; c < kCols; ++c) rows[r] += cells[r * kCols + c].Char.UnicodeChar;
      while (!rows[r].empty() && (rows[r].back() == L' ' || rows[r].back() == L'\0')) {
        rows[r].pop_back();
      }
    }
  }
  CloseHandle(out);
  return rows;
}

WORD GameConsole::attributes(int row, int col) {
  const HANDLE out = output();
  WORD a = 0;
  DWORD read = 0;
  // COORD takes x before y, so the column goes first.
  ReadConsoleOutputAttribute(out, &a, 1, COORD{static_cast<SHORT>(col), static_cast<SHORT>(row)},
                             &read);
  CloseHandle(out);
  return a;
}

COORD GameConsole::cursor() { return buffer_info().dwCursorPosition; }

bool GameConsole::cursor_visible() {
  const HANDLE out = output();
  CONSOLE_CURSOR_INFO info{};
  GetConsoleCursorInfo(out, &info);
  CloseHandle(out);
  return info.bVisible != 0;
}

COORD GameConsole::buffer_size() { return buffer_info().dwSize; }

SMALL_RECT GameConsole::window() { return buffer_info().srWindow; }

std::wstring GameConsole::title() {
  wchar_t text[kLongestTitle];
  const DWORD n = GetConsoleTitleW(text, kLongestTitle);
  return std::wstring(text, n < kLongestTitle ? n : 0);
}

void GameConsole::put(SHORT row, SHORT col, wchar_t c) {
  const HANDLE out = output();
  DWORD written = 0;
  // Changes the character alone; the cell's attributes and the cursor stay as they were.
  WriteConsoleOutputCharacterW(out, &c, 1, COORD{col, row}, &written);
  CloseHandle(out);
}

bool GameConsole::scroll_window(const SMALL_RECT& window) {
  const HANDLE out = output();
  // TRUE makes the rectangle absolute buffer coordinates and not offsets from the present window.
  const bool done = SetConsoleWindowInfo(out, TRUE, &window) != 0;
  CloseHandle(out);
  return done;
}

DWORD GameConsole::input_mode() {
  // The constructor asks for the mode before input_ is open, so this needs a handle of its own.
  const HANDLE in = open_device(L"CONIN$");
  DWORD mode = 0;
  GetConsoleMode(in, &mode);
  CloseHandle(in);
  return mode;
}

bool GameConsole::eventually(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // Checked before the deadline, so the condition is tried at least once even with seconds = 0,
    // and once more after the last sleep.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int GameConsole::exit_status(DWORD ms) { return wait_for_exit({process_, pid_}, ms); }

}  // namespace testing_console::windows
