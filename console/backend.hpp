#pragma once

#include <memory>
#include <string>

#include "line_source.hpp"
#include "output.hpp"
#include "session_ended.hpp"

namespace console {

// One way of putting the console in front of the player: a window, a full-screen
// terminal, or plain streams. The program picks one at start and hands the game its
// output and input.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual Output& output() = 0;
  virtual LineSource& input() = 0;
  // Called once, when the game is over, however it ended. Does what the console does
  // afterwards (the inactive state) and returns the exit status.
  virtual int finish(Ending how) = 0;
};

// A back end that opened, or why none did: one line that names the cause, for the
// player who expected it.
struct Opened {
  std::unique_ptr<Backend> backend;
  std::string why_not;

  static Opened failed(std::string why) { return {nullptr, std::move(why)}; }
};

}  // namespace console
