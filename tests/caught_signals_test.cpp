// The signals a back end takes, when their handlers wait for deliver(): the faults of
// the program are handled from the start, every other signal of the set is held and
// reaches its handler once delivered, and a set never delivered gives the mask back.
// Each case runs in a child of its own, whose signals it may change at will.

#include "console/posix/caught_signals.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace {

using console::posix::CaughtSignal;
using console::posix::CaughtSignals;
using console::posix::SignalSet;

volatile sig_atomic_t g_ending = 0;

void note_ending(int sig) { g_ending = sig; }

constexpr CaughtSignal kRecorded[] = {{SIGTERM}};
constexpr SignalSet kSet = {.recorded = kRecorded, .every_other_ending = note_ending};

// Ends the child with the first check that failed, named on its error output.
#define CHILD_CHECK(condition)                          \
  do {                                                  \
    if (!(condition)) {                                 \
      std::fprintf(stderr, "failed: %s\n", #condition); \
      _exit(1);                                         \
    }                                                   \
  } while (0)

void (*handler_of(int sig))(int) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

bool blocked(int sig) {
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, sig) == 1;
}

void deferred_then_delivered() {
  void (*const usr1_before)(int) = handler_of(SIGUSR1);
  CaughtSignals caught(kSet, CaughtSignals::Start::deferred);
  CHILD_CHECK(handler_of(SIGSEGV) == note_ending);
  CHILD_CHECK(handler_of(SIGABRT) == note_ending);
  CHILD_CHECK(!blocked(SIGSEGV));
  CHILD_CHECK(handler_of(SIGUSR1) == usr1_before);
  CHILD_CHECK(blocked(SIGUSR1) && blocked(SIGTERM));
  // Not the set's: job control stays as it was.
  CHILD_CHECK(!blocked(SIGTTOU));

  raise(SIGUSR1);
  raise(SIGTERM);
  CHILD_CHECK(g_ending == 0 && !CaughtSignals::came(SIGTERM));
  caught.deliver();
  CHILD_CHECK(g_ending == SIGUSR1);
  CHILD_CHECK(CaughtSignals::came(SIGTERM));
  CHILD_CHECK(caught.recording(SIGTERM));
  _exit(0);
}

void deferred_never_delivered() {
  sigset_t before;
  sigprocmask(SIG_SETMASK, nullptr, &before);
  // A sanitizer may have its own handlers in place before the set: they come back.
  void (*const segv_before)(int) = handler_of(SIGSEGV);
  void (*const term_before)(int) = handler_of(SIGTERM);
  {
    CaughtSignals caught(kSet, CaughtSignals::Start::deferred);
    CHILD_CHECK(!caught.recording(SIGTERM));
  }
  CHILD_CHECK(handler_of(SIGSEGV) == segv_before);
  CHILD_CHECK(handler_of(SIGTERM) == term_before);
  // As found, but for the recorded signal that ends the process, held to the end.
  CHILD_CHECK(!blocked(SIGUSR1));
  CHILD_CHECK(blocked(SIGTERM));
  CHILD_CHECK(blocked(SIGTTOU) == (sigismember(&before, SIGTTOU) == 1));
  _exit(0);
}

TEST(CaughtSignalsDeferred, FaultsAtOnceTheRestOnceDelivered) {
  EXPECT_EXIT(deferred_then_delivered(), testing::ExitedWithCode(0), "");
}

TEST(CaughtSignalsDeferred, NeverDeliveredGivesTheMaskAndActionsBack) {
  EXPECT_EXIT(deferred_never_delivered(), testing::ExitedWithCode(0), "");
}

}  // namespace
