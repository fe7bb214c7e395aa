#include "exit_deadlines.hpp"

#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace console::window {
namespace {

// Set before the timers can fire, and read by the handler.
volatile sig_atomic_t g_ready = 0;
volatile sig_atomic_t g_opening = 1;
volatile sig_atomic_t g_status = 255;
const char* volatile g_line = nullptr;
timer_t g_grace{};
timer_t g_answer{};
int g_calls = 0;  // the main thread's alone

itimerspec after(std::chrono::milliseconds ms) {
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(ms.count() / 1000);
  spec.it_value.tv_nsec = static_cast<long>(ms.count() % 1000) * 1000000L;
  return spec;
}

void on_deadline(int) {
  if (const char* line = g_line) {
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line, strlen(line));
  }
  _exit(g_status);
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
  // Nothing else of the program's uses SIGALRM, whatever the process was started with.
  saved_.take(SIGALRM, on_deadline, 0, posix::SavedActions::IfIgnored::taken);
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
  itimerspec left{};
  if (timer_gettime(g_grace, &left) == 0 && left.it_value.tv_sec == 0 &&
      left.it_value.tv_nsec == 0) {
    const itimerspec grace = after(kEndingGrace);
    timer_settime(g_grace, 0, &grace, nullptr);
  }
}

void ExitDeadlines::end_now() { _exit(g_status); }

bool ExitDeadlines::opening() { return g_opening != 0; }

void ExitDeadlines::opened() { g_opening = 0; }

ExitDeadlines::DisplayCall::DisplayCall() {
  if (g_calls++ > 0 || !g_ready) return;
  const itimerspec bound = after(kDisplayAnswerBound);
  timer_settime(g_answer, 0, &bound, nullptr);
}

ExitDeadlines::DisplayCall::~DisplayCall() {
  if (--g_calls > 0 || !g_ready) return;
  const itimerspec off{};
  timer_settime(g_answer, 0, &off, nullptr);
}

}  // namespace console::window
