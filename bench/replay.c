/* The lower bound of the start-up and of the Enter figures: a program with nothing to
 * work out. It writes recorded output back, the first record at once and then the next
 * record for every key read, each in one write. On a terminal it takes the keys raw,
 * as the game does; after the last record, one more key (or the end of input) ends it.
 *
 *   replay RECORDS
 *
 * RECORDS holds records one after the other, each its length in decimal, a line end,
 * and that many bytes. */

#define _DEFAULT_SOURCE /* cfmakeraw */
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

static int write_all(const char *p, size_t n) {
  while (n > 0) {
    ssize_t w = write(STDOUT_FILENO, p, n);
    if (w <= 0) return -1;
    p += w;
    n -= (size_t)w;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: replay RECORDS\n");
    return 2;
  }
  FILE *f = fopen(argv[1], "rb");
  if (f == NULL) return 1;
  static char records[1 << 20];
  size_t size = fread(records, 1, sizeof records - 1, f);
  fclose(f);
  records[size] = '\0';

  struct termios saved, raw;
  int tty = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (tty) {
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  char key;
  int status = 0;
  for (size_t at = 0; at < size;) {
    char *bytes;
    size_t length = strtoul(records + at, &bytes, 10);
    if (*bytes++ != '\n' || length > size - (size_t)(bytes - records)) {
      status = 1;
      break;
    }
    if (at > 0 && read(STDIN_FILENO, &key, 1) != 1) break;
    if (write_all(bytes, length) != 0) {
      status = 1;
      break;
    }
    at = (size_t)(bytes - records) + length;
  }
  if (status == 0 && read(STDIN_FILENO, &key, 1) < 0) status = 1;
  if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return status;
}
