#pragma once

// The real program in stream mode, set up as a hostile user or a careless shell would:
// standard input and output of every kind, signals at chosen moments, signals ignored
// from the start. What it did comes back as an Outcome.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stream_scene {

// Standard input: `head`, then `chunk` `repeat` times, then `tail`.
struct Feed {
  std::string head;
  std::string chunk;
  std::size_t repeat = 0;
  std::string tail;
  std::size_t size() const { return head.size() + chunk.size() * repeat + tail.size(); }
};

enum class In {
  pipe,            // the feed, written as fast as the program takes it, then closed
  pipe_kept_open,  // the feed, and the pipe kept open after it
  endless_pipe,    // `chunk` again and again, by a writer of its own that never waits
  dev_null,
  dev_zero,
  sparse_file,  // 40 GiB of zero bytes in a file that takes no room
  closed,
};
enum class Out {
  pipe,                 // read as fast as the program writes
  pipe_never_read,      // a pipe that fills up and stays full
  terminal_never_read,  // a terminal whose other side takes nothing: output stalls
  closed_pipe,
  dev_null,
  dev_full,
  file_over_limit,  // a file that may not grow past 4 KiB (RLIMIT_FSIZE)
  closed,
};

// When the signal goes.
enum class When {
  printed,         // once `after` has been printed and the program sleeps
  output_stalled,  // once the output has stopped moving and the program sleeps
  running_for,     // once the program has run for `after_ms`
};

struct Scene {
  In in = In::pipe;
  Feed feed;
  Out out = Out::pipe;
  int signal = 0;
  When when = When::printed;
  std::string after;
  int after_ms = 0;
  // Signals the program starts with ignored, as nohup or a shell's background job
  // leave them.
  std::vector<int> ignored;
  // The program's standard input and output left non-blocking, as another program
  // may leave a shared terminal or pipe.
  bool left_nonblocking = false;
  // Input written only a moment after the signal has gone (pipes only).
  std::string fed_after_signal;
  // The signal sent again and again from then on, as fast as the test can, until the
  // program has ended.
  bool storm = false;
};

struct Outcome {
  bool exited = false;
  int status = -1;    // exit status when it exited
  int killed_by = 0;  // the signal that ended it otherwise
  bool hung = false;  // still running at the deadline, killed by the test
  bool signal_sent = false;
  long max_rss_kib = 0;
  std::size_t out_bytes = 0;
  std::string out_head;  // the first 64 KiB
  std::string out_tail;  // the last 4 KiB
  bool printed(std::string_view s) const {
    return out_head.find(s) != std::string::npos || out_tail.find(s) != std::string::npos;
  }
};

// Far beyond what any run needs, even sanitized; reaching it is a hang.
constexpr int kDeadlineSeconds = 120;
// Time a run may still take once its signal has gone: enough to end and exit,
// sanitized, on a loaded machine. A program still busy then never saw the signal.
constexpr int kSignalDeadlineSeconds = 10;

Outcome run(const Scene& scene);

// Shorthands for scenes.
inline Feed text(std::string head) {
  Feed f;
  f.head = std::move(head);
  return f;
}

inline Feed repeated(std::string head, std::string chunk, std::size_t n, std::string tail = "") {
  Feed f;
  f.head = std::move(head);
  f.chunk = std::move(chunk);
  f.repeat = n;
  f.tail = std::move(tail);
  return f;
}

inline Scene fed(Feed feed, Out out = Out::pipe) {
  Scene s;
  s.feed = std::move(feed);
  s.out = out;
  return s;
}

inline Scene from(In in, Out out = Out::pipe) {
  Scene s;
  s.in = in;
  s.out = out;
  return s;
}

inline Scene signalled(Scene s, int sig, std::string_view after) {
  s.signal = sig;
  s.when = When::printed;
  s.after = after;
  return s;
}

inline Scene signalled_when_stalled(Scene s, int sig) {
  s.signal = sig;
  s.when = When::output_stalled;
  return s;
}

inline Scene stormed(Scene s) {
  s.storm = true;
  return s;
}

inline Scene signalled_after_ms(Scene s, int sig, int ms) {
  s.signal = sig;
  s.when = When::running_for;
  s.after_ms = ms;
  return s;
}

inline std::string repeat(std::string_view s, std::size_t n) {
  std::string r;
  r.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

}  // namespace stream_scene
