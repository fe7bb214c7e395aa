#include "curses_output.hpp"

#include <sys/mman.h>
#include <unistd.h>

namespace console::terminal {

CursesOutput::CursesOutput() {
  // An in-memory file; where there is none, a temporary file that is already unlinked.
  const int fd = memfd_create("gamberi-curses", MFD_CLOEXEC);
  if (fd >= 0) {
    file_.reset(fdopen(fd, "w+"));
    if (!file_) ::close(fd);
  } else {
    file_.reset(std::tmpfile());
  }
}

std::string CursesOutput::take() {
  std::string out;
  if (!file_) return out;
  std::fflush(file_.get());
  // curses writes from the start of the file each time; where it stopped is how much.
  const int fd = fileno(file_.get());
  const off_t size = lseek(fd, 0, SEEK_CUR);
  if (size <= 0) return out;
  out.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  lseek(fd, 0, SEEK_SET);
  return out;
}

}  // namespace console::terminal
