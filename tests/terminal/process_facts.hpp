#pragma once

// What /proc tells of a process that a test has started: whether it still runs, the
// CPU time it has used, its memory and, once it is a zombie, how it ended.

#include <sys/syscall.h>
#include <sys/types.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace process_facts {

// CPU time, in clock ticks, that a program may still use once its terminal has gone:
// enough to end and exit, sanitized or not, on a loaded machine; far less than a loop
// that kept polling a terminal that is not there would take before it was stopped.
constexpr long kEndingCpuTicks = 50;

struct Stat {
  char state = '?';    // R, S, D, Z, ...
  long cpu_ticks = 0;  // utime + stime, in clock ticks
  int exit_code = 0;   // the wait status, meaningful for a zombie
};

// /proc/PID/stat, or nullopt once the process has been reaped.
inline std::optional<Stat> stat(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  // The command name in parentheses may hold blanks: the fields start after the last ')'.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 1));
  std::vector<std::string> f;
  for (std::string w; fields >> w;) f.push_back(w);
  // f[0] is field 3 (state); utime and stime are fields 14 and 15, exit_code 52.
  if (f.size() < 50) return std::nullopt;
  Stat s;
  s.state = f[0].empty() ? '?' : f[0][0];
  s.cpu_ticks = std::stol(f[11]) + std::stol(f[12]);
  s.exit_code = std::stoi(f[49]);
  return s;
}

// Whether the process has ended: reaped, or a zombie waiting for its parent.
inline bool ended(pid_t pid) {
  const std::optional<Stat> s = stat(pid);
  return !s || s->state == 'Z' || s->state == 'X';
}

// A number field of /proc/PID/status (VmRSS and VmHWM are in KiB), or -1.
inline long memory_kib(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// How often the process has gone to sleep of its own accord (voluntary_ctxt_switches),
// or -1.
inline long sleeps(pid_t pid) { return memory_kib(pid, "voluntary_ctxt_switches"); }

// Whether the process sleeps in a call that waits for input (poll, select, read and
// the like), rather than running or waiting for its output to drain.
inline bool waits_for_input(pid_t pid) {
  const std::optional<Stat> s = stat(pid);
  if (!s || s->state != 'S') return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(in >> number)) return false;  // "running"
  for (long waits : {
#ifdef SYS_poll
           static_cast<long>(SYS_poll),
#endif
#ifdef SYS_select
           static_cast<long>(SYS_select),
#endif
           static_cast<long>(SYS_ppoll), static_cast<long>(SYS_pselect6),
           static_cast<long>(SYS_epoll_pwait), static_cast<long>(SYS_read)}) {
    if (number == waits) return true;
  }
  return false;
}

}  // namespace process_facts
