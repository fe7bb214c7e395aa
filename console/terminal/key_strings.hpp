#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace console::terminal {

// A description's key strings, one after another, each ended by a NUL (which no string of
// a description holds): one allocation for some hundred of them, which the start of a
// game would otherwise make one by one.
struct KeyStrings {
  std::string joined;

  // A description's string, with the NUL that ends it.
  void add(const char* value) { joined.append(value, std::strlen(value) + 1); }

  template <typename Visit>
  void each(Visit visit) const {
    for (std::size_t at = 0; at < joined.size();) {
      const std::size_t end = joined.find('\0', at);
      visit(std::string_view(joined).substr(at, end - at));
      at = end + 1;
    }
  }
};

}  // namespace console::terminal
