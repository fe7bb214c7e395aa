#include "game.hpp"

#include "holdings.hpp"
#include "market.hpp"
#include "prices.hpp"

namespace game {
namespace {

// The texts are Windows-1252: \xF9 is u grave, \xF2 o grave, \xE8 e grave, \xA3 the
// pound sign.

void opening(console::Console& con) {
  con.printf("******************************************\n");
  con.printf("*Quendarvolisthempramoxuleventribaskoldin*\n");
  con.printf("******************************************\n");
  con.printf("\n");
  con.printf("Hai 30 turni per guadagnare pi\xF9 soldi possibili\n\n");
  con.printf("Ricorda:\n\n");
  con.printf("Parti con 1 barca che contiene e al massimo pu\xF2 contenere 10 gamberi\n\n");
  con.printf("Ogni gambero costa 5\xA3 e ogni barca 100\xA3\n\n");
  con.printf("Vendendo un gambero guadagni 2\xA3 e una barca 50\xA3\n\n");
  con.printf("Comiciamo!!!!!!\n");
  con.printf("\n\n\n\nPremere INVIO per continuare...");
  // Whatever the character is, it only says the player is there.
  con.fgetc();
  con.clrscr();
}

// Asks until the stake can be covered. Only the total is tested: either answer alone
// may be negative or larger than the shrimps owned. A refused stake changes nothing
// and does not use up the turn.
void stake(console::Console& con, State& s) {
  for (;;) {
    show_holdings(con, s);
    con.printf("\n \n");
    con.printf("Quanti gamberi vuoi tenere all'interno? \n");
    con.scanf("%d", s.gdentro);
    con.printf("Quanti gamberi vuoi tenere fuori? \n");
    con.scanf("%d", s.gfuori);
    con.printf("\n \n");
    const int total = s.gdentro + s.gfuori;
    s.gtot = saturate(total);
    con.clrscr();
    if (total <= s.gamberi && total >= 0) return;
    con.printf("Non puoi mettere in gioco pi\xF9 gamberi di quanti ne hai\n\n");
  }
}

void end_screen(console::Console& con, State& s) {
  con.clrscr();
  con.printf("FINITO!!!!! \n \n ");
  con.printf("Il tuo punteggio finale \xE8 stato: ");
  // Each shrimp and each boat counts at the price the market pays for it.
  s.pfin = saturate(s.soldi + prices::kShrimpPrice * s.gamberi + prices::kBoatPrice * s.barche);
  con.printf("%d", s.pfin);
}

}  // namespace

void play(console::Console& con, State& s, WeatherGenerator& weather) {
  opening(con);
  // The counter is tested before every turn, so from 30 the game plays 31 turns.
  while (s.turni >= 0) {
    stake(con, s);
    weather_and_harvest(con, s, weather);
    market(con, s);
    s.turni = saturate(s.turni - 1);
  }
  end_screen(con, s);
}

}  // namespace game
