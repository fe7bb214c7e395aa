#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Plays a program in a real terminal: a tmux pane on a tmux server of the test's own,
// typed into with send-keys and read back with capture-pane and display.
namespace tmux_driver {

// What the player sees: the pane's rows (UTF-8, blanks at the end of a row dropped,
// since a terminal shows no difference), where the cursor stands, 0-based, and the
// title.
struct Snapshot {
  std::vector<std::string> rows;
  int cursor_x = 0;
  int cursor_y = 0;
  std::string title;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};
void PrintTo(const Snapshot& s, std::ostream* os);

// A directory of its own under the system's temporary directory, removed with it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

class Pane {
 public:
  // Starts `shell_command` (run by sh) in a detached pane of cols x rows, with
  // TERM=tmux-256color and a UTF-8 locale, in `directory` if one is given. The pane
  // stays after its program has ended, so that the screen can still be read.
  Pane(const std::string& shell_command, int cols = 80, int rows = 25,
       const std::filesystem::path& directory = {});
  ~Pane();
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  // send-keys: each argument a tmux key name ("Enter", "C-c", "BSpace", "Left"), or
  // text that names no key, typed as it stands.
  void keys(const std::vector<std::string>& keys);
  // Raw bytes, as a terminal would send them for a key tmux has no name for.
  void bytes(const std::string& raw);
  void resize(int cols, int rows);
  // Pastes the contents of `file` as a terminal pastes text (load-buffer, paste-buffer),
  // line ends and all, with no bracketed paste.
  void paste(const std::string& file);
  void kill();

  Snapshot snapshot();
  std::vector<std::string> rows();
  // The rows with the escape sequences that give their cells' attributes (reverse
  // video: ESC [ 7 m), as capture-pane -e writes them.
  std::vector<std::string> rows_with_attributes();
  // A tmux format string, expanded for the pane (`display -p`).
  std::string format(const std::string& f);

  // Polls until the pane shows `expected`, or a deadline passes; returns what it saw
  // last, which equals `expected` unless the deadline passed.
  Snapshot wait_for(const Snapshot& expected);
  // Polls until `done` holds for what the pane shows, or the deadline passes.
  Snapshot wait_until(const std::function<bool(const Snapshot&)>& done);
  // The command's exit status once it has ended; nullopt if it is still running at
  // the deadline.
  std::optional<int> wait_for_exit();

 private:
  std::string run(std::vector<std::string> args, bool quiet = false);
  // Ends what runs in the pane before the pane goes, while the pane's shell still
  // leads its session: SIGHUP, as a closing terminal sends, to the processes at the
  // bottom of the shell's tree (shells that wait for them then finish by themselves),
  // until none is left; SIGKILL to those still there at the deadline. Were the shell to
  // go first, as it would when tmux closes a pane if it did not trap SIGHUP, the kernel
  // would send the process group it leaves orphaned SIGHUP and SIGCONT, and a SIGCONT
  // cancels the stop that a sanitizer's leak check waits for at exit, which then spins
  // for ever.
  void end_processes();

  std::string socket_;
  int rows_;
  // tmux 3.3 can miss the SIGCHLD of a pane's process and then never learns its exit
  // status, so the shell that runs the command writes it here.
  TempDir status_dir_;
};

// The command line that runs `argv` in sh, each word quoted.
std::string shell_command(const std::vector<std::string>& argv);

// The cells of a row, one character each (the game's characters are all one cell wide).
std::u32string cells(const std::string& utf8);
std::string utf8(const std::u32string& cells);
// The 1-based column where `needle` starts in `row`, counted in cells; 0 if absent.
int column_of(const std::string& row, const std::string& needle);

// Polls `done` every `poll` until it holds or `wait` has passed; says whether it held.
// The wait is generous: a loaded machine running many tests at once must not fail
// them. Nothing is measured against it; it only keeps a broken test from hanging.
bool eventually(const std::function<bool()>& done,
                std::chrono::milliseconds wait = std::chrono::seconds(20),
                std::chrono::milliseconds poll = std::chrono::milliseconds(10));

// The pid a command line wrote to the file `name` of `dir`, once a whole line is there;
// -1 if none is by the deadline.
pid_t pid_in(const TempDir& dir, const std::string& name);

}  // namespace tmux_driver
