/* Runs a command and writes down the peak memory it reached (its maximum resident set
 * size, in KiB), for the memory figures. The runner cannot ask the kernel for that of
 * the programs it starts itself: a child that shares or copies the runner's memory
 * until its exec is charged the runner's peak too. This program is small enough that
 * what it leaves to its child's count stays below that of any program measured.
 *
 *   peak_rss REPORT COMMAND [ARGUMENTS]
 *
 * REPORT receives the peak in KiB and a line end. The exit status is the command's, or
 * 128 and the signal's number when a signal ended it. */

#define _DEFAULT_SOURCE /* wait4 */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: peak_rss REPORT COMMAND [ARGUMENTS]\n");
    return 2;
  }
  pid_t pid = fork();
  if (pid < 0) return 126;
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return 126;
  FILE *report = fopen(argv[1], "w");
  if (report == NULL || fprintf(report, "%ld\n", usage.ru_maxrss) < 0 || fclose(report) != 0) {
    return 126;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
