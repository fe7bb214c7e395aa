#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Runs a program on a pseudo-terminal of the test's own and reads back every byte the
// program writes to it: what a terminal would be sent, before any terminal has
// interpreted it. The test plays the terminal: it types by writing to the master side,
// sets the window size there, and hangs up by closing it.
namespace pty_driver {

// How a program ended, as its parent sees it.
struct Ended {
  int status = 0;      // as waitpid reports it
  long cpu_ticks = 0;  // user and system time, in clock ticks (sysconf(_SC_CLK_TCK))
};

// The terminal a program is started on.
struct PtyOptions {
  int cols = 80;
  int rows = 25;
  // The program leads a session of its own with the terminal as its controlling
  // terminal, as a shell started by a terminal emulator does: a change of size sends it
  // SIGWINCH and a hang-up sends it SIGHUP. Without it the terminal is only its
  // standard input, output and error: the program learns that the terminal has gone
  // only from reading it.
  bool controlling_terminal = true;
  std::string term = "xterm-256color";
  // NAME=value, besides TERM and LANG.
  std::vector<std::string> environment = {};
  // The terminal's descriptor left non-blocking, as another program may leave it.
  bool nonblocking = false;
  // The most descriptors the program may have open (RLIMIT_NOFILE, as `ulimit -n` sets
  // it); 0: the test's own limit.
  int descriptors = 0;
};

class PtyProgram {
 public:
  // Starts `path` on a new terminal as `options` say, with LANG=C.UTF-8 (no LC_*
  // variables, no LINES or COLUMNS, no TERMINFO), every signal at its default action,
  // no core dumps, and no descriptor open but the terminal as 0, 1 and 2.
  PtyProgram(const std::string& path, const PtyOptions& options);
  PtyProgram(const std::string& path, int cols, int rows, bool controlling_terminal = true)
      : PtyProgram(path, PtyOptions{cols, rows, controlling_terminal}) {}
  // Ends the program if it still runs (SIGKILL to its pid) and waits for it.
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t pid() const { return pid_; }
  // Every byte the program has written to the terminal so far.
  const std::string& output() const { return output_; }

  // Reads what the program writes until `done` holds for all it wrote, the program has
  // closed the terminal, or a generous deadline passes; says whether `done` held.
  bool read_until(const std::function<bool(const std::string&)>& done);
  // Whether `needle` turns up in what the program writes from byte `from` on.
  bool read_until_contains(std::string_view needle, std::size_t from = 0);
  // Types `bytes`, in pieces as the terminal takes them, reading the program's output
  // meanwhile so that neither side waits for the other.
  void type(std::string_view bytes);
  // Types what the terminal takes of `bytes` at once, reading nothing.
  void type_unread(std::string_view bytes);
  // Stops the terminal's output (tcflow TCOOFF, as Ctrl+S does with flow control on),
  // or starts it again.
  void stop_output(bool stopped);
  // The terminal's modes as they are now.
  termios modes() const;
  // Gives the terminal a new size, as a terminal emulator does when its window is
  // resized.
  void resize(int cols, int rows);
  // Closes the terminal's master side: the terminal goes away.
  void hang_up();
  // Reads the program's output until the program has dealt with what the last type()
  // or resize() sent it and waits for input again; false if it has ended, or is still
  // busy at the deadline. The program is woken as the terminal takes the keys or the
  // size, so it waits again only once it has acted on them.
  bool settle();
  // Waits for the program to end, reading its output meanwhile; nullopt if it still
  // runs at the deadline.
  std::optional<Ended> wait();

 private:
  // Reads what is there within `timeout_ms`; false once the terminal gives nothing more.
  bool read_some(int timeout_ms);

  std::string slave_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  // How often the program had gone to sleep before the last type() or resize().
  long sleeps_before_ = 0;
  std::string output_;
};

}  // namespace pty_driver
