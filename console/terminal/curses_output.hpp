#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace console::terminal {

// What curses writes, caught in memory instead of going to the terminal: curses would
// write to the terminal itself and wait in write() for as long as the terminal takes no
// output, past every signal, or spin on a terminal that another program left
// non-blocking. The back end takes what curses wrote after each call that draws and
// sends it itself (terminal_writer.hpp). The buffer never fills, so curses never waits.
class CursesOutput {
 public:
  CursesOutput();
  bool ok() const { return file_ != nullptr; }
  // The stream to hand curses.
  std::FILE* file() const { return file_.get(); }
  // Everything curses has written since the last call.
  std::string take();

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace console::terminal
