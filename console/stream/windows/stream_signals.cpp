/*
 * Turns console control events into the exception that ends the game.
 */
#include "stream_signals.hpp"

#include "console/session_ended.hpp"

namespace console::stream {

void StreamSignals::check() const {
  // Asked first, so closing outranks a pending break.
  if (events_.closing()) throw SessionEnded(Ending::hung_up);
  if (events_.break_pending()) throw SessionEnded(Ending::break_key);
}

}  // namespace console::stream
