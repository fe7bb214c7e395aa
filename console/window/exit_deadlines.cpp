#include "exit_deadlines.hpp"

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

namespace console::window {
namespace {

using Nanoseconds = long long;

// Set before the timers can fire, and read by the handler, which may run in any thread.
volatile sig_atomic_t g_ready = 0;
volatile sig_atomic_t g_opening = 1;
volatile sig_atomic_t g_status = 255;
const char* volatile g_line = nullptr;
timer_t g_grace{};
timer_t g_answer{};
// When the grace ends, once a signal has started it; 0 before.
std::atomic<Nanoseconds> g_grace_due{0};
// The calls on the display under way (nested ones count as one), when the outermost
// began, and whether the answer timer runs.
std::atomic<int> g_calls{0};
std::atomic<Nanoseconds> g_entered{0};
std::atomic<bool> g_answer_armed{false};
static_assert(std::atomic<Nanoseconds>::is_always_lock_free);

constexpr Nanoseconds kBound = std::chrono::nanoseconds(kDisplayAnswerBound).count();

Nanoseconds now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return Nanoseconds{t.tv_sec} * 1000000000 + t.tv_nsec;
}

void arm(timer_t timer, Nanoseconds in) {
  itimerspec expiry{};
  expiry.it_value.tv_sec = static_cast<time_t>(in / 1000000000);
  expiry.it_value.tv_nsec = static_cast<long>(in % 1000000000);
  if (expiry.it_value.tv_sec == 0 && expiry.it_value.tv_nsec == 0) expiry.it_value.tv_nsec = 1;
  timer_settime(timer, 0, &expiry, nullptr);
}

[[noreturn]] void end() {
  if (const char* line = g_line) {
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line, strlen(line));
  }
  _exit(g_status);
}

// Either timer, whichever came: it ends the process once the grace is over, or once a
// call on the display has lasted for the bound. The answer timer is left running past
// the calls that end in time, which costs a call nothing; when it comes with a call
// under way that began later, it is set again for what that call has left.
void on_alarm(int) {
  const Nanoseconds t = now();
  const Nanoseconds grace_due = g_grace_due;
  if (grace_due != 0 && t >= grace_due) end();
  g_answer_armed = false;
  if (g_calls > 0) {
    const Nanoseconds left = g_entered + kBound - t;
    if (left <= 0) end();
    g_answer_armed = true;
    arm(g_answer, left);
  }
}

bool make_timer(timer_t& timer) {
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  return timer_create(CLOCK_MONOTONIC, &event, &timer) == 0;
}

}  // namespace

ExitDeadlines::ExitDeadlines() {
  if (!make_timer(grace_)) return;
  if (!make_timer(answer_)) {
    timer_delete(grace_);
    return;
  }
  g_grace = grace_;
  g_answer = answer_;
  g_grace_due = 0;
  g_calls = 0;
  g_answer_armed = false;
  // Nothing else of the program's uses SIGALRM, whatever the process was started with.
  // The answer timer comes now and then in a game that goes well: the calls it comes
  // into go on.
  struct sigaction action {};
  action.sa_handler = on_alarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  saved_.take(SIGALRM, action, posix::SavedActions::IfIgnored::taken);
  g_opening = 1;
  g_ready = 1;
  ok_ = true;
}

ExitDeadlines::~ExitDeadlines() {
  if (!ok_) return;
  g_ready = 0;
  timer_delete(answer_);
  timer_delete(grace_);
}

void ExitDeadlines::set_ending(int status, const char* line) {
  g_line = line;
  g_status = status;
}

void ExitDeadlines::end_within_grace() {
  if (!g_ready) end_now();
  Nanoseconds none = 0;
  const Nanoseconds grace = std::chrono::nanoseconds(kEndingGrace).count();
  if (g_grace_due.compare_exchange_strong(none, now() + grace)) arm(g_grace, grace);
}

void ExitDeadlines::end_now() { _exit(g_status); }

bool ExitDeadlines::opening() { return g_opening != 0; }

void ExitDeadlines::opened() { g_opening = 0; }

// The time is taken before the call counts, so that the handler never sees a call
// under way with an older call's start.
ExitDeadlines::DisplayCall::DisplayCall() {
  if (g_calls > 0) {
    ++g_calls;
    return;
  }
  g_entered = now();
  ++g_calls;
  if (g_ready && !g_answer_armed.exchange(true)) arm(g_answer, kBound);
}

ExitDeadlines::DisplayCall::~DisplayCall() { --g_calls; }

}  // namespace console::window
