#pragma once

// The names of the terminal descriptions in the system's terminfo database, once each:
// aliases, which are links to one file, count once, under the file's name. For the
// tests and the fuzz target that go through every description.

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace terminfo_names {

inline std::vector<std::string> all() {
  std::map<std::pair<dev_t, ino_t>, std::string> files;
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code none;
    if (!std::filesystem::is_directory(dir, none)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, none)) {
      struct stat st {};
      if (!entry.is_regular_file() || stat(entry.path().c_str(), &st) != 0) continue;
      files.emplace(std::pair{st.st_dev, st.st_ino}, entry.path().filename().string());
    }
  }
  std::set<std::string> names;
  for (const auto& [file, name] : files) names.insert(name);
  return {names.begin(), names.end()};
}

}  // namespace terminfo_names
