#pragma once

#include <algorithm>
#include <cstdint>

namespace game {

// Every count the game keeps or reads is a 16-bit signed quantity. Sums, differences
// and products are worked out exactly (they promote to int, where none of the game's
// can overflow) and compared exactly; only storing a result into a quantity brings it
// back into range, and it saturates there rather than wrapping round, so no amount the
// player types can turn a price or a balance inside out.
using Quantity = std::int16_t;

constexpr Quantity saturate(long value) {
  return static_cast<Quantity>(std::clamp<long>(value, INT16_MIN, INT16_MAX));
}

}  // namespace game
