// A fault while the window opens on Wayland: taken for the display's only where the
// compositor is gone, and otherwise given, as it came, to the action it had before.
// Each case runs in a child of the test's that makes a fault of its own, beside a
// compositor socket of the test's own that behaves as one case of a compositor does.

#include "console/window/wayland_start_guard.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "console/window/exit_deadlines.hpp"
#include "serving_thread.hpp"
#include "tmux_driver.hpp"

namespace {

using console::window::ExitDeadlines;
using console::window::WaylandStartGuard;
using namespace std::chrono_literals;

// What is at the compositor's socket when the fault comes.
enum class Compositor {
  none,     // no socket: the compositor has gone and its socket with it
  refuses,  // a socket no process listens on: a compositor killed
  dying,    // takes the connection, then closes its socket: a compositor as it dies
  answers,  // answers the round trip: a compositor that works
  silent,   // takes the connection and says nothing: nothing to tell by
};

// A compositor socket in `dir` that behaves as `kind` says, for as long as this lives.
class TestCompositor {
 public:
  TestCompositor(const std::filesystem::path& dir, Compositor kind)
      : path_((dir / "wayland-test").string()) {
    if (kind == Compositor::none) return;
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot bind " + path_);
    }
    if (kind == Compositor::refuses) return;
    listen(listener_, 8);
    if (kind == Compositor::silent) return;
    // Only system calls in the thread: the test forks while it runs.
    server_.emplace(
        [this, kind](const std::atomic<bool>& stop, std::atomic<bool>& ready) {
          ready = true;
          pollfd pending{listener_, POLLIN, 0};
          while (!stop && poll(&pending, 1, 50) <= 0) {
          }
          if (stop) return;
          if (kind == Compositor::dying) {
            close(std::exchange(listener_, -1));
            return;
          }
          const int client = accept(listener_, nullptr, nullptr);
          char request[12];
          if (read(client, request, sizeof request) == sizeof request) {
            // wl_callback (object 2) done, with a serial.
            const uint32_t done[3] = {2, 12u << 16, 1};
            [[maybe_unused]] const ssize_t n = write(client, done, sizeof done);
          }
          pollfd hung_up{client, POLLIN, 0};
          while (!stop && poll(&hung_up, 1, 50) <= 0) {
          }
          close(client);
        },
        "serve the compositor socket");
  }
  ~TestCompositor() {
    server_.reset();
    if (listener_ >= 0) close(listener_);
  }
  TestCompositor(const TestCompositor&) = delete;
  TestCompositor& operator=(const TestCompositor&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int listener_ = -1;
  std::optional<window_test::ServingThread> server_;
};

enum class Fault { segv, bus, sent_segv };

// Where the fault comes from the child: a null pointer written, a mapped file read past
// its end, or SIGSEGV sent by the process to itself.
void make_fault(Fault fault, const std::string& dir) {
  switch (fault) {
    case Fault::segv: {
      volatile int* volatile nothing = nullptr;
      *nothing = 1;
      break;
    }
    case Fault::bus: {
      const int fd = open((dir + "/empty").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
      auto* page = static_cast<volatile char*>(
          mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
      if (page == MAP_FAILED) _exit(3);
      page[0] = 1;
      break;
    }
    case Fault::sent_segv:
      kill(getpid(), SIGSEGV);
      break;
  }
}

// The action the child had before the guard: one that ends it with 7, so that the
// fault is seen to reach it, or the system's own.
void ends_with_seven(int) { _exit(7); }

struct Ending {
  std::optional<int> status;  // exited with
  std::optional<int> signal;  // killed by
  std::string err;
};

struct ChildRun {
  Compositor compositor = Compositor::none;
  Fault fault = Fault::segv;
  bool earlier_handler = true;  // else the system's own action
  bool opened = false;          // the window open before the fault
  bool guard_gone = false;      // the guard gone before the fault
};

Ending run_child(const ChildRun& run) {
  tmux_driver::TempDir dir;
  TestCompositor compositor(dir.path(), run.compositor);
  int err[2];
  if (pipe(err) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], STDERR_FILENO);
    // Nothing of the test's, the compositor's socket above all, stays open in the child.
    close_range(3, ~0u, 0);
    struct sigaction earlier {};
    earlier.sa_handler = run.earlier_handler ? ends_with_seven : SIG_DFL;
    sigemptyset(&earlier.sa_mask);
    sigaction(SIGSEGV, &earlier, nullptr);
    sigaction(SIGBUS, &earlier, nullptr);
    {
      WaylandStartGuard guard("wayland-test", compositor.path());
      if (run.opened) ExitDeadlines::opened();
      if (!run.guard_gone) make_fault(run.fault, dir.path().string());
    }
    make_fault(run.fault, dir.path().string());
    _exit(4);  // no fault came
  }
  close(err[1]);
  Ending ending;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ending.err = "(still running after 5 s) ";
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  char buffer[512];
  ssize_t n = 0;
  while ((n = read(err[0], buffer, sizeof buffer)) > 0) ending.err.append(buffer, n);
  close(err[0]);
  return ending;
}

const char kLine[] = "gamberi: the display wayland-test went away while the window was opening\n";

TEST(WaylandStartGuard, FaultsWhileTheCompositorIsGoneEndTheGame) {
  const struct {
    const char* name;
    Compositor compositor;
    Fault fault;
  } cases[] = {
      {"no socket", Compositor::none, Fault::segv},
      {"no one listens", Compositor::refuses, Fault::segv},
      {"the socket closes as the compositor dies", Compositor::dying, Fault::segv},
      {"a bus error", Compositor::refuses, Fault::bus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ending ending = run_child({.compositor = c.compositor, .fault = c.fault});
    EXPECT_EQ(ending.status, 255) << ending.err;
    EXPECT_EQ(ending.err, kLine);
  }
}

TEST(WaylandStartGuard, OtherFaultsGoOnToTheEarlierAction) {
  const struct {
    const char* name;
    ChildRun run;
    std::optional<int> status;
    std::optional<int> signal;
  } cases[] = {
      {"the compositor answers", {.compositor = Compositor::answers}, 7, {}},
      {"the compositor says nothing", {.compositor = Compositor::silent}, 7, {}},
      {"a bus error, the compositor answers",
       {.compositor = Compositor::answers, .fault = Fault::bus},
       7,
       {}},
      {"the system's own action",
       {.compositor = Compositor::answers, .earlier_handler = false},
       {},
       SIGSEGV},
      {"SIGSEGV sent, the compositor gone",
       {.compositor = Compositor::refuses, .fault = Fault::sent_segv},
       7,
       {}},
      {"SIGSEGV sent to the system's own action, the compositor gone",
       {.compositor = Compositor::refuses, .fault = Fault::sent_segv, .earlier_handler = false},
       {},
       SIGSEGV},
      {"after the window opened, the compositor gone",
       {.compositor = Compositor::refuses, .opened = true},
       7,
       {}},
      {"after the guard went, the compositor gone",
       {.compositor = Compositor::refuses, .guard_gone = true},
       7,
       {}},
      {"after the guard went, to the system's own action",
       {.compositor = Compositor::refuses, .earlier_handler = false, .guard_gone = true},
       {},
       SIGSEGV},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ending ending = run_child(c.run);
    EXPECT_EQ(ending.status, c.status) << ending.err;
    EXPECT_EQ(ending.signal, c.signal) << ending.err;
    EXPECT_EQ(ending.err, "");
  }
}

}  // namespace
