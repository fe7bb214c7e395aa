#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

#include "stream_signals.hpp"

namespace console::stream {

// Standard input or output, read or written so that nothing but a wait ever blocks,
// and every read and write first asks whether a signal has come: the game ends at its
// next read or write however the other side behaves (input always there, output
// always taken, or a pipe or terminal that takes nothing for ever).
//
// Files, and devices such as /dev/null, never keep a reader or writer waiting.
// Sockets are told not to wait, call by call. A terminal as output gets a description
// of its own, opened afresh from /proc/self/fd and non-blocking, so that no other
// process that shares the original one sees a change; a pipe gets one too once its
// output is heavy. Anything else is polled before each read or write: a read of what
// polled readable never waits, and a write is kept to what a pipe that polls writable
// always takes at once.
class Descriptor {
 public:
  enum class Direction { in, out };

  Descriptor(int fd, Direction direction, const StreamSignals& signals);
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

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
  enum class Mode {
    file,         // never waits
    socket,       // told not to wait with each call
    nonblocking,  // a non-blocking description, of its own or as found
    polled,       // blocking: polled first
  };

  // Output of this much at once is heavy.
  static constexpr std::size_t kHeavy = 32768;

  void open_own_description();
  // One system call, which may find nothing to read or no room.
  ssize_t read_now(char* buffer, std::size_t size);
  ssize_t write_now(const char* bytes, std::size_t size);
  // Checks for a signal, waits where it must, and transfers; again until something has
  // moved or an error other than "not now" comes.
  template <typename Transfer>
  ssize_t move(std::size_t size, Transfer transfer);

  int fd_;
  int own_ = -1;               // the description of its own, when there is one
  bool may_open_own_ = false;  // a pipe's, once the output is heavy
  Direction direction_;
  Mode mode_ = Mode::polled;
  const StreamSignals& signals_;
};

}  // namespace console::stream
