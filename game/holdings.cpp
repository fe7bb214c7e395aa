/*
 * Prints the stored counts unchanged, so the last turn is shown as 0 turni.
 */
#include "holdings.hpp"

namespace game {

void show_holdings(console::Console& con, const State& s) {
  con.printf("Adesso hai: \n");
  con.printf("%d barche\n", s.barche);
  con.printf("%d gamberi\n", s.gamberi);
  con.printf("%d \xA3\n", s.soldi);
  con.printf("%d turni\n", s.turni);
}

}  // namespace game
