#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "state.hpp"

namespace game {

// The game's own weather: a linear congruential generator that is never seeded, so
// every game meets the same weather turn by turn. No library random source may take
// its place; the sequence is part of the game.
class WeatherGenerator {
 public:
  // The next draw, 0..32767.
  Quantity rand();

 private:
  std::uint32_t state_ = 1;
};

// The turn's weather, drawn once for an accepted stake, and what it does to the stake:
// good weather pays for every shrimp staked, bad weather kills those kept outside and
// pays only for those inside.
void weather_and_harvest(console::Console& con, State& s, WeatherGenerator& weather);

}  // namespace game
