#include "game/game.hpp"

#include <gtest/gtest.h>

#include <string>

#include "game_run.hpp"

namespace {

using namespace testing_console;

const std::string kRefusal = "Non puoi mettere in gioco pi\xF9 gamberi di quanti ne hai\n\n";

std::string status_block(int barche, int gamberi, int soldi, int turni) {
  return "Adesso hai: \n" + std::to_string(barche) + " barche\n" + std::to_string(gamberi) +
         " gamberi\n" + std::to_string(soldi) + " \xA3\n" + std::to_string(turni) + " turni\n\n \n";
}

TEST(Opening, FillsRowsOneToTwentyAndWaitsBehindThePrompt) {
  // The screen as it stands when the game first waits for the player.
  struct Watcher : console::LineSource {
    RecordingOutput* out = nullptr;
    console::Screen seen;
    console::Line read_line() override {
      seen = out->screen;
      return {{}, true};
    }
  } in;
  RecordingOutput out;
  in.out = &out;
  console::Console con(out, in);
  game::State state;
  game::WeatherGenerator weather;
  EXPECT_THROW(game::play(con, state, weather), console::SessionEnded);

  const char* rows[] = {
      "******************************************",
      "*Quendarvolisthempramoxuleventribaskoldin*",
      "******************************************",
      "",
      "Hai 30 turni per guadagnare pi\xF9 soldi possibili",
      "",
      "Ricorda:",
      "",
      "Parti con 1 barca che contiene e al massimo pu\xF2 contenere 10 gamberi",
      "",
      "Ogni gambero costa 5\xA3 e ogni barca 100\xA3",
      "",
      "Vendendo un gambero guadagni 2\xA3 e una barca 50\xA3",
      "",
      "Comiciamo!!!!!!",
      "",
      "",
      "",
      "",
      "Premere INVIO per continuare...",
  };
  for (int r = 0; r < console::Screen::kRows; ++r) {
    SCOPED_TRACE(r + 1);
    std::string want = r < 20 ? rows[r] : "";
    EXPECT_EQ(in.seen.row(r), want + std::string(80 - want.size(), ' '));
  }
  EXPECT_EQ(in.seen.cursor(), (console::Screen::Position{19, 31}));
  // Measured on the screen, not on the texts above: the accented u (byte 0xF9) takes
  // one cell, so the line stands in columns 1 to 47 exactly, the u in column 31.
  const std::string drawn = in.seen.row(4);
  EXPECT_EQ(drawn.find_first_not_of(' '), 0u);
  EXPECT_EQ(drawn.find_last_not_of(' '), 46u);
  EXPECT_EQ(in.seen.cell(4, 30), 0xF9);
}

TEST(Game, StakesOfNothingScoreSeventy) {
  GameRun run = play_game(every_turn("0 0\n"));
  EXPECT_EQ(run.ending, console::Ending::finished);
  EXPECT_EQ(count(run.transcript, "Adesso hai: \n"), 62);  // stake and market, 31 turns
  EXPECT_NE(run.transcript.find(status_block(1, 10, 0, 0)), std::string::npos);
  EXPECT_EQ(run.transcript.find(status_block(1, 10, 0, -1)), std::string::npos);
  const std::string end = "\fFINITO!!!!! \n \n Il tuo punteggio finale \xE8 stato: 70";
  ASSERT_GE(run.transcript.size(), end.size());
  EXPECT_EQ(run.transcript.substr(run.transcript.size() - end.size()), end);
  EXPECT_EQ(run.state.pfin, 70);
  EXPECT_EQ(run.state.turni, -1);
}

TEST(Game, FirstStatusBlockFollowsTheClearAfterTheOpening) {
  GameRun run = play_game(every_turn("0 0\n"));
  const std::string first = "continuare...\f" + status_block(1, 10, 0, 30) +
                            "Quanti gamberi vuoi tenere all'interno? \n"
                            "Quanti gamberi vuoi tenere fuori? \n\n \n\f";
  EXPECT_NE(run.transcript.find(first), std::string::npos);
}

TEST(StakeTest, OnlyTheTotalCounts) {
  const struct {
    const char* stake;
    bool accepted;
  } cases[] = {
      {"10 0\n", true},
      {"0 10\n", true},
      {"6 5\n", false},
      {"0 0\n", true},
      {"-1 0\n", false},
      {"-5 8\n", true},
      {"15 -5\n", true},
      {"11 -2\n", true},
      {"0 -1\n", false},
      {"0 11\n", false},
      // The exact total is tested: these would wrap round to small totals at 16 bits.
      {"32767 32767\n", false},
      {"-32768 -32768\n", false},
      {"32767 -32768\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stake);
    // The stake, then a stake that is always accepted, then end of input.
    GameRun run = play_game({"\n", c.stake, "0 0\n"});
    std::string after_first = run.transcript.substr(run.transcript.find("fuori? \n\n \n\f") + 12);
    EXPECT_EQ(after_first.rfind(kRefusal, 0) == 0, !c.accepted);
    EXPECT_EQ(after_first.rfind("\fBRUTTO TEMPO \n", 0) == 0, c.accepted);
  }
}

TEST(StakeTest, RefusalChangesNothingAndShowsTheSameBlock) {
  GameRun run = play_game({"\n", "6 5\n", "-1 0\n", "4 6\n", "6\n"});
  const std::string refused_twice = "\f" + kRefusal + status_block(1, 10, 0, 30) +
                                    "Quanti gamberi vuoi tenere all'interno? \n"
                                    "Quanti gamberi vuoi tenere fuori? \n\n \n\f" +
                                    kRefusal + status_block(1, 10, 0, 30);
  EXPECT_NE(run.transcript.find(refused_twice), std::string::npos);
  EXPECT_EQ(count(run.transcript, kRefusal), 2);
  // The third stake is the one the turn plays with.
  EXPECT_EQ(run.state.gdentro, 4);
  EXPECT_EQ(run.state.gfuori, 6);
  EXPECT_EQ(run.state.gamberi, 4);
  EXPECT_EQ(run.state.turni, 29);
}

TEST(StakeTest, TotalIsKeptSaturated) {
  GameRun run = play_game({"\n", "32767 32767\n"});
  EXPECT_EQ(run.state.gtot, 32767);
  run = play_game({"\n", "-32768 -5\n"});
  EXPECT_EQ(run.state.gtot, -32768);
}

TEST(Game, OneTurnFromEndToEnd) {
  GameRun run = play_game({"\n", "4 6\n", "6\n"});
  const std::string turn =
      "\fBRUTTO TEMPO \nTi sono morti 6 gamberi a causa della tempesta \n"
      "Hai guadagnato 16 \xA3 \n \nAdesso hai: \n1 barche\n4 gamberi\n16 \xA3\n30 turni\n"
      "MERCATINO DEL PESCATORE\t\t\tCosto\n \n";
  EXPECT_NE(run.transcript.find(turn), std::string::npos);
  const std::string after_market =
      "\fSOLDI = 16\nBARCHE = 1 \nGAMBERI = 4 \n\n" + status_block(1, 4, 16, 29);
  EXPECT_NE(run.transcript.find(after_market), std::string::npos);
  // Both answers came from one line.
  EXPECT_EQ(run.line_requests, 4);
}

TEST(Game, CharactersTypedAtTheOpeningGoToTheFirstQuestion) {
  // "a" is taken by the wait; "b" fails the first answer and is dropped with its
  // line end, so the second answer waits for the next line.
  GameRun run = play_game({"ab\n", "7\n", "6\n"});
  EXPECT_EQ(run.state.gdentro, 0);
  EXPECT_EQ(run.state.gfuori, 7);
  EXPECT_EQ(run.state.turni, 29);
}

TEST(Game, EndOfInputEndsTheGameAtOnce) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int turni;
  } cases[] = {
      {"at the opening", {}, 30},
      {"at the first question", {"\n"}, 30},
      {"at the second question", {"\n", "3\n"}, 30},
      {"in the market", {"\n", "0 0\n"}, 30},
      {"a turn later", {"\n", "0 0\n", "6\n"}, 29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun run = play_game(c.lines);
    EXPECT_EQ(run.ending, console::Ending::input_ended);
    EXPECT_EQ(run.state.turni, c.turni);
    EXPECT_EQ(run.transcript.find("FINITO"), std::string::npos);
  }
}

TEST(Game, FailedAnswersKeepTheirLastValue) {
  // Turn 1 plays 3 and 2; in turn 2 both answers fail, so it plays 3 and 2 again.
  GameRun run = play_game({"\n", "3 2\n", "6\n", "x\n", "?\n", "6\n"});
  EXPECT_EQ(run.state.gdentro, 3);
  EXPECT_EQ(run.state.gfuori, 2);
  EXPECT_EQ(run.state.turni, 28);
  EXPECT_EQ(run.state.gamberi, 6);  // two bad turns, 2 outside each
}

}  // namespace
