/*
 * Draws a number whose parity picks good or bad weather, then books losses and earnings.
 */
#include "weather.hpp"

namespace game {

Quantity WeatherGenerator::rand() {
  // Unsigned arithmetic wraps modulo 2^32, and the sequence depends on that.
  state_ = state_ * 22695477u + 1u;
  return static_cast<Quantity>((state_ >> 16) & 0x7FFF);
}

void weather_and_harvest(console::Console& con, State& s, WeatherGenerator& weather) {
  con.clrscr();
  // r * 90 needs 32 bits: at 16 it would overflow for every draw above 364.
  const std::int32_t r = weather.rand();
  // Scales the draw to 0..89: the first, 346, gives 31140 / 32768 = 0, even, so bad weather.
  s.rnd = static_cast<Quantity>(r * 90 / 32768);
  s.resto = s.rnd % 2;

  if (s.resto == 1) {
    con.printf("BEL TEMPO\n");
    s.guadagno = saturate(8 * s.gfuori + 2 * s.gdentro);
  } else {
    con.printf("BRUTTO TEMPO \n");
    con.printf("Ti sono morti %d gamberi a causa della tempesta \n", s.gfuori);
    s.gamberi = saturate(s.gamberi - s.gfuori);
    s.guadagno = saturate(4 * s.gdentro);
  }
  con.printf("Hai guadagnato %d \xA3 \n \n", s.guadagno);
  s.soldi = saturate(s.soldi + s.guadagno);
}

}  // namespace game
