#pragma once

#include <exception>

namespace console {

// How a game can end other than by reaching its final score. The console raises it
// from inside a read or a write; the program catches it around the whole game, so the
// game's own code never has to look at a read's result.
enum class Ending {
  finished,     // the game reached its final score
  input_ended,  // Ctrl+Z or end of file: no read can ever get input again
  break_key,    // Ctrl+C or Ctrl+\ at a read
  hung_up,      // the terminal or the output went away, or SIGHUP/SIGTERM
};

// A game that reached its final score exits with 0; one cut short, with 255.
constexpr int exit_status(Ending how) { return how == Ending::finished ? 0 : 255; }

class SessionEnded : public std::exception {
 public:
  explicit SessionEnded(Ending how) : how_(how) {}
  Ending how() const { return how_; }
  const char* what() const noexcept override { return "console session ended"; }

 private:
  Ending how_;
};

}  // namespace console
