#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace console::windows {

// The Windows console taken over for the game and given back. The game draws on a
// screen buffer of its own, 80x25, made the console's active one, with the window as
// large as the buffer where the screen allows; the console's own buffer, with its
// size, window, text and cursor, is left as it was and made active again at the end,
// with the input modes and the title that were found. A console that the game shares
// with the program it was started from (cmd, PowerShell, a terminal) thus gets back
// what it had; one made for the game alone goes with it.
class ConsoleSession {
 public:
  // The console of `in` and `out` (its active buffer), or null with the reason.
  static std::unique_ptr<ConsoleSession> open(HANDLE in, HANDLE out, const std::wstring& title,
                                              std::string& why_not);
  ~ConsoleSession() { give_back(); }
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  HANDLE input() const { return in_; }
  // The game's own screen buffer.
  HANDLE buffer() const { return buffer_; }
  // The cells' colours: those the console had.
  WORD attributes() const { return attributes_; }
  // Whether another program was on the console when the game took it: the shell it
  // was started from. Otherwise the console was made for the game.
  bool shared() const { return shared_; }

  void set_title(const std::wstring& title) const;
  // Every input record waiting is dropped.
  void drop_input() const;
  // Gives everything back; again, it does nothing.
  void give_back();

 private:
  ConsoleSession() = default;

  HANDLE in_ = nullptr;
  HANDLE out_ = nullptr;
  HANDLE buffer_ = nullptr;
  DWORD saved_input_mode_ = 0;
  std::wstring saved_title_;
  WORD attributes_ = 0;
  bool shared_ = false;
  bool given_back_ = true;  // until the console has been taken
};

}  // namespace console::windows
