#pragma once

#include <memory>
#include <string>

#include "line_source.hpp"
#include "output.hpp"
#include "session_ended.hpp"

namespace console {

// One way of putting the console in front of the player: a full-screen terminal, or
// plain streams. The program picks one at start and hands the game its output and
// input.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual Output& output() = 0;
  virtual LineSource& input() = 0;
  // Called once, when the game is over, however it ended. Does what the console does
  // afterwards (the terminal's inactive state) and returns the exit status.
  virtual int finish(Ending how) = 0;
};

// Standard input and output as plain streams: texts out as UTF-8, a clear as a form
// feed, no echo. Works on anything: a pipe, a file, a terminal.
std::unique_ptr<Backend> open_stream_backend(int in_fd, int out_fd);

// The 80x25 screen drawn on the terminal behind the two descriptors, with line input,
// echo and the inactive state. Null when the terminal cannot be driven (no TERM, a
// dumb terminal, a terminal description that cannot be loaded). `title` is shown while
// the game runs.
std::unique_ptr<Backend> open_terminal_backend(int in_fd, int out_fd, const std::string& title);

}  // namespace console
