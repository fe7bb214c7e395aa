/*
 * Takes a console over by showing a new screen buffer in it, and later puts the found state back.
 * Opening reads the input mode, colours and title, makes and sizes the buffer, shows it, and only
 * then changes the mode and the title. A failure before that returns null with the reason, the
 * console still showing its old buffer. Giving back takes effect once, whether called directly or
 * by the destructor.
 */
#include "console_session.hpp"

#include <algorithm>
#include <vector>

#include "console/screen.hpp"
#include "failed_call.hpp"

namespace console::windows {
namespace {

constexpr DWORD kLongestTitle = 1024;

// The buffer 80x25 and its window as much of it as the screen can show. The window can
// never be larger than the buffer: it shrinks first.
void fit_to_screen(HANDLE buffer) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(buffer, &info);
  const COORD largest = GetLargestConsoleWindowSize(buffer);
  const SHORT cols = static_cast<SHORT>(Screen::kCols);
  const SHORT rows = static_cast<SHORT>(Screen::kRows);
  // Corners are inclusive and count from 0: a window of 120 by 30 shrinks to right 79 and bottom
  // 24, while a smaller one keeps its size.
  const SMALL_RECT shrunk{
      0, 0, static_cast<SHORT>(std::min<int>(info.srWindow.Right - info.srWindow.Left, cols - 1)),
      static_cast<SHORT>(std::min<int>(info.srWindow.Bottom - info.srWindow.Top, rows - 1))};
  SetConsoleWindowInfo(buffer, TRUE, &shrunk);
  SetConsoleScreenBufferSize(buffer, COORD{cols, rows});
  // A largest size of 0, as after a failed call, sets no limit; room for 60 by 20 gives right 59
  // and bottom 19.
  const SMALL_RECT window{
      0, 0, static_cast<SHORT>(std::min<int>(cols, largest.X > 0 ? largest.X : cols) - 1),
      static_cast<SHORT>(std::min<int>(rows, largest.Y > 0 ? largest.Y : rows) - 1)};
  SetConsoleWindowInfo(buffer, TRUE, &window);
}

}  // namespace

std::unique_ptr<ConsoleSession> ConsoleSession::open(HANDLE in, HANDLE out,
                                                     const std::wstring& title,
                                                     std::string& why_not) {
  std::unique_ptr<ConsoleSession> s(new ConsoleSession);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleMode(in, &s->saved_input_mode_)) {
    why_not = failed_call("reading the console's input mode");
    return nullptr;
  }
  if (!GetConsoleScreenBufferInfo(out, &info)) {
    why_not = failed_call("reading the console's screen buffer");
    return nullptr;
  }
  s->in_ = in;
  s->out_ = out;
  s->attributes_ = info.wAttributes;
  DWORD processes[2];
  // The count includes this process and is the full number even when the array is too small, so
  // two slots are enough to tell.
  s->shared_ = GetConsoleProcessList(processes, 2) > 1;
  std::vector<wchar_t> saved(kLongestTitle, L'\0');
  const DWORD length = GetConsoleTitleW(saved.data(), kLongestTitle);
  s->saved_title_.assign(saved.data(), std::min<DWORD>(length, kLongestTitle));

  s->buffer_ =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (s->buffer_ == INVALID_HANDLE_VALUE) {
    s->buffer_ = nullptr;
    why_not = failed_call("making a screen buffer");
    return nullptr;
  }
  SetConsoleTextAttribute(s->buffer_, s->attributes_);
  fit_to_screen(s->buffer_);
  if (!SetConsoleActiveScreenBuffer(s->buffer_)) {
    why_not = failed_call("showing the game's screen buffer");
    // With given_back_ still true the destructor does nothing, so the buffer has to be closed
    // here.
    CloseHandle(s->buffer_);
    s->buffer_ = nullptr;
    return nullptr;
  }
  s->given_back_ = false;
  // Keys as records, Ctrl+C among them, nothing echoed or edited by the console; the
  // player's choice of selecting with the mouse stays.
  SetConsoleMode(in, ENABLE_EXTENDED_FLAGS | (s->saved_input_mode_ & ENABLE_QUICK_EDIT_MODE));
  s->set_title(title);
  return s;
}

void ConsoleSession::set_title(const std::wstring& title) const { SetConsoleTitleW(title.c_str()); }

void ConsoleSession::drop_input() const { FlushConsoleInputBuffer(in_); }

void ConsoleSession::give_back() {
  if (given_back_) return;
  given_back_ = true;
  SetConsoleMode(in_, saved_input_mode_);
  SetConsoleActiveScreenBuffer(out_);
  SetConsoleTitleW(saved_title_.c_str());
  // buffer_ keeps the closed handle's value, so buffer() must not be drawn on after this.
  CloseHandle(buffer_);
}

}  // namespace console::windows
