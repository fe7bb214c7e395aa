// The lower bound for the echo figure: a program that puts its terminal in raw mode and
// writes back every byte it reads, at once.

#include <termios.h>
#include <unistd.h>

int main() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char c;
  // Ctrl+D ends it.
  while (read(STDIN_FILENO, &c, 1) == 1 && c != 4) {
    if (write(STDOUT_FILENO, &c, 1) != 1) break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
