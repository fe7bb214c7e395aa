#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cell_reader.hpp"
#include "tmux_driver.hpp"
#include "x_client.hpp"
#include "x_server.hpp"

// The real program with its window on an X server of the test's own, and what the test
// needs to play it and to read what it shows.
namespace window_test {

// How a game is started.
struct Start {
  std::vector<std::string> args = {"--window"};
  // Standard input: /dev/null, or a pipe that holds this text and then ends.
  std::optional<std::string> piped_input;
  // A session of its own, without a controlling terminal, as a desktop starts it.
  bool own_session = true;
  // Besides DISPLAY, which is the test server's unless `no_display`.
  std::vector<std::string> env;
  bool no_display = false;
  // A command that runs before the game in the same process ("unshare ..."), as words.
  std::vector<std::string> wrapper;
};

class WindowGame {
 public:
  WindowGame(const XServer& server, const Start& start);
  ~WindowGame();
  WindowGame(const WindowGame&) = delete;
  WindowGame& operator=(const WindowGame&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status once it has ended (-1 for a signal), nullopt if it still runs then.
  std::optional<int> wait_for_exit(std::chrono::milliseconds wait = std::chrono::seconds(10));
  bool running();
  std::string out() const;  // what it wrote to standard output
  std::string err() const;  // and to standard error
  // CPU time used so far, in clock ticks.
  long cpu_ticks() const;
  // The processes still alive in the game's session (it has one of its own), the
  // game's own children among them, once it is gone; the dead that wait to be reaped
  // by init do not count.
  std::vector<pid_t> left_in_session() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  tmux_driver::TempDir dir_;
};

// A process as /proc lists it.
struct ListedProcess {
  pid_t pid = 0;
  char state = '?';
  pid_t parent = 0;
  pid_t session = 0;
};
std::vector<ListedProcess> listed_processes();

// Polls the window until its cells show `expected` (the rows of the view, from its top
// left cell) and, if `cursor` is given, the cursor's underline blinks there; fails the
// test with what it shows otherwise.
void expect_cells(XClient& x, WindowId w, const CellReader& cells,
                  const std::vector<std::string>& expected, int rows = 25, int cols = 80,
                  std::optional<Cell> cursor = std::nullopt);

// The game's window once it is mapped, with the keyboard focus; throws, and so fails
// the test with what the game wrote to standard error, if none comes within `wait`.
WindowId open_window(XClient& x, const WindowGame& game,
                     std::chrono::milliseconds wait = std::chrono::seconds(10));

// Types `input` into the window, a line end as Enter.
void type_input(XClient& x, const std::string& input);

// Whether a child of `parent` runs `executable` with a terminal for its standard input:
// the game that a terminal emulator, which took the place of `parent`, started.
bool on_a_terminal_under(pid_t parent, const std::string& executable);

// Polls until `done` holds, or the deadline passes; at the pace the window's image can
// be read back.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds wait = std::chrono::seconds(10)) {
  return tmux_driver::eventually(done, wait, std::chrono::milliseconds(20));
}

}  // namespace window_test
