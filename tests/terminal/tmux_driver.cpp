/*
 * Drives tmux by running its client once per request: a request becomes an argument list, run()
 * puts the pane's own server socket in front, and run_program() spawns the client, collects its
 * output and throws if it fails. Reading the screen is therefore a matter of parsing text that
 * tmux prints. Waiting is polling: eventually() repeats a check until it holds or the deadline
 * passes, and the waits for screens, files and ending processes are built on it. The destructor
 * empties the pane's process tree, found through /proc, before it stops the server.
 */
#include "tmux_driver.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "console/utf8.hpp"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace tmux_driver {
namespace {

#ifndef TMUX_EXE
// A bare name, which posix_spawnp() looks up in PATH; the build may define a full path instead.
#define TMUX_EXE "tmux"
#endif

// The tmux client, and the server it starts, get a UTF-8 locale whatever the caller's
// environment, and no trace of an enclosing tmux.
std::vector<std::string> environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view var(*e);
    // A caller's LC_ALL is dropped so that the one added below is the sole entry. LANG and the
    // other LC_ variables may stay, since LC_ALL outranks them.
    if (var.starts_with("LC_ALL=") || var.starts_with("TMUX=") || var.starts_with("TMUX_PANE=")) {
      continue;
    }
    env.emplace_back(var);
  }
  env.emplace_back("LC_ALL=C.UTF-8");
  return env;
}

// Runs a program to its end and returns its standard output; throws if it fails.
// Its error output goes to the test's, unless `quiet`.
std::string run_program(const std::vector<std::string>& argv, bool quiet = false) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries these out in the order they were added: the pipe must become standard output
  // before its original descriptors are closed.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The pointer arrays below borrow the characters of argv and env, so both must live until the
  // spawn has returned.
  std::vector<std::string> env = environment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its write end, or the read loop would never see the end of the
  // output.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  }
  std::string output;
  char buf[4096];
  // The pipe is drained before the wait: a child with more output than the pipe holds would block
  // in write() and never exit.
  for (;;) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string line;
    for (const std::string& a : argv) line += a + " ";
    throw std::runtime_error("failed: " + line);
  }
  return output;
}

// A line end at the end of the text adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The children of `pid` that have not ended (zombies left out).
std::vector<pid_t> live_children(pid_t pid) {
  std::vector<pid_t> out;
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (pid_t child; in >> child;) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The state letter follows the command name, which stands in parentheses and may hold blanks
    // or parentheses itself, so the last ")" is the one to look for. In "12 (a) b) S 1" it is the
    // one after b, and two characters on stands S.
    const std::size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z') {
      out.push_back(child);
    }
  }
  return out;
}

// The processes below `pid` that have no live children of their own.
std::vector<pid_t> leaves_below(pid_t pid) {
  // With a shell that runs sh that runs a game, the result is the game alone. A process whose
  // children are all zombies counts as a leaf, and an empty result means that `pid` has no live
  // children.
  std::vector<pid_t> leaves;
  for (pid_t child : live_children(pid)) {
    const std::vector<pid_t> below = leaves_below(child);
    if (below.empty()) {
      leaves.push_back(child);
    } else {
      leaves.insert(leaves.end(), below.begin(), below.end());
    }
  }
  return leaves;
}

std::string unique_socket_name() {
  // The pid keeps test processes that run side by side apart, the counter the panes within one
  // process.
  static std::atomic<int> counter{0};
  return "gamberi-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

void PrintTo(const Snapshot& s, std::ostream* os) {
  *os << "\ncursor x=" << s.cursor_x << " y=" << s.cursor_y << ", title \"" << s.title << "\"\n";
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    *os << (i + 1 < 10 ? " " : "") << i + 1 << "|" << s.rows[i] << "|\n";
  }
}

Pane::Pane(const std::string& shell_command, int cols, int rows,
           const std::filesystem::path& directory)
    : socket_(unique_socket_name()), rows_(rows) {
  // A ";" that is an argument by itself separates tmux commands, so one client call does it all.
  // The options are set before new-session, so the pane starts with them.
  std::vector<std::string> args = {"start-server",
                                   ";",
                                   "set",
                                   "-g",
                                   "default-terminal",
                                   "tmux-256color",
                                   ";",
                                   "set",
                                   "-g",
                                   "remain-on-exit",
                                   "on",
                                   ";",
                                   "set",
                                   "-g",
                                   "status",
                                   "off",
                                   ";",
                                   "new-session",
                                   "-d",
                                   "-s",
                                   "game",
                                   "-x",
                                   std::to_string(cols),
                                   "-y",
                                   std::to_string(rows)};
  // Options have to come before the shell command, which is the last argument.
  if (!directory.empty()) {
    args.push_back("-c");
    args.push_back(directory.string());
  }
  // The shell that tmux starts leads the pane's session. It traps SIGHUP (what it runs
  // gets SIGHUP as usual) and so outlives the pane until the command has ended: see
  // end_processes().
  args.push_back("trap : HUP\n" + shell_command + "\necho $? > " +
                 tmux_driver::shell_command({(status_dir_.path() / "status").string()}));
  run(args);
}

Pane::~Pane() {
  end_processes();
  try {
    run({"kill-server"}, true);
  } catch (...) {
    // The server is gone already: the pane was killed and it had nothing left.
  }
}

void Pane::end_processes() {
  pid_t shell = -1;
  try {
    // With remain-on-exit a pane outlives its command; a dead one has no shell left to look below.
    if (format("#{pane_dead}") == "1") return;
    shell = static_cast<pid_t>(std::stol(format("#{pane_pid}")));
  } catch (...) {
    return;  // the pane has been killed: there is nothing left to do here
  }
  // The tree is read afresh at each poll, since a parent becomes a leaf once its children have
  // ended and then gets SIGHUP in its turn. The global ::kill is meant here, as Pane has a kill()
  // of its own.
  const bool ended = eventually([&] {
    const std::vector<pid_t> leaves = leaves_below(shell);
    for (pid_t leaf : leaves) ::kill(leaf, SIGHUP);
    return leaves.empty();
  });
  if (!ended) {
    for (pid_t leaf : leaves_below(shell)) ::kill(leaf, SIGKILL);
  }
}

std::string Pane::run(std::vector<std::string> args, bool quiet) {
  // The socket name gives the pane a server apart from the user's, and /dev/null as configuration
  // keeps the user's settings out of the tests.
  args.insert(args.begin(), {TMUX_EXE, "-L", socket_, "-f", "/dev/null"});
  return run_program(args, quiet);
}

void Pane::keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "game"};
  args.insert(args.end(), keys.begin(), keys.end());
  run(args);
}

void Pane::bytes(const std::string& raw) {
  std::vector<std::string> args = {"send-keys", "-t", "game", "-H"};
  // The bytes must be unsigned: a negative char would be widened to an int and print as ffffffc3,
  // of which the buffer keeps just "ff". ESC [ A goes out as 1b 5b 41.
  for (unsigned char c : raw) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", c);
    args.emplace_back(hex);
  }
  run(args);
}

void Pane::resize(int cols, int rows) {
  // rows() cuts or fills its result to this height, so it has to follow the window.
  rows_ = rows;
  run({"resize-window", "-t", "game", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

void Pane::paste(const std::string& file) {
  // The buffer's name ties the two calls together; -d deletes it after the paste, and -r keeps
  // line feeds from being turned into carriage returns.
  run({"load-buffer", "-b", "paste", file});
  run({"paste-buffer", "-d", "-r", "-b", "paste", "-t", "game"});
}

void Pane::kill() { run({"kill-pane", "-t", "game"}); }

std::string Pane::format(const std::string& f) {
  std::string out = run({"display-message", "-p", "-t", "game", f});
  // The line end that display-message adds is taken off, so that callers can compare the value as
  // it is, as with "1" for a dead pane.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::vector<std::string> Pane::rows() {
  std::vector<std::string> rows = split_lines(run({"capture-pane", "-p", "-t", "game"}));
  // The count is fixed at the pane's height, so snapshots compare row by row whatever number of
  // lines tmux printed.
  rows.resize(static_cast<std::size_t>(rows_));
  for (std::string& r : rows) r = trim_right(r);
  return rows;
}

std::vector<std::string> Pane::rows_with_attributes() {
  return split_lines(run({"capture-pane", "-p", "-e", "-t", "game"}));
}

Snapshot Pane::snapshot() {
  Snapshot s;
  s.rows = rows();
  // The title goes last: it may hold blanks.
  std::istringstream in(format("#{cursor_x} #{cursor_y} #{pane_title}"));
  in >> s.cursor_x >> s.cursor_y;
  // Drops the one blank after cursor_y, so that blanks at the start of the title itself survive.
  in.get();
  std::getline(in, s.title);
  return s;
}

Snapshot Pane::wait_for(const Snapshot& expected) {
  return wait_until([&](const Snapshot& s) { return s == expected; });
}

Snapshot Pane::wait_until(const std::function<bool(const Snapshot&)>& done) {
  Snapshot last;
  // The result is left aside: after a timeout the caller gets the last snapshot and can show how
  // it differs from what was expected.
  eventually([&] {
    last = snapshot();
    return done(last);
  });
  return last;
}

std::optional<int> Pane::wait_for_exit() {
  std::string status;
  // The shell writes the file in one go, line end last.
  if (!eventually([&] {
        status = status_dir_.read("status");
        return !status.empty() && status.back() == '\n';
      })) {
    return std::nullopt;
  }
  // The number is the shell's $?, so a command killed by a signal gives 128 plus the signal's
  // number, 143 for SIGTERM. The conversion stops at the line end.
  return std::stoi(status);
}

std::string shell_command(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& a : argv) {
    if (!line.empty()) line += ' ';
    line += '\'';
    // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
    // added and the word reopened: it's becomes 'it'\''s'. An empty word still comes out as ''.
    for (char c : a) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += '\'';
  }
  return line;
}

std::u32string cells(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask strips the length marker from the lead byte: 0x1F, 0x0F or 0x07 for two, three or
    // four bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9. The input is not validated; a sequence
    // cut off by the end of the string yields what its bytes give so far.
    char32_t c = len == 1 ? lead : lead & (0x7F >> len);
    for (int k = 1; k < len && i + k < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out += c;
    i += static_cast<std::size_t>(len);
  }
  return out;
}

std::string utf8(const std::u32string& cells) {
  std::string out;
  for (char32_t c : cells) console::utf8::append(out, c);
  return out;
}

int column_of(const std::string& row, const std::string& needle) {
  const std::u32string r = cells(row);
  // Both strings are decoded first, so a character of several bytes counts once: in "é: x" the x
  // is at byte offset 4 but in column 4, from cell index 3.
  const std::size_t at = r.find(cells(needle));
  return at == std::u32string::npos ? 0 : static_cast<int>(at) + 1;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds wait,
                std::chrono::milliseconds poll) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // The check comes before the deadline, so `done` runs at least once even with no wait at all.
    // A call that is under way is not cut short.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll);
  }
}

pid_t pid_in(const TempDir& dir, const std::string& name) {
  std::string text;
  if (!eventually([&] {
        text = dir.read(name);
        // The file may exist before its contents do; the line end shows that the number is
        // complete.
        return !text.empty() && text.back() == '\n';
      })) {
    return -1;
  }
  return static_cast<pid_t>(std::stol(text));
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "gamberi-tmux-XXXXXX").string();
  // mkdtemp() writes the name it chose over the X's, so it needs a string it can modify.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all() reports failures there rather than throwing a filesystem error
  // out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::read(const std::string& name) const {
  // A file that cannot be opened reads as empty, which the polling callers take as not written
  // yet.
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tmux_driver
