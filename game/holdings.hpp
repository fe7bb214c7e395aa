#pragma once

#include "console/console.hpp"
#include "state.hpp"

namespace game {

// "Adesso hai:" and the four lines of what the player owns and the turns left, as both
// the stake and the market show them.
void show_holdings(console::Console& con, const State& s);

}  // namespace game
