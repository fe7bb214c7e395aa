#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>

namespace console::terminal {

// What curses writes, caught in memory instead of going to the terminal: curses would
// write to the terminal itself and wait in write() for as long as the terminal takes no
// output, past every signal, or spin on a terminal that another program left
// non-blocking. The back end takes what curses wrote after each call that draws and
// sends it itself (terminal_writer.hpp). The buffer never fills, so curses never waits.
//
// Taking costs a system call, and curses writes only when it is called to (to start,
// to stop and start again, to fit a new size): whoever calls it says so with
// note_written(), and a take() with nothing noted since the last costs nothing.
class CursesOutput {
 public:
  CursesOutput();
  bool ok() const { return file_ != nullptr; }
  // The stream to hand curses.
  std::FILE* file() const { return file_.get(); }
  // curses has been called in a way that may have written.
  void note_written() { written_ = true; }
  // Everything curses has written since the last call, where note_written() was called
  // in between.
  std::string take();

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  bool written_ = true;
  // How far the file has been taken: curses writes on from there.
  off_t taken_ = 0;
};

}  // namespace console::terminal
