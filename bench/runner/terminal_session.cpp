/*
 * Drives a program on a pseudo-terminal through a script, first to record what it writes between
 * one key and the next, then to play it again for timing or peak memory. record_session comes
 * first, since the session it returns is the reference the playing functions compare with.
 * Recording cuts the output where the program settles, while playing reads up to the recorded
 * lengths. Both find a piece by its offset in the bytes seen so far, so the pieces must be taken
 * in the order written.
 */
#include "terminal_session.hpp"

#include <algorithm>

#include "common.hpp"
#include "peak_memory.hpp"
#include "pty.hpp"
#include "setup.hpp"

namespace bench {
namespace {

// The bytes from `from` to the end of what the program wrote so far.
std::string since(const PtyProcess& p, std::size_t from) { return p.seen().substr(from); }

void settle_or_fail(PtyProcess& p, const std::string& after) {
  if (!p.settle()) fail("the program on the terminal did not wait again after " + after);
}

// Reads `expected` as the next bytes the program writes, or fails saying `what`.
void expect_next(PtyProcess& p, std::string_view expected, const std::string& what) {
  // The bytes seen pile up from the program's start, so their count before the read is where the
  // next piece begins. After an opening of 500 bytes, an echo of 20 is read until 520 are there
  // and compared from 500. The slice has no upper end, so bytes beyond the expected ones are
  // compared too.
  const std::size_t from = p.seen().size();
  p.read_to(from + expected.size());
  const std::string difference =
      first_difference(std::string_view(p.seen()).substr(from), expected);
  if (!difference.empty()) fail(what + " is not what was recorded: " + difference);
}

// Closes the finished game as the script says and checks that it ends as recorded.
void close_as_recorded(PtyProcess& p, const TerminalSession& session,
                       const TerminalScript& script) {
  // Taken before the key is sent, or part of the closing could fall outside the comparison.
  const std::size_t from = p.seen().size();
  p.send(script.closing_key);
  const Exit exit = p.finish();
  const std::string difference = first_difference(since(p, from), session.closing);
  if (!difference.empty()) fail("the closing is not what was recorded: " + difference);
  if (exit.status != script.status) fail("the game on the terminal ended with " + describe(exit));
}

}  // namespace

std::string TerminalSession::all() const {
  std::string bytes = opening;
  for (const TerminalStep& s : steps) bytes += s.echo + s.answer;
  return bytes + closing;
}

TerminalSession record_session(const std::vector<std::string>& argv, const TerminalScript& script) {
  PtyProcess p(argv);
  TerminalSession session;
  settle_or_fail(p, "starting");
  // Anything slow to start may sleep before it has drawn its opening.
  while (p.seen().find(script.opening_text) == std::string::npos) {
    if (!p.read_more()) fail("no \"" + script.opening_text + "\" on the terminal");
    settle_or_fail(p, "starting");
  }
  session.opening = p.seen();

  for (const std::string& line : script.lines) {
    TerminalStep step;
    step.typed = line;
    std::size_t from = p.seen().size();
    // An empty line is Enter alone: its echo stays empty, and playing skips the typing for it too.
    if (!line.empty()) {
      p.send(line);
      settle_or_fail(p, "typing \"" + line + "\"");
      step.echo = since(p, from);
      if (step.echo.empty()) fail("no echo of \"" + line + "\"");
    }
    // Moved past the echo, so that the answer holds only what follows Enter.
    from = p.seen().size();
    p.send("\r");
    // After the last line the game is over and waits, inactive, to be closed.
    settle_or_fail(p, "Enter after \"" + line + "\"");
    step.answer = since(p, from);
    if (step.answer.empty()) fail("nothing drawn after Enter on \"" + line + "\"");
    session.steps.push_back(std::move(step));
  }
  // The test for no steps must come first, as back() on an empty vector is undefined.
  if (session.steps.empty() ||
      session.steps.back().answer.find(script.final_text) == std::string::npos) {
    fail("the game on the terminal did not end with \"" + script.final_text + "\"");
  }

  const std::size_t from = p.seen().size();
  p.send(script.closing_key);
  session.exit = p.finish();
  session.closing = since(p, from);
  if (session.exit.status != script.status) {
    fail("the game on the terminal ended with " + describe(session.exit));
  }
  return session;
}

SessionTimes time_session(const std::vector<std::string>& argv, const TerminalSession& session,
                          const TerminalScript& script, bool typed) {
  PtyProcess p(argv);
  SessionTimes times;
  expect_next(p, session.opening, "the opening");

  for (const TerminalStep& step : session.steps) {
    if (typed && !step.typed.empty()) {
      // Without this wait, the program could still be busy with the previous answer when the key
      // arrives.
      p.wait_until_waiting();
      p.send(step.typed);
      expect_next(p, step.echo, "the echo of \"" + step.typed + "\"");
    }
    p.wait_until_waiting();
    const Clock::time_point enter = p.send("\r");
    expect_next(p, step.answer, "the answer to \"" + step.typed + "\"");
    // The clock stops after the comparison, so the time includes checking the answer as well as
    // reading it.
    times.enter_us.push_back(micros(Clock::now() - enter));
  }

  p.wait_until_waiting();
  if (typed) {
    close_as_recorded(p, session, script);
  } else {
    // A replay has to end with status 0, whatever status the script asks of the game, and its
    // closing is not compared.
    p.send(script.closing_key);
    const Exit exit = p.finish();
    if (exit.status != 0) fail(argv[0] + " ended with " + describe(exit));
  }
  return times;
}

double time_start_up(const std::vector<std::string>& argv, const TerminalSession& session) {
  PtyProcess p(argv);
  expect_next(p, session.opening, "the opening");
  return micros(Clock::now() - p.started());
}

void play_session(PtyProcess& p, const TerminalSession& session, const TerminalScript& script) {
  expect_next(p, session.opening, "the opening");
  for (const TerminalStep& step : session.steps) {
    if (!step.typed.empty()) {
      p.send(step.typed);
      expect_next(p, step.echo, "the echo of \"" + step.typed + "\"");
    }
    p.send("\r");
    expect_next(p, step.answer, "the answer to \"" + step.typed + "\"");
  }
  close_as_recorded(p, session, script);
}

long session_peak_kib(const Setup& s, const std::string& program, const TerminalSession& session,
                      const TerminalScript& script) {
  const PeakMemory memory(s, "session");
  long most = 0;
  for (int i = 0; i < kMemoryRuns; ++i) {
    PtyProcess p(memory.wrap({program}));
    play_session(p, session, script);
    // Read only after play_session, which finishes the program before it returns.
    most = std::max(most, memory.kib());
  }
  return most;
}

std::string replay_records(const TerminalSession& session) {
  // The length goes first because the bytes may hold line ends themselves: "abc" becomes "3", a
  // line end and "abc".
  const auto record = [](const std::string& bytes) {
    return std::to_string(bytes.size()) + "\n" + bytes;
  };
  std::string records = record(session.opening);
  for (const TerminalStep& step : session.steps) records += record(step.answer);
  return records;
}

}  // namespace bench
