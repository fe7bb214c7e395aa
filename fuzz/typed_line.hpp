#pragma once

// The line that a run of keys types, worked out apart from the line editor: its length
// from a count alone, its characters from the last key back, and what the player saw
// from the echo read back.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "console/line_editor.hpp"

namespace fuzz {

class TypedLine {
 public:
  // The most characters a line holds, as the README's "Long lines" gives it.
  static constexpr std::size_t kMostTyped = 511;

  // A key that does not end the line; returns what it must echo. A character counts
  // while the line holds fewer than the most it takes, an erase while it holds one.
  std::string key(console::Edit edit) {
    using Kind = console::Edit::Kind;
    if (edit.kind == Kind::erase && length_ > 0) {
      --length_;
      strokes_.push_back({true, 0});
      return "\b";
    }
    if (edit.kind == Kind::character && edit.byte >= 32 && length_ < kMostTyped) {
      ++length_;
      strokes_.push_back({false, edit.byte});
      return std::string(1, static_cast<char>(edit.byte));
    }
    return "";
  }

  std::size_t length() const { return length_; }

  // The characters typed, less those erased, counted from the last key back: each
  // erase takes away the nearest character before it that no later erase has taken.
  std::string characters() const {
    std::string kept;
    std::size_t erasing = 0;
    for (auto s = strokes_.rbegin(); s != strokes_.rend(); ++s) {
      if (s->erase) {
        ++erasing;
      } else if (erasing > 0) {
        --erasing;
      } else {
        kept += static_cast<char>(s->byte);
      }
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
  }

  void start_over() {
    strokes_.clear();
    length_ = 0;
  }

 private:
  struct Stroke {
    bool erase;
    unsigned char byte;
  };
  std::vector<Stroke> strokes_;  // the keys that counted
  std::size_t length_ = 0;
};

// A line's echo as the player saw it: a backspace takes back the character before it,
// and is never echoed where there is none.
inline std::string read_back(std::string_view echo) {
  std::string seen;
  for (char c : echo) {
    if (c == '\b') {
      FUZZ_REQUIRE(!seen.empty());
      seen.pop_back();
    } else {
      seen += c;
    }
  }
  return seen;
}

}  // namespace fuzz
