/*
 * Works out which files a program is likely to map and reads each to its end, which brings their
 * pages into the page cache. The set grows from the program's resolved path through ldd's output,
 * the .so files beside it and the locale files, and as a set it holds each path once. It is built
 * once for each argv[0] and kept until the process ends, while the reading is repeated on each
 * call. A file that cannot be opened is skipped, so paths are added without checking that they
 * exist.
 */
#include "page_cache.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "pipes.hpp"

namespace bench {
namespace {

namespace fs = std::filesystem;

void read_whole(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  static char buffer[1 << 16];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  close(fd);
}

// A name with a slash is taken as it stands; otherwise the first PATH directory holding an
// executable of that name wins. Without a match the bare name comes back.
fs::path on_path(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return program;
}

// The absolute paths in ldd's lines ("libc.so.6 => /lib/.../libc.so.6 (0x...)", and the
// loader's "/lib64/ld-linux-x86-64.so.2 (0x...)").
void add_libraries(const fs::path& file, std::set<fs::path>& files) {
  const PipeRun ldd = run_on_pipes({"ldd", file.string()}, "");
  std::istringstream lines(ldd.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find('/');
    if (at == std::string::npos) continue;
    // The path runs from the first slash up to the " (" before the load address, or to the line's
    // end if there is none. Lines without a slash name no file.
    const std::size_t end = line.find(" (", at);
    files.insert(fs::path(line.substr(at, end == std::string::npos ? end : end - at)));
  }
}

void add_locale(std::set<fs::path>& files) {
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string locale;
  // The first variable that is set and not empty decides, the precedence the C library uses for
  // the character type locale.
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  const fs::path root = "/usr/lib/locale";
  files.insert(root / "locale-archive");
  if (locale.empty() || locale.find('/') != std::string::npos) return;
  // The C library looks for "C.UTF-8" also as "C.utf8".
  std::string normalized = locale;
  if (const std::size_t dot = normalized.find(".UTF-8"); dot != std::string::npos) {
    normalized.replace(dot, 6, ".utf8");
  }
  for (const std::string& name : {locale, normalized}) {
    std::error_code error;
    // The error code turns a missing directory into an empty loop. Without ".UTF-8" in the name
    // both passes visit the same directory, and the set absorbs the repeats.
    for (const auto& entry : fs::recursive_directory_iterator(root / name, error)) {
      if (entry.is_regular_file()) files.insert(entry.path());
    }
  }
}

std::set<fs::path> mapped_files(const std::string& program_name) {
  std::set<fs::path> files;
  const fs::path program = on_path(program_name);
  files.insert(program);
  add_libraries(program, files);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(program.parent_path(), error)) {
    if (entry.path().extension() == ".so") {
      files.insert(entry.path());
      add_libraries(entry.path(), files);
    }
  }
  // The loop runs over a copy because its body inserts into files.
  for (const fs::path& file : std::set<fs::path>(files)) {
    if (file.filename() == "libc.so.6")
      files.insert(file.parent_path() / "gconv/gconv-modules.cache");
  }
  add_locale(files);
  return files;
}

}  // namespace

void read_mapped_files(const std::vector<std::string>& argv) {
  if (argv.empty()) return;
  // Found once a program; read again before every run, which the pages may have left
  // since the last.
  static std::map<std::string, std::set<fs::path>> found;
  auto at = found.find(argv[0]);
  if (at == found.end()) at = found.emplace(argv[0], mapped_files(argv[0])).first;
  for (const fs::path& file : at->second) read_whole(file);
}

}  // namespace bench
