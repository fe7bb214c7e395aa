// The terminal opened afresh on a description of the program's own: through its own
// node for a pseudo-terminal, through /proc for any other device.

#include "console/terminal/reopened_terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using console::terminal::reopened_terminal;

bool same_node(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool nonblocking(int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }

TEST(ReopenedTerminal, APseudoTerminalOnADescriptionOfItsOwn) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int again = reopened_terminal(slave, O_RDWR | O_NONBLOCK);
  ASSERT_GE(again, 0);
  EXPECT_TRUE(same_node(again, slave));
  EXPECT_TRUE(nonblocking(again));
  EXPECT_FALSE(nonblocking(slave));
  // What is written on it reaches the terminal's other end.
  ASSERT_EQ(write(again, "x", 1), 1);
  char c = 0;
  EXPECT_EQ(read(master, &c, 1), 1);
  EXPECT_EQ(c, 'x');
  close(again);
  close(slave);
  close(master);
}

TEST(ReopenedTerminal, AnotherDeviceThroughProc) {
  const int null = open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  const int again = reopened_terminal(null, O_WRONLY | O_NONBLOCK);
  ASSERT_GE(again, 0);
  EXPECT_TRUE(same_node(again, null));
  EXPECT_TRUE(nonblocking(again));
  EXPECT_FALSE(nonblocking(null));
  close(again);
  close(null);
}

TEST(ReopenedTerminal, NoDeviceNoDescription) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(reopened_terminal(ends[1], O_WRONLY), -1);
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
