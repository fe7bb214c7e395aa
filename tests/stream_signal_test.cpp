// The real program in stream mode and the signals that end it (SIGINT, SIGQUIT,
// SIGTERM, SIGHUP): whether it waits for input, waits for room to write, or
// never has to wait at all because its input is always there and its output always
// taken, the signal ends it at its next read or write, with status 255. A signal it was
// started with ignored stays ignored.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>
#include <vector>

#include "stream_case.hpp"

namespace {

using namespace stream_scene;

constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// A market asked for the same refused purchases again and again: endless output.
const Feed kFlood = repeated("\n0 0\n", "1\n-1\n2\n1\n", 100000);

void check_for_each_signal(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.scene.signal));
    check(c);
  }
}

TEST(StreamSignals, WhileWaitingForInputOrForRoomEndWith255) {
  std::vector<Case> cases;
  for (int sig : kEndingSignals) {
    cases.push_back({"waiting at the opening prompt",
                     signalled(from(In::pipe_kept_open), sig, kPrompt), 255, kPrompt, 64 * 1024});
    Scene stake = signalled(from(In::pipe_kept_open), sig, kStakeQuestion);
    stake.feed = text("\n");
    cases.push_back({"waiting at the first stake question", stake, 255, kStakeQuestion, 64 * 1024});
    cases.push_back({"waiting for room in a full output pipe",
                     signalled_when_stalled(fed(kFlood, Out::pipe_never_read), sig), 255, "", 0});
    // The whole game is read at once, and its output waits to be written at the end.
    cases.push_back(
        {"waiting for room to write the end of a whole game",
         signalled_when_stalled(fed(text("\n" + repeat("0 0\n" + repeat("4\n0\n", 11) + "6\n", 31)),
                                    Out::pipe_never_read),
                                sig),
         255, "", 0});
    // A terminal that takes nothing (its other side reads nothing) as standard output,
    // with a pipe as standard input: stream mode, stalled for good on its output.
    cases.push_back({"waiting for a terminal that takes no output",
                     signalled_when_stalled(fed(kFlood, Out::terminal_never_read), sig), 255, "",
                     0});
    // Left non-blocking, a descriptor says "not now" instead of waiting: the program
    // must wait all the same, never ask again and again.
    Scene prompt = signalled(from(In::pipe_kept_open), sig, kPrompt);
    prompt.left_nonblocking = true;
    cases.push_back({"waiting at the opening prompt on a pipe left non-blocking", prompt, 255,
                     kPrompt, 64 * 1024});
    Scene full = signalled_when_stalled(fed(kFlood, Out::pipe_never_read), sig);
    full.left_nonblocking = true;
    cases.push_back({"waiting for room in a full output pipe left non-blocking", full, 255, "", 0});
  }
  check_for_each_signal(cases);
}

TEST(StreamSignals, WithInputAlwaysThereAndOutputAlwaysTakenEndWith255) {
  // Nothing here ever makes the program wait: only its reads and writes can see the
  // signal, and it must not run on.
  constexpr int kMs = 300;
  std::vector<Case> cases;
  for (int sig : kEndingSignals) {
    cases.push_back({"zero bytes in, /dev/null out",
                     signalled_after_ms(from(In::dev_zero, Out::dev_null), sig, kMs), 255, "", 0});
    // What `yes 4` gives: a legal market that never ends.
    Scene yes = signalled_after_ms(from(In::endless_pipe, Out::dev_null), sig, kMs);
    yes.feed.chunk = "4\n";
    cases.push_back({"an endless pipe of market choices, /dev/null out", yes, 255, "", 0});
    cases.push_back({"a 40 GiB sparse file in, /dev/null out",
                     signalled_after_ms(from(In::sparse_file, Out::dev_null), sig, kMs), 255, "",
                     0});
    Scene drained = yes;
    drained.out = Out::pipe;
    cases.push_back({"an endless pipe of market choices, output read as fast as it comes", drained,
                     255, "", std::size_t{1} << 40});
  }
  check_for_each_signal(cases);
}

TEST(StreamSignals, ASignalIgnoredFromTheStartStaysIgnored) {
  // As nohup leaves SIGHUP, or a shell without job control leaves SIGINT and SIGQUIT
  // for a job in the background: the game plays on through them. The signal comes
  // while the game waits for its last stake, which comes only after it.
  const std::string last_stake = "\n0 turni\n\n \n" + std::string(kStakeQuestion);
  std::vector<Case> cases;
  for (int sig : kEndingSignals) {
    Scene s = signalled(fed(text("\n" + repeat("0 0\n6\n", 30))), sig, last_stake);
    s.in = In::pipe;
    s.ignored = {sig};
    s.fed_after_signal = "0 0\n6\n";
    cases.push_back({"ignored, sent in the middle of a game", s, 0, kScore70, 64 * 1024});
  }
  check_for_each_signal(cases);
}

// A signal that keeps coming, as a supervisor repeating SIGTERM sends it, ends the
// program with 255 as the first one does: not by the signal's default action, also
// while the program puts things back and exits.
TEST(StreamSignals, ASignalThatKeepsComingEndsWith255) {
  std::vector<Case> cases;
  for (int sig : kEndingSignals) {
    cases.push_back({"waiting at the opening prompt",
                     stormed(signalled(from(In::pipe_kept_open), sig, kPrompt)), 255, kPrompt,
                     64 * 1024});
    cases.push_back({"waiting for room in a full output pipe",
                     stormed(signalled_when_stalled(fed(kFlood, Out::pipe_never_read), sig)), 255,
                     "", 0});
  }
  check_for_each_signal(cases);
}

TEST(StreamSignals, AGameCutShortEndsItsTranscriptWithALineEnd) {
  const struct {
    const char* name;
    Scene scene;
    std::string ending;
  } cases[] = {
      // The prompt has no line end of its own.
      {"at the opening prompt", signalled(from(In::pipe_kept_open), SIGINT, kPrompt),
       std::string(kPrompt) + "\n"},
      // The question has one: nothing is added.
      {"at the first stake question",
       [] {
         Scene s = signalled(from(In::pipe_kept_open), SIGTERM, kStakeQuestion);
         s.feed = text("\n");
         return s;
       }(),
       "\n\n \n" + std::string(kStakeQuestion)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = run(c.scene);
    EXPECT_EQ(o.status, 255);
    ASSERT_GE(o.out_tail.size(), c.ending.size());
    EXPECT_EQ(o.out_tail.substr(o.out_tail.size() - c.ending.size()), c.ending);
  }
}

}  // namespace
