#pragma once

#include "console/console.hpp"
#include "state.hpp"
#include "weather.hpp"

namespace game {

// One whole game, from the opening screen to the final score: 31 turns, each of them a
// stake, the weather and the market. Returns when the score has been printed.
void play(console::Console& con, State& s, WeatherGenerator& weather);

}  // namespace game
