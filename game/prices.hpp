#pragma once

namespace game::prices {

// Pounds. The market sells a shrimp for more than it buys one back, and a boat too; a
// full boat is a boat with kShrimpsPerBoat shrimps in it. The final score counts what
// the player owns at the prices the market pays.
constexpr int kShrimpCost = 5;
constexpr int kBoatCost = 100;
constexpr int kFullBoatCost = 150;
constexpr int kShrimpPrice = 2;
constexpr int kBoatPrice = 50;
constexpr int kShrimpsPerBoat = 10;

}  // namespace game::prices
