#include "font_file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "console/posix/owned_fd.hpp"
#include "console/posix/poll_deadline.hpp"

namespace console::window {
namespace {

using Clock = std::chrono::steady_clock;

// Where Debian's fonts-dejavu-core puts the console's font.
constexpr const char* kDebianFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kFontFamily = "DejaVu Sans Mono";
// Far more than the font's 340 KB: a larger file is not that font.
constexpr off_t kLargestFont = 64 << 20;

// Asks fontconfig for the family, and takes its answer only if it is that family:
// fontconfig always names some font.
std::optional<std::string> ask_fontconfig() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return std::nullopt;
  std::optional<std::string> path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFontFamily));
  if (pattern != nullptr) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(family)) == kFontFamily) {
      path = reinterpret_cast<const char*>(file);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return path;
}

struct Search {
  std::optional<std::string> path;
  bool answered = true;
};

// fontconfig's answer from a child process, which writes the path and ends; one that
// has not answered within the bound is ended.
Search ask_fontconfig_bounded() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {ask_fontconfig(), true};
  posix::OwnedFd in(fds[0]);
  posix::OwnedFd out(fds[1]);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) return {ask_fontconfig(), true};
  if (child == 0) {
    // A search that waits for good must not outlive the program, which a signal may
    // end at any moment: it would hold fontconfig's cache locked for everyone.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    if (const auto path = ask_fontconfig()) {
      [[maybe_unused]] const ssize_t n = ::write(out.fd(), path->data(), path->size());
    }
    _exit(0);
  }
  out.close();
  const Clock::time_point deadline = Clock::now() + kFontSearchBound;
  std::string path;
  bool ended = false;
  while (!ended) {
    const int left_ms = posix::poll_ms_until(deadline);
    pollfd p{in.fd(), POLLIN, 0};
    const int n = left_ms > 0 ? poll(&p, 1, left_ms) : 0;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    char bytes[512];
    const ssize_t got = ::read(in.fd(), bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended = true;
    } else {
      path.append(bytes, static_cast<std::size_t>(got));
    }
  }
  if (!ended) ::kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (!ended) return {std::nullopt, false};
  return {path.empty() ? std::nullopt : std::optional<std::string>(path), true};
}

}  // namespace

std::variant<FontFile, SetupProblem> read_font_file(const std::string& path) {
  // Not blocking, so that a FIFO does not wait for a writer.
  posix::OwnedFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.fd() < 0) return SetupProblem(SetupFailure::font_unreadable, path, strerror(errno));
  struct stat s {};
  if (fstat(file.fd(), &s) != 0) {
    return SetupProblem(SetupFailure::font_unreadable, path, strerror(errno));
  }
  if (!S_ISREG(s.st_mode)) return SetupProblem(SetupFailure::font_not_a_file, path);
  if (s.st_size > kLargestFont) {
    return SetupProblem(SetupFailure::font_unreadable, path, "it is far too large for a font");
  }
  FontFile font{path, std::vector<unsigned char>(static_cast<std::size_t>(s.st_size))};
  std::size_t at = 0;
  while (at < font.bytes.size()) {
    const ssize_t n = ::read(file.fd(), font.bytes.data() + at, font.bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SetupProblem(SetupFailure::font_unreadable, path, strerror(errno));
    if (n == 0) break;
    at += static_cast<std::size_t>(n);
  }
  font.bytes.resize(at);
  return font;
}

std::variant<FontFile, SetupProblem> load_font_file() {
  struct stat debian {};
  const bool debian_there = ::stat(kDebianFontPath, &debian) == 0;
  if (debian_there && S_ISREG(debian.st_mode)) return read_font_file(kDebianFontPath);
  const Search search = ask_fontconfig_bounded();
  if (search.path) return read_font_file(*search.path);
  if (debian_there) return SetupProblem(SetupFailure::font_not_a_file, kDebianFontPath);
  if (!search.answered) return SetupProblem(SetupFailure::font_search_silent);
  return SetupProblem(SetupFailure::font_missing);
}

}  // namespace console::window
