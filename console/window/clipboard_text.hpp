#pragma once

#include <cstddef>
#include <string>

namespace console::window {

// What a read of the clipboard brought: its text in UTF-8, as far as it came, and how
// the read went.
struct ClipboardText {
  enum class Outcome {
    whole,      // all of it, or nothing where the clipboard holds nothing
    cut_short,  // more than a paste takes, or its owner stopped on the way: the start
    no_answer,  // its owner did not answer in time
    refused,    // its owner has no text to give
  };
  std::string text;
  Outcome outcome = Outcome::whole;
};

// The most a paste takes: far more than the lines a game can use.
inline constexpr std::size_t kMostPasted = std::size_t{16} << 20;

}  // namespace console::window
