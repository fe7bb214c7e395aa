#pragma once

#include "console/console.hpp"
#include "state.hpp"

namespace game {

// The fisherman's market: one trade after another at fixed prices, until the player
// picks anything that is not a trade.
void market(console::Console& con, State& s);

}  // namespace game
