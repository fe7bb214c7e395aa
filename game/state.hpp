#pragma once

#include "quantity.hpp"

namespace game {

// The whole game: what the player owns, the turn counter, and the last answer given to
// every question. Nothing is reset between turns or trades; a quantity keeps its value
// until it is next assigned, and those the game gives no start value start at 0.
struct State {
  Quantity barche = 1;    // boats
  Quantity gamberi = 10;  // shrimps
  Quantity soldi = 0;     // money, in pounds
  Quantity turni = 30;    // turns still to come after the current one

  // The stake.
  Quantity gdentro = 0;  // shrimps kept inside
  Quantity gfuori = 0;   // shrimps kept outside
  Quantity gtot = 0;

  // Weather and harvest.
  Quantity rnd = 0;
  Quantity resto = 0;
  Quantity guadagno = 0;

  // The market.
  Quantity menu = 0;
  Quantity gcompr = 0;
  Quantity bcompr = 0;
  Quantity nbcompr = 0;
  Quantity bgcompr = 0;
  Quantity gvend = 0;
  Quantity bvend = 0;

  Quantity pfin = 0;  // final score
};

}  // namespace game
