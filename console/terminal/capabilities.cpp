#include "capabilities.hpp"

#include <cstring>

#include "curses.hpp"

namespace console::terminal {

std::string capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  std::string out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

bool has_title() {
  if (tigetflag("XT") > 0) return true;
  if (!capability("tsl").empty()) return true;
  const char* name = termname();
  return name != nullptr &&
         (std::strncmp(name, "tmux", 4) == 0 || std::strncmp(name, "screen", 6) == 0);
}

}  // namespace console::terminal
