#pragma once

#include "backend.hpp"

namespace console {

// A console that ended before the game could begin, such as a window whose opening a
// signal broke off: the game's first text ends it, and the program exits with the
// status of that ending without showing anything.
class EndedBackend final : public Backend, private Output, private LineSource {
 public:
  explicit EndedBackend(Ending how) : how_(how) {}

  Output& output() override { return *this; }
  LineSource& input() override { return *this; }
  int finish(Ending) override { return exit_status(how_); }

 private:
  void write(std::string_view) override { throw SessionEnded(how_); }
  void clear() override { throw SessionEnded(how_); }
  Line read_line() override { throw SessionEnded(how_); }

  Ending how_;
};

}  // namespace console
