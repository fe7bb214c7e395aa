/*
 * Plays visits to the market with scripted answers and checks the text written and the game state
 * left behind. Most tests are tables of trades: each row sets up boats, shrimps and money, makes
 * one trade, leaves, and compares the result and any refusal. The others look at the menu, at
 * failed reads and at what the player's screen shows after scrolling.
 */
#include "game/market.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_run.hpp"

namespace {

using namespace testing_console;

const std::string kNoMoney = "Non hai abbastanza soldi \n \n";
const std::string kNoSpace = "Non hai abbastanza spazio sulle barche\n";
const std::string kTooManyShrimps = "Non puoi vendere pi\xF9 gamberi di quelli che hai \n \n";
const std::string kTooManyBoats = "Non puoi vendere + barche di quelle che hai \n \n";
const std::string kBoatsNotEmpty = "Non puoi vendere delle barche contenenti gamberi\n\n";

struct Visit {
  std::string transcript;
  game::State state;
};

// The market changes the state in place, here a copy, so the caller's stays as it was and the
// result is in Visit. The menu returns after each trade, so the last line has to be a choice that
// leaves.
Visit visit(game::State s, std::vector<std::string> lines) {
  ScriptedInput in(std::move(lines));
  RecordingOutput out;
  console::Console con(out, in);
  game::market(con, s);
  return {out.transcript, s};
}

struct TradeCase {
  const char* name;
  int barche, gamberi, soldi;
  const char* menu;
  const char* amount;
  std::string refusal;  // empty: accepted
  int barche_after, gamberi_after, soldi_after;
};

void run_trades(const std::vector<TradeCase>& cases) {
  // Every refusal is counted in every case: the expected one must appear once and the others not
  // at all. With an empty refusal all must be absent. A new refusal text has to be added here, or
  // no case can check it.
  const std::string refusals[] = {kNoMoney, kNoSpace, kTooManyShrimps, kTooManyBoats,
                                  kBoatsNotEmpty};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game::State s;
    s.barche = static_cast<game::Quantity>(c.barche);
    s.gamberi = static_cast<game::Quantity>(c.gamberi);
    s.soldi = static_cast<game::Quantity>(c.soldi);
    Visit v = visit(s, {c.menu, c.amount, "6\n"});
    for (const auto& r : refusals) EXPECT_EQ(count(v.transcript, r), r == c.refusal ? 1 : 0) << r;
    EXPECT_EQ(v.state.barche, c.barche_after);
    EXPECT_EQ(v.state.gamberi, c.gamberi_after);
    EXPECT_EQ(v.state.soldi, c.soldi_after);
  }
}

// A shrimp costs 5 and a boat holds 10. Money is tested before space, and the space test only asks
// whether the boats are full already: 15 shrimps in 2 boats may become 25. For 7000 shrimps the
// price is 35000; cut to 16 bits it would be -30536 and seem affordable.
TEST(Market, BuyingShrimps) {
  run_trades({
      {"no money", 1, 10, 0, "1\n", "1\n", kNoMoney, 1, 10, 0},
      {"nothing bought still meets the space test", 1, 10, 0, "1\n", "0\n", kNoSpace, 1, 10, 0},
      {"space test ignores the amount", 2, 15, 100, "1\n", "10\n", "", 2, 25, 50},
      {"full boats take not even one", 2, 20, 100, "1\n", "1\n", kNoSpace, 2, 20, 100},
      {"price equal to the money", 1, 5, 25, "1\n", "5\n", "", 1, 10, 0},
      {"a price past 16 bits is refused, not wrapped", 1, 0, 32767, "1\n", "7000\n", kNoMoney, 1, 0,
       32767},
      {"a negative amount sells at the buying price", 1, 5, 0, "1\n", "-5\n", "", 1, 0, 25},
  });
}

// At 100 a boat, 328 cost 32800, just above the largest 16-bit amount of 32767.
TEST(Market, BuyingBoats) {
  run_trades({
      {"as many as the money pays", 1, 10, 320, "2\n", "3\n", "", 4, 10, 20},
      {"one too many", 1, 10, 320, "2\n", "4\n", kNoMoney, 1, 10, 320},
      {"a huge amount is refused", 1, 10, 32767, "2\n", "328\n", kNoMoney, 1, 10, 32767},
  });
}

// A full boat costs 150 and brings 10 shrimps: two of them turn 1 boat, 10 shrimps and 320 into 3,
// 30 and 20.
TEST(Market, BuyingFullBoats) {
  run_trades({
      {"two with 320", 1, 10, 320, "3\n", "2\n", "", 3, 30, 20},
      {"three with 320", 1, 10, 320, "3\n", "3\n", kNoMoney, 1, 10, 320},
      {"full boats face no space test", 1, 10, 150, "3\n", "1\n", "", 2, 20, 0},
  });
}

// The hint is the money divided by 150, cut toward zero: 32767 gives 218, -100 gives 0 and -300
// gives -2.
TEST(Market, FullBoatHintIsOnlyShown) {
  const struct {
    int soldi;
    const char* hint;
  } cases[] = {{320, "2"}, {149, "0"}, {-100, "0"}, {-300, "-2"}, {32767, "218"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.soldi);
    game::State s;
    s.soldi = static_cast<game::Quantity>(c.soldi);
    Visit v = visit(s, {"3\n", "0\n", "6\n"});
    const std::string shown =
        "\nQuante barche con gamberi vuoi comprare? \n \nNe puoi comprare al "
        "massimo " +
        std::string(c.hint) + "\n \n";
    EXPECT_NE(v.transcript.find(shown), std::string::npos);
    // The amount typed was 0, so this shows that nbcompr keeps the hint and not the answer.
    EXPECT_EQ(v.state.nbcompr, std::stoi(c.hint));
  }
}

// Shrimps sell at 2 each. In the last case 10 + 32768 shrimps stop at 32767, and -30000 - 65536 in
// money stops at -32768.
TEST(Market, SellingShrimps) {
  run_trades({
      {"exactly all", 1, 10, 0, "4\n", "10\n", "", 1, 0, 20},
      {"one more than owned", 1, 10, 0, "4\n", "11\n", kTooManyShrimps, 1, 10, 0},
      {"a negative amount buys at the selling price", 1, 10, 0, "4\n", "-5\n", "", 1, 15, -10},
      {"stores saturate", 1, 10, -30000, "4\n", "-32768\n", "", 1, 32767, -32768},
  });
}

// A boat sells for 50 if there is room left for 10 shrimps, whatever the number sold: 3 boats with
// 20 shrimps leave 10 and pass, 2 boats with 11 leave 9 and don't.
TEST(Market, SellingBoats) {
  run_trades({
      {"an empty boat", 1, 0, 0, "5\n", "1\n", "", 0, 0, 50},
      {"a boat with a shrimp in it", 1, 1, 0, "5\n", "1\n", kBoatsNotEmpty, 1, 1, 0},
      {"more than owned comes first", 1, 10, 0, "5\n", "2\n", kTooManyBoats, 1, 10, 0},
      {"the space test ignores the number sold", 3, 20, 0, "5\n", "3\n", "", 0, 20, 150},
      {"shrimps that need every boat", 2, 11, 0, "5\n", "1\n", kBoatsNotEmpty, 2, 11, 0},
      {"a negative amount buys boats at 50", 2, 0, 0, "5\n", "-2\n", "", 4, 0, -100},
  });
}

TEST(Market, AnyChoiceButATradeLeaves) {
  for (const char* choice : {"6\n", "0\n", "-1\n", "7\n", "32767\n"}) {
    SCOPED_TRACE(choice);
    game::State s;
    Visit v = visit(s, {choice});
    const std::string summary = "\fSOLDI = 0\nBARCHE = 1 \nGAMBERI = 10 \n\n";
    // If the transcript were shorter, the subtraction below would wrap around and substr would
    // throw.
    ASSERT_GE(v.transcript.size(), summary.size());
    EXPECT_EQ(v.transcript.substr(v.transcript.size() - summary.size()), summary);
    EXPECT_EQ(count(v.transcript, "MERCATINO DEL PESCATORE"), 1);
  }
}

TEST(Market, ScreenOfATradeRunsWithoutAClear) {
  game::State s;
  Visit v = visit(s, {"1\n", "1\n", "6\n"});
  const std::string menu =
      "Adesso hai: \n1 barche\n10 gamberi\n0 \xA3\n30 turni\n"
      "MERCATINO DEL PESCATORE\t\t\tCosto\n \n"
      "1. COMPRA GAMBERO\t\t\t5 \n \n2. COMPRA BARCA\t\t\t\t100 \n \n"
      "3. COMPRA BARCA PIENA\t\t\t150 \n \n4. VENDI GAMBERO\t\t\t2 \n \n"
      "5. VENDI BARCA\t\t\t\t50 \n \n6. AVANTI.... \n \n";
  // The summary follows every choice, before the trade's question as well as on leaving. The
  // answers themselves aren't in the transcript, as nothing here echoes them.
  const std::string visit_text = menu + "\fSOLDI = 0\nBARCHE = 1 \nGAMBERI = 10 \n\n" +
                                 "Quanti gamberi vuoi comprare? \n" + kNoMoney + menu +
                                 "\fSOLDI = 0\nBARCHE = 1 \nGAMBERI = 10 \n\n";
  EXPECT_EQ(v.transcript, visit_text);
}

TEST(Market, PricesLineUpInColumn41) {
  game::State s;
  Visit v = visit(s, {"6\n"});
  console::Screen screen;
  // Only the first menu is drawn; from the form feed on, the summary would follow.
  screen.write(v.transcript.substr(0, v.transcript.find('\f')));
  EXPECT_EQ(screen.row(5).substr(0, 23), "MERCATINO DEL PESCATORE");
  const struct {
    int row;
    const char* text;
  } cells[] = {{6, "Costo"}, {8, "5 "}, {10, "100 "}, {12, "150 "}, {14, "2 "}, {16, "50 "}};
  for (const auto& c : cells) {
    SCOPED_TRACE(c.text);
    const std::string row = screen.row(c.row - 1);
    // Labels contain single blanks only, so the first double blank ends the label and the next
    // character is the price. Index 40 is column 41, where tab stops of 8 put it: a label of 17
    // characters needs three tabs, one of 15 needs four.
    EXPECT_EQ(row.find_first_not_of(' ', row.find("  ")), 40u);
    EXPECT_EQ(row.substr(40, std::string(c.text).size()), c.text);
  }
}

TEST(Market, AFailedReadRepeatsTheLastValue) {
  game::State s;
  s.menu = 4;
  // These stand for values read earlier. Selling 3 of the 10 shrimps at 2 each leaves 7 and brings
  // 6.
  s.gvend = 3;
  // The choice fails, so trade 4 again; its amount fails, so 3 again.
  Visit v = visit(s, {"?\n", "x\n", "6\n"});
  EXPECT_EQ(count(v.transcript, "Quanti gamberi vuoi vendere?"), 1);
  EXPECT_EQ(v.state.gamberi, 7);
  EXPECT_EQ(v.state.soldi, 6);
}

TEST(Market, TwentyEightRowsScrollTheSummaryAway) {
  game::State s;
  ScriptedInput in({"1\n", "1\n", "6\n"});
  RecordingOutput out;
  struct Snap : console::LineSource {
    ScriptedInput* inner;
    RecordingOutput* out;
    std::vector<console::Screen> seen;
    // Echoes the answer as the terminal does, so the screen is the player's.
    console::Line read_line() override {
      // Copied before the answer is read and echoed, so each entry is the screen as the player
      // sees it while being asked.
      seen.push_back(out->screen);
      console::Line line = inner->read_line();
      out->write(line.bytes);
      return line;
    }
  } snap;
  snap.inner = &in;
  snap.out = &out;
  console::Console watched(out, snap);
  game::market(watched, s);
  ASSERT_EQ(snap.seen.size(), 3u);
  const console::Screen& third = snap.seen[2];  // waiting for the choice after the refusal
  // The cursor is on the last of 25 rows. Above it are the menu's 19 rows from row 5, the
  // refusal's 2, the echoed 1 on row 2 and the question on row 1. Row 0 is the blank line that
  // closed the summary, whose other lines have scrolled off.
  EXPECT_EQ(third.cursor(), (console::Screen::Position{24, 0}));
  for (int r = 0; r < 25; ++r) EXPECT_EQ(third.row(r).find("SOLDI ="), std::string::npos) << r;
  EXPECT_EQ(third.row(0), std::string(80, ' '));
  EXPECT_EQ(third.row(1).substr(0, 31), "Quanti gamberi vuoi comprare?  ");
  EXPECT_EQ(third.row(2).substr(0, 2), "1 ");
  EXPECT_EQ(third.row(22).substr(0, 14), "6. AVANTI.... ");
}

}  // namespace
