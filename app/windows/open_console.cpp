// Where the console opens on Windows: the Windows console itself when standard input
// and standard output are both one (a console of its own when Explorer or a shortcut
// starts the game, the shell's when cmd, PowerShell or a terminal does); plain streams
// otherwise. --window asks for a console window of the game's own, also from a shell.

#include "app/open_console.hpp"

#include <unistd.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/say.hpp"
#include "console/stream/stream_backend.hpp"
#include "console/windows/console_backend.hpp"
#include "console/windows/failed_call.hpp"
#include "console/windows/is_console.hpp"
#include "console/windows/wide_text.hpp"

namespace app {
namespace {

using console::windows::is_console;

// The full path of the executable, as the system reports it.
std::string executable_path() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "gamberi.exe";
    if (n < path.size()) return console::windows::utf8_from_utf16({path.data(), n});
    path.resize(path.size() * 2);
  }
}

HANDLE open_device(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// A console window of the game's own, in place of the one it was started in, if any.
console::Opened open_own_console() {
  FreeConsole();
  if (!AllocConsole())
    return console::Opened::failed(console::windows::failed_call("making a console"));
  const HANDLE in = open_device(L"CONIN$");
  const HANDLE out = open_device(L"CONOUT$");
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) {
    return console::Opened::failed(console::windows::failed_call("opening the new console"));
  }
  return console::open_console_backend(in, out, executable_path());
}

}  // namespace

OpenedConsole open_console(bool window_asked) {
  if (window_asked) {
    console::Opened own = open_own_console();
    if (!own.backend) say("no window can be opened: " + own.why_not);
    return {std::move(own.backend), false};
  }
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (is_console(in) && is_console(out)) {
    console::Opened shared = console::open_console_backend(in, out, executable_path());
    if (shared.backend) return {std::move(shared.backend), false};
    say("the console cannot be driven (" + shared.why_not + "); playing on plain streams");
  }
  return {console::open_stream_backend(STDIN_FILENO, STDOUT_FILENO), true};
}

}  // namespace app
