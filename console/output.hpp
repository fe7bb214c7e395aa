#pragma once

#include <string_view>

namespace console {

// Where the game's texts go. Every call has put its text in front of the player by the
// time it returns. May throw SessionEnded when the output has gone away.
class Output {
 public:
  virtual ~Output() = default;
  // Windows-1252 bytes, laid out by the screen's rules.
  virtual void write(std::string_view bytes) = 0;
  virtual void clear() = 0;
};

}  // namespace console
