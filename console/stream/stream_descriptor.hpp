#pragma once

#include <sys/types.h>

#include <cstddef>

#include "stream_signals.hpp"

namespace console::stream {

// Standard input or output, read and written so that every read and write first asks
// whether a signal has come: the game ends at its next read or write however the other
// side behaves (input always there, output always taken, or a pipe or terminal that
// takes nothing for ever). A read or write that blocks is interrupted by the signal.
// A descriptor that was left non-blocking is waited for, never asked again and again.
class Descriptor {
 public:
  Descriptor(int fd, const StreamSignals& signals) : fd_(fd), signals_(signals) {}

  // Reads what there is, waiting until there is something: the count, 0 at the end of
  // the input, -1 on an error. A signal ends the game (SessionEnded).
  ssize_t read_some(char* buffer, std::size_t size);
  // Writes as much as there is room for, waiting until there is some: the count, or -1
  // on an error. A signal ends the game (SessionEnded).
  ssize_t write_some(const char* bytes, std::size_t size);
  // One try to write, without waiting and whatever signal has come: for the last bytes
  // of a game cut short. Says whether all of them went.
  bool write_at_once(const char* bytes, std::size_t size);

 private:
  // Checks for a signal and transfers, waiting where the descriptor says "not now";
  // again until something has moved or another error comes.
  template <typename Transfer>
  ssize_t move(short ready, Transfer transfer);

  int fd_;
  const StreamSignals& signals_;
};

}  // namespace console::stream
