/*
 * Reads, derives and sets terminal modes: modes_now() collects the entries that set_modes()
 * applies, either unchanged or passed through program_modes().
 */
#include "terminal_modes.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace console::terminal {

bool same_terminal(int a, int b) {
  struct stat sa {
  }, sb{};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

FoundModes modes_now(int in_fd, int out_fd, bool one_terminal) {
  FoundModes out;
  termios modes{};
  // A descriptor whose modes cannot be read gets no entry, so set_modes() leaves it alone.
  if (tcgetattr(in_fd, &modes) == 0) out.push_back({in_fd, modes});
  if (!one_terminal && tcgetattr(out_fd, &modes) == 0) {
    out.push_back({out_fd, modes});
  }
  return out;
}

termios program_modes(const termios& found) {
  termios t = found;
  t.c_iflag &= ~(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  // With ICANON off, these two make a blocking read wait for at least one byte, without a time
  // limit.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

void set_modes(const FoundModes& modes, bool program) {
  for (const EmergencyReset::Modes& m : modes) {
    const termios t = program ? program_modes(m.modes) : m.modes;
    tcsetattr(m.fd, TCSANOW, &t);
  }
}

bool in_foreground(int fd) {
  const pid_t group = tcgetpgrp(fd);
  // A negative group means tcgetpgrp() failed, which counts as foreground.
  return group < 0 || group == getpgrp();
}

}  // namespace console::terminal
