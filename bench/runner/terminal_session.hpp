#pragma once

// A scripted game on a terminal, recorded once as the bytes the program writes up to
// each wait for input, then played again with every byte checked against the record.

#include <string>
#include <string_view>
#include <vector>

#include "process.hpp"
#include "pty.hpp"

namespace bench {

struct Setup;

struct TerminalStep {
  std::string typed;   // a line of the script, typed without its Enter
  std::string echo;    // what the program wrote for it
  std::string answer;  // what it wrote from the Enter until it waited again
};

struct TerminalSession {
  std::string opening;  // from the start until it waits at the opening prompt
  std::vector<TerminalStep> steps;
  std::string closing;  // from the key that closes the finished game to the end
  Exit exit;

  // Every byte, in the order written.
  std::string all() const;
};

// What a session played on `argv` must show, and how it must end.
struct TerminalScript {
  std::vector<std::string> lines;  // typed one at a time, each ended by Enter
  std::string opening_text;        // on the terminal before the first line is typed
  std::string final_text;          // on the terminal once the last line has been typed
  std::string closing_key;         // closes the finished game
  int status = 0;
};

// Plays the script once, letting the program settle after every key, and records what
// it wrote; fails when the texts do not appear or the game does not end as it should.
TerminalSession record_session(const std::vector<std::string>& argv, const TerminalScript& script);

struct SessionTimes {
  std::vector<double> enter_us;  // from each Enter until its answer had all come
};

// Plays the recorded session again on `argv`, checking every byte: the program types
// each line, waits until its echo has come and the program waits again, and times the
// Enter. A replay (`typed` false) is sent the Enters alone and need not write the echo
// or the closing.
SessionTimes time_session(const std::vector<std::string>& argv, const TerminalSession& session,
                          const TerminalScript& script, bool typed);

// Starts `argv` on a terminal and times it from its start until the recorded opening has
// all come, checking every byte; the program is killed then.
double time_start_up(const std::vector<std::string>& argv, const TerminalSession& session);

// Plays the recorded session again on `p`, checking every byte and the ending, with no
// wait but for the bytes: each line is typed once all that the one before drew has
// come, as the game then waits for it.
void play_session(PtyProcess& p, const TerminalSession& session, const TerminalScript& script);

// The peak memory of `program` playing the recorded session on a terminal, the most of
// a few runs, as it ends (peak_memory.hpp).
long session_peak_kib(const Setup& s, const std::string& program, const TerminalSession& session,
                      const TerminalScript& script);

// The file that the replay program reads: the opening, then the answers, each as its
// length in decimal, a line end and its bytes.
std::string replay_records(const TerminalSession& session);

}  // namespace bench
