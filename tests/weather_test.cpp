/*
 * The weather is the same in every game, and the table of 31 turns here is what the generator, the
 * harvest and a whole game are checked against. The generator is first checked by itself, then
 * through weather_and_harvest, which draws once a turn, and then through a game whose refused
 * stakes must not use up a draw. The last test sets stakes by hand on a bad and on a good turn and
 * checks the text, the money and the prawns left.
 */
#include "game/weather.hpp"

#include <gtest/gtest.h>

#include <string>

#include "game_run.hpp"

namespace {

using namespace testing_console;

// In each row of the table rnd is draw * 90 / 32768 rounded down, and the weather is good where
// rnd is odd. Turn 6 draws 7117, which gives 19 and good weather; turn 3 draws 10982, which gives
// 30 and bad weather.
struct Turn {
  int draw;
  int rnd;
  bool good;
};

// Every game meets this weather, turn by turn.
constexpr Turn kWeather[31] = {
    {346, 0, false},    {130, 0, false},    {10982, 30, false}, {1090, 2, false},
    {11656, 32, false}, {7117, 19, true},   {17595, 48, false}, {6415, 17, true},
    {22948, 63, true},  {31126, 85, true},  {9004, 24, false},  {14558, 39, true},
    {3571, 9, true},    {22879, 62, false}, {18492, 50, false}, {1360, 3, true},
    {5412, 14, false},  {26721, 73, true},  {22463, 61, true},  {25047, 68, false},
    {27119, 74, false}, {31441, 86, false}, {7190, 19, true},   {13985, 38, false},
    {31214, 85, true},  {27509, 75, true},  {30252, 83, true},  {26571, 72, false},
    {14779, 40, false}, {19816, 54, false}, {21681, 59, true},
};

// Searching backwards from position 0 can match only at the start, so this tests how the text
// begins. Any other text gives "none", so a missing announcement fails the test rather than count
// as bad weather.
std::string weather_of(const std::string& turn_text) {
  if (turn_text.rfind("BEL TEMPO\n", 0) == 0) return "good";
  if (turn_text.rfind("BRUTTO TEMPO \n", 0) == 0) return "bad";
  return "none";
}

TEST(WeatherGenerator, DrawsTheSameSequenceEveryGame) {
  game::WeatherGenerator g;
  for (int t = 0; t < 31; ++t) {
    SCOPED_TRACE("turn " + std::to_string(t + 1));
    EXPECT_EQ(g.rand(), kWeather[t].draw);
  }
}

TEST(WeatherAndHarvest, EveryTurnOfAGame) {
  RecordingOutput out;
  ScriptedInput in({});
  console::Console con(out, in);
  game::WeatherGenerator g;
  game::State s;
  // Counted from what the game announced, not from the table.
  int good = 0;
  int bad = 0;
  for (int t = 0; t < 31; ++t) {
    SCOPED_TRACE("turn " + std::to_string(t + 1));
    // The transcript must hold this turn alone, because weather_of looks only at its start.
    out.transcript.clear();
    game::weather_and_harvest(con, s, g);
    EXPECT_EQ(s.rnd, kWeather[t].rnd);
    EXPECT_EQ(s.resto, kWeather[t].good ? 1 : 0);
    // The first character is the form feed that the clear left in the transcript.
    const std::string weather = weather_of(out.transcript.substr(1));
    EXPECT_EQ(weather, kWeather[t].good ? "good" : "bad");
    good += weather == "good";
    bad += weather == "bad";
    // The first five turns are bad, and the sixth is the first good one.
    if (t < 6) {
      EXPECT_EQ(weather, t < 5 ? "bad" : "good");
    }
  }
  EXPECT_EQ(good, 14);
  EXPECT_EQ(bad, 17);
}

// Were a draw made for a refused stake, all later turns would show the weather of a turn further
// on, and the comparison with the table would fail.
TEST(WeatherAndHarvest, RefusedStakesDrawNothing) {
  // Turn 1 is refused twice before it is played; the weather stays on its course.
  std::vector<std::string> lines{"\n", "6 5\n", "11 0\n"};
  // Each turn played takes two lines. The two refused stakes before them, 6 5 and 11 0, both come
  // to 11.
  for (int t = 0; t < 31; ++t) {
    lines.push_back("0 0\n");
    lines.push_back("6\n");
  }
  GameRun run = play_game(lines);
  ASSERT_EQ(run.ending, console::Ending::finished);
  int turn = 0;
  for (auto p = run.transcript.find("TEMPO"); p != std::string::npos;
       p = run.transcript.find("TEMPO", p + 1), ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn + 1));
    // Stops the test before the table is read past its end.
    ASSERT_LT(turn, 31);
    // Two characters before TEMPO stands the last letter of the word ahead of it: L in BEL, O in
    // BRUTTO.
    EXPECT_EQ(run.transcript[p - 2] == 'L', kWeather[turn].good);  // "BEL " or "BRUTTO "
  }
  EXPECT_EQ(turn, 31);
}

// In bad weather each prawn inside earns 4 and those outside die: 4 in and 6 out earn 16 and leave
// 4 of 10. In good weather one inside earns 2 and one outside 8: 3 in and 7 out earn 6 + 56 = 62,
// which takes 5 to 67. The same sums hold for negative stakes, so -3 outside in bad weather turns
// 10 prawns into 13. Results stop at -32768 and 32767: 30000 * 8 is shown as 32767.
TEST(WeatherAndHarvest, WhatTheStakeEarnsOrCosts) {
  const struct {
    const char* name;
    int turn;
    int gdentro, gfuori;
    int gamberi, soldi;  // before
    const char* text;
    int gamberi_after, soldi_after;
  } cases[] = {
      {"all inside, bad", 1, 10, 0, 10, 0,
       "\fBRUTTO TEMPO \nTi sono morti 0 gamberi a causa della tempesta \n"
       "Hai guadagnato 40 \xA3 \n \n",
       10, 40},
      {"all outside, bad", 1, 0, 10, 10, 0,
       "\fBRUTTO TEMPO \nTi sono morti 10 gamberi a causa della tempesta \n"
       "Hai guadagnato 0 \xA3 \n \n",
       0, 0},
      {"four in, six out, bad", 1, 4, 6, 10, 0,
       "\fBRUTTO TEMPO \nTi sono morti 6 gamberi a causa della tempesta \n"
       "Hai guadagnato 16 \xA3 \n \n",
       4, 16},
      {"three in, seven out, good", 6, 3, 7, 10, 5, "\fBEL TEMPO\nHai guadagnato 62 \xA3 \n \n", 10,
       67},
      {"all outside, good", 6, 0, 10, 10, 0, "\fBEL TEMPO\nHai guadagnato 80 \xA3 \n \n", 10, 80},
      {"all inside, good", 6, 10, 0, 10, 0, "\fBEL TEMPO\nHai guadagnato 20 \xA3 \n \n", 10, 20},
      {"nothing staked, bad", 1, 0, 0, 10, 7,
       "\fBRUTTO TEMPO \nTi sono morti 0 gamberi a causa della tempesta \n"
       "Hai guadagnato 0 \xA3 \n \n",
       10, 7},
      {"negative inside, good", 6, -2, 5, 10, 0, "\fBEL TEMPO\nHai guadagnato 36 \xA3 \n \n", 10,
       36},
      {"negative inside, bad", 1, -2, 5, 10, 0,
       "\fBRUTTO TEMPO \nTi sono morti 5 gamberi a causa della tempesta \n"
       "Hai guadagnato -8 \xA3 \n \n",
       5, -8},
      {"negative outside, bad", 1, 5, -3, 10, 0,
       "\fBRUTTO TEMPO \nTi sono morti -3 gamberi a causa della tempesta \n"
       "Hai guadagnato 20 \xA3 \n \n",
       13, 20},
      {"earnings saturate", 6, 0, 30000, 30000, 30000,
       "\fBEL TEMPO\nHai guadagnato 32767 \xA3 \n \n", 30000, 32767},
      {"losses saturate", 1, -30000, 30000, -30000, -30000,
       "\fBRUTTO TEMPO \nTi sono morti 30000 gamberi a causa della tempesta \n"
       "Hai guadagnato -32768 \xA3 \n \n",
       -32768, -32768},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingOutput out;
    ScriptedInput in({});
    console::Console con(out, in);
    game::WeatherGenerator g;
    // Uses up the draws of the turns before, so that the harvest makes the draw of the turn
    // wanted: five are skipped for turn 6, the first good one.
    for (int t = 1; t < c.turn; ++t) g.rand();
    game::State s;
    s.gdentro = static_cast<game::Quantity>(c.gdentro);
    s.gfuori = static_cast<game::Quantity>(c.gfuori);
    s.gamberi = static_cast<game::Quantity>(c.gamberi);
    s.soldi = static_cast<game::Quantity>(c.soldi);
    game::weather_and_harvest(con, s, g);
    EXPECT_EQ(out.transcript, c.text);
    EXPECT_EQ(s.gamberi, c.gamberi_after);
    EXPECT_EQ(s.soldi, c.soldi_after);
    // The harvest leaves the stake itself as it was.
    EXPECT_EQ(s.gdentro, c.gdentro);
    EXPECT_EQ(s.gfuori, c.gfuori);
  }
}

}  // namespace
