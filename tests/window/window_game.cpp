/*
 * Runs the game as a child process and gives tests the means to drive its window and check what it
 * shows. The constructor forks and execs with both outputs sent to files in a temporary folder, so
 * they can be read while the game runs and after it ends. `status_` stays empty until
 * `wait_for_exit` reaps the child, and the destructor relies on that to know whether there is
 * still a process to kill. The scan of /proc serves both the check for leftovers in the game's
 * session and the search for a game running under a terminal emulator.
 */
#include "window_game.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "../run_command.hpp"
#include "process_facts.hpp"

namespace window_test {

WindowGame::WindowGame(const XServer& server, const Start& start) {
  std::vector<std::string> argv = start.wrapper;
  argv.push_back(GAMBERI_EXE);
  argv.insert(argv.end(), start.args.begin(), start.args.end());
  std::vector<std::string> env = testing_console::environment_without_display();
  if (!start.no_display) env.push_back("DISPLAY=" + server.display());
  // Added after DISPLAY, so a start with `no_display` set can still name a display of its own
  // here.
  env.insert(env.end(), start.env.begin(), start.env.end());

  int in[2] = {-1, -1};
  if (start.piped_input && pipe(in) != 0) throw std::runtime_error("pipe");
  const std::string out_path = (dir_.path() / "out").string();
  const std::string err_path = (dir_.path() / "err").string();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // A test that dies on the way (an X error ends a test client's process) takes its
    // game with it, rather than leave it waiting for good.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The new session's id equals the child's pid, which is what `left_in_session` compares
    // against.
    if (start.own_session) setsid();
    if (start.piped_input) {
      dup2(in[0], 0);
      close(in[0]);
      // While the child held this write end, its own standard input would never come to an end.
      close(in[1]);
    } else {
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
    }
    dup2(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<char*> vars;
    for (std::string& v : env) vars.push_back(v.data());
    vars.push_back(nullptr);
    execvpe(args[0], args.data(), vars.data());
    // Reached only when exec fails; `_exit` skips the exit handlers and stream buffers copied from
    // the test process.
    _exit(127);
  }
  if (start.piped_input) {
    close(in[0]);
    const std::string& text = *start.piped_input;
    // One write may take only part of the text, so each round resumes at the first byte not yet
    // written.
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = write(in[1], text.data() + at, text.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    close(in[1]);
  }
}

WindowGame::~WindowGame() {
  // Until it is reaped, the pid still belongs to the child, even a dead one; afterwards the system
  // may give the number to another process.
  if (!status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> WindowGame::wait_for_exit(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!status_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    // Checked after `waitpid`, so a wait of zero still polls once, which `running` depends on.
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

bool WindowGame::running() { return !wait_for_exit(std::chrono::milliseconds(0)); }

std::string WindowGame::out() const { return dir_.read("out"); }
std::string WindowGame::err() const { return dir_.read("err"); }

long WindowGame::cpu_ticks() const {
  const auto s = process_facts::stat(pid_);
  return s ? s->cpu_ticks : -1;
}

std::vector<pid_t> WindowGame::left_in_session() const {
  std::vector<pid_t> left;
  for (const ListedProcess& p : listed_processes()) {
    if (p.session == pid_ && p.state != 'Z') left.push_back(p.pid);
  }
  return left;
}

std::vector<ListedProcess> listed_processes() {
  std::vector<ListedProcess> listed;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The command's name in parentheses may hold anything: the fields follow the last ')'.
    const std::size_t close = line.rfind(')');
    // A process that ended since the folder was listed leaves the line empty, and is skipped here.
    if (close == std::string::npos) continue;
    // Skips the parenthesis and the space after it: "42 (a) b) S 1 42 42" leaves "S 1 42 42", read
    // as state S, parent 1, group 42, session 42.
    std::istringstream fields(line.substr(close + 2));
    ListedProcess p;
    pid_t group = 0;
    fields >> p.state >> p.parent >> group >> p.session;
    p.pid = static_cast<pid_t>(std::stol(name));
    listed.push_back(p);
  }
  return listed;
}

WindowId open_window(XClient& x, const WindowGame& game, std::chrono::milliseconds wait) {
  const auto w = x.wait_for_window(game.pid(), wait);
  if (!w) throw std::runtime_error("no window: " + game.err());
  return *w;
}

void type_input(XClient& x, const std::string& input) {
  std::size_t at = 0;
  while (at < input.size()) {
    const std::size_t end = input.find('\n', at);
    // "0 0\n6" types "0 0", presses Return, then types "6" with no Return; an empty line presses
    // Return alone.
    if (end != at) x.type(input.substr(at, end == std::string::npos ? end : end - at));
    if (end == std::string::npos) break;
    x.key("Return");
    at = end + 1;
  }
}

void expect_cells(XClient& x, WindowId w, const CellReader& cells,
                  const std::vector<std::string>& expected, int rows, int cols,
                  std::optional<Cell> cursor) {
  std::string differences;
  const bool same = eventually([&] {
    // Overwritten at each poll, so a failure reports the last image compared.
    differences = cells.differences(x.image(w), expected, rows, cols, cursor);
    return differences.empty();
  });
  EXPECT_TRUE(same) << differences;
  if (!same || !cursor) return;
  // The cursor blinks: its cell shows the underline at times and not at others.
  const auto row = expected.size() > static_cast<std::size_t>(cursor->row) ? expected[cursor->row]
                                                                           : std::string();
  const std::u32string chars = tmux_driver::cells(row);
  // A cursor past the end of the row's text stands on a blank: for row "1" and column 1, a space
  // is compared.
  const std::string under = cursor->col < static_cast<int>(chars.size())
                                ? tmux_driver::utf8(chars.substr(cursor->col, 1))
                                : " ";
  bool lit = false;
  bool dark = false;
  std::optional<int> seen;
  eventually(
      [&] {
        seen = cells.underline_rows(x.image(w), *cursor, under);
        // With a cell 20 pixels high, 2 to 5 underlined rows count as lit; both phases must be
        // seen, in either order.
        if (seen && *seen >= 2 && *seen <= cells.cell_height() / 4) lit = true;
        if (seen && *seen == 0) dark = true;
        return lit && dark;
      },
      std::chrono::seconds(3));
  EXPECT_TRUE(lit) << "no underline cursor at row " << cursor->row + 1 << ", column "
                   << cursor->col + 1;
  EXPECT_TRUE(dark) << "the cursor at row " << cursor->row + 1 << ", column " << cursor->col + 1
                    << " does not blink";
}

bool on_a_terminal_under(pid_t parent, const std::string& executable) {
  namespace fs = std::filesystem;
  for (const ListedProcess& p : listed_processes()) {
    if (p.parent != parent) continue;
    const fs::path proc = "/proc/" + std::to_string(p.pid);
    std::error_code ec;
    // With an error code, a link that cannot be read gives an empty path instead of throwing, and
    // so fails the comparison below.
    const fs::path exe = fs::read_symlink(proc / "exe", ec);
    const fs::path input = fs::read_symlink(proc / "fd" / "0", ec);
    if (exe == executable && input.string().starts_with("/dev/pts/")) return true;
  }
  return false;
}

}  // namespace window_test
