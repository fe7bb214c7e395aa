#include "curses_output.hpp"

#include <sys/mman.h>
#include <unistd.h>

namespace console::terminal {
namespace {

// Once this much has been taken, the file starts again from its beginning, so that it
// never holds more than a few updates.
constexpr off_t kStartAgainAt = 64 * 1024;
// What one read takes at most.
constexpr std::size_t kPiece = 16 * 1024;

}  // namespace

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
  if (!file_ || !written_) return out;
  written_ = false;
  std::fflush(file_.get());
  // curses writes at the file's end, which is where its writes have brought the
  // offset: everything from where the last take stopped is new.
  const int fd = fileno(file_.get());
  char piece[kPiece];
  for (;;) {
    const ssize_t n = pread(fd, piece, kPiece, taken_);
    if (n <= 0) break;
    out.append(piece, static_cast<std::size_t>(n));
    taken_ += n;
    if (static_cast<std::size_t>(n) < kPiece) break;
  }
  if (taken_ >= kStartAgainAt && ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0) {
    taken_ = 0;
  }
  return out;
}

}  // namespace console::terminal
