#include "market.hpp"

#include "holdings.hpp"
#include "prices.hpp"

namespace game {
namespace {

using namespace prices;

constexpr const char* kNotEnoughMoney = "Non hai abbastanza soldi \n \n";

void show_menu(console::Console& con, const State& s) {
  show_holdings(con, s);
  // The tabs line "Costo" and every price up in column 41.
  con.printf("MERCATINO DEL PESCATORE");
  con.printf("\t\t\tCosto\n \n");
  con.printf("1. COMPRA GAMBERO\t\t\t5 \n \n");
  con.printf("2. COMPRA BARCA\t\t\t\t100 \n \n");
  con.printf("3. COMPRA BARCA PIENA\t\t\t150 \n \n");
  con.printf("4. VENDI GAMBERO\t\t\t2 \n \n");
  con.printf("5. VENDI BARCA\t\t\t\t50 \n \n");
  con.printf("6. AVANTI.... \n \n");
}

// The tests below are the game's rules as they stand, and they are deliberately
// narrow. Buying shrimps asks only whether the boats are already full, not whether
// the new ones fit; selling boats asks whether the shrimps fit in one boat fewer,
// whatever the number sold. No trade looks at the sign of its amount: a negative
// amount runs the trade the other way at the same price.

void buy_shrimps(console::Console& con, State& s) {
  con.printf("Quanti gamberi vuoi comprare? \n");
  con.scanf("%d%", s.gcompr);
  const int price = s.gcompr * kShrimpCost;
  if (price > s.soldi) {
    con.printf("%s", kNotEnoughMoney);
  } else if (s.barche * kShrimpsPerBoat <= s.gamberi) {
    con.printf("Non hai abbastanza spazio sulle barche\n");
  } else {
    s.soldi = saturate(s.soldi - price);
    s.gamberi = saturate(s.gamberi + s.gcompr);
  }
}

void buy_boats(console::Console& con, State& s) {
  con.printf("Quante barche vuoi comprare? \n \n");
  con.scanf("%d%", s.bcompr);
  const int price = s.bcompr * kBoatCost;
  if (price > s.soldi) {
    con.printf("%s", kNotEnoughMoney);
  } else {
    s.soldi = saturate(s.soldi - price);
    s.barche = saturate(s.barche + s.bcompr);
  }
}

void buy_full_boats(console::Console& con, State& s) {
  con.printf("Quante barche con gamberi vuoi comprare? \n \n");
  // Only a hint: the purchase is tested against the money, not against it.
  s.nbcompr = static_cast<Quantity>(s.soldi / kFullBoatCost);
  con.printf("Ne puoi comprare al massimo %d\n \n", s.nbcompr);
  con.scanf("%d%", s.bgcompr);
  const int price = s.bgcompr * kFullBoatCost;
  if (price > s.soldi) {
    con.printf("%s", kNotEnoughMoney);
  } else {
    s.soldi = saturate(s.soldi - price);
    s.barche = saturate(s.barche + s.bgcompr);
    s.gamberi = saturate(s.gamberi + s.bgcompr * kShrimpsPerBoat);
  }
}

void sell_shrimps(console::Console& con, State& s) {
  con.printf("Quanti gamberi vuoi vendere? \n \n");
  con.scanf("%d%", s.gvend);
  if (s.gvend > s.gamberi) {
    con.printf("Non puoi vendere pi\xF9 gamberi di quelli che hai \n \n");
  } else {
    s.soldi = saturate(s.soldi + s.gvend * kShrimpPrice);
    s.gamberi = saturate(s.gamberi - s.gvend);
  }
}

void sell_boats(console::Console& con, State& s) {
  con.printf("Quante barche vuoi vendere? \n \n");
  con.scanf("%d%", s.bvend);
  if (s.bvend > s.barche) {
    con.printf("Non puoi vendere + barche di quelle che hai \n \n");
  } else if ((s.barche - 1) * kShrimpsPerBoat < s.gamberi) {
    con.printf("Non puoi vendere delle barche contenenti gamberi\n\n");
  } else {
    s.soldi = saturate(s.soldi + s.bvend * kBoatPrice);
    s.barche = saturate(s.barche - s.bvend);
  }
}

}  // namespace

void market(console::Console& con, State& s) {
  for (;;) {
    show_menu(con, s);
    con.scanf("%d", s.menu);
    con.clrscr();
    con.printf("SOLDI = %d\n", s.soldi);
    con.printf("BARCHE = %d \n", s.barche);
    con.printf("GAMBERI = %d \n\n", s.gamberi);
    switch (s.menu) {
      case 1:
        buy_shrimps(con, s);
        break;
      case 2:
        buy_boats(con, s);
        break;
      case 3:
        buy_full_boats(con, s);
        break;
      case 4:
        sell_shrimps(con, s);
        break;
      case 5:
        sell_boats(con, s);
        break;
      default:
        // "6. AVANTI", and equally any other number, leaves the market.
        return;
    }
  }
}

}  // namespace game
