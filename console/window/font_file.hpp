#pragma once

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "setup_problem.hpp"

// The console's font file, found and read whole before the window opens: at Debian's
// path, or wherever fontconfig knows the family to be. Neither may hold the program:
// fontconfig reads every file of the font folders that it has not seen before, a FIFO
// among them as well, so it is asked in a process of its own that is given a few
// seconds; and the file itself is read only if it is a regular file.
namespace console::window {

struct FontFile {
  std::string path;
  std::vector<unsigned char> bytes;
};

// fontconfig with no cache of the fonts reads them all, which takes a while.
inline constexpr std::chrono::milliseconds kFontSearchBound{5000};

std::variant<FontFile, SetupProblem> load_font_file();

// The file at `path`, if it is a regular file that can be read.
std::variant<FontFile, SetupProblem> read_font_file(const std::string& path);

}  // namespace console::window
