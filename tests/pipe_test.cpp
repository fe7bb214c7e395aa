// The real program in a pipe: what it prints, byte for byte, and how it ends. Whole
// transcripts read well in a log, or on a terminal that is shown the log: every line
// ends with a line end, the last one too, and a clear starts on a line of its own.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "run_command.hpp"
#include "run_program.hpp"

namespace {

using testing_console::run_program;

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A whole transcript as it should be, from tests/transcripts/.
std::string transcript(const std::string& name) {
  std::ifstream in(std::string(GAMBERI_TRANSCRIPTS) + "/" + name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// A game with trades and refusals, which scores 476.
// Worked out by hand, turn by turn (the first five turns are bad, the sixth good):
//  1 bad:  10 in earn 40; sell 5 shrimps (+10), buy 2 (-10): 40 pounds, 7 shrimps
//  2 bad:  7 in earn 28: 68
//  3 bad:  7 in earn 28: 96; a boat at 100 is refused
//  4 bad:  7 in earn 28: 124; buy a boat: 24 pounds, 2 boats
//  5 bad:  7 in earn 28: 52; buy 10 shrimps: 2 pounds, 17 shrimps
//  6 good: 17 out earn 136: 138; a full boat at 150 is refused
//  7 bad:  17 in earn 68: 206; buy a full boat: 56 pounds, 3 boats, 27 shrimps
//  8 good: 27 out earn 216: 272
//  9 good: nothing staked; selling a boat is refused, the shrimps need all three
//  10..31: nothing staked. Score: 272 + 2 * 27 + 50 * 3 = 476.
std::string game_with_trades() {
  std::string input = "\n";
  input += "10 0\n4\n5\n1\n2\n6\n";
  input += "7 0\n6\n";
  input += "7 0\n2\n1\n6\n";
  input += "7 0\n2\n1\n6\n";
  input += "7 0\n1\n10\n6\n";
  input += "0 17\n3\n1\n6\n";
  input += "17 0\n3\n1\n6\n";
  input += "0 27\n6\n";
  input += "0 0\n5\n1\n6\n";
  input += repeat("0 0\n6\n", 22);
  return input;
}

TEST(Pipe, AGameOfNothingScoresSeventy) {
  auto run = run_program("\n" + repeat("0 0\n6\n", 31));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(
      ends_with(run.out, "\fFINITO!!!!! \n \n Il tuo punteggio finale \xC3\xA8 stato: 70\n"))
      << run.out.substr(run.out.size() > 200 ? run.out.size() - 200 : 0);
  // The opening, in UTF-8, up to the prompt; then the first clear.
  EXPECT_EQ(run.out.rfind("******************************************\n", 0), 0u);
  EXPECT_NE(run.out.find("Hai 30 turni per guadagnare pi\xC3\xB9 soldi possibili\n\n"),
            std::string::npos);
  EXPECT_NE(run.out.find("Ogni gambero costa 5\xC2\xA3 e ogni barca 100\xC2\xA3\n\n"),
            std::string::npos);
  EXPECT_NE(run.out.find("\n\n\n\nPremere INVIO per continuare...\n\fAdesso hai: \n"),
            std::string::npos);
}

TEST(Pipe, OneTurnFromEndToEnd) {
  auto run = run_program("\n4 6\n6\n");
  EXPECT_EQ(run.status, 255);
  const std::string turn =
      "Quanti gamberi vuoi tenere all'interno? \nQuanti gamberi vuoi tenere fuori? \n\n \n"
      "\f\fBRUTTO TEMPO \nTi sono morti 6 gamberi a causa della tempesta \n"
      "Hai guadagnato 16 \xC2\xA3 \n \nAdesso hai: \n1 barche\n4 gamberi\n16 \xC2\xA3\n30 turni\n"
      "MERCATINO DEL PESCATORE\t\t\tCosto\n \n";
  EXPECT_NE(run.out.find(turn), std::string::npos);
  EXPECT_TRUE(ends_with(run.out,
                        "\fSOLDI = 16\nBARCHE = 1 \nGAMBERI = 4 \n\nAdesso hai: \n"
                        "1 barche\n4 gamberi\n16 \xC2\xA3\n29 turni\n\n \n"
                        "Quanti gamberi vuoi tenere all'interno? \n"));
}

TEST(Pipe, AGameWithTradesScoresWhatTheRulesGive) {
  auto run = run_program(game_with_trades());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(ends_with(run.out, "Il tuo punteggio finale \xC3\xA8 stato: 476\n"))
      << run.out.substr(run.out.size() > 300 ? run.out.size() - 300 : 0);
  const char* refusals[] = {"Non hai abbastanza soldi \n \n",
                            "Non puoi vendere delle barche contenenti gamberi\n\n"};
  for (const char* r : refusals) EXPECT_NE(run.out.find(r), std::string::npos) << r;
}

TEST(Pipe, InputThatEndsEarlyEndsWith255) {
  const struct {
    const char* name;
    std::string input;
  } cases[] = {
      {"no input at all", ""},
      {"only the opening", "\n"},
      {"in the middle of a turn", "\n3"},
      {"after a few turns", "\n" + repeat("0 0\n6\n", 5)},
      {"garbage lines, each dropped", "\n" + repeat("abc\n", 50)},
      {"a number cut short at the end", "\n0 0\n6\n5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = run_program(c.input);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out.find("FINITO"), std::string::npos);
  }
}

TEST(Pipe, GarbageAnswersEveryQuestionWithTheLastValue) {
  // Each line fails one read; a failed read keeps the answer as it was (0 at first), so
  // 93 lines of garbage play 31 stakes of nothing and leave the market every turn.
  auto run = run_program("\n" + repeat("abc\n", 92));
  EXPECT_EQ(run.status, 255);
  run = run_program("\n" + repeat("abc\n", 93));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(ends_with(run.out, "stato: 70\n"));
}

TEST(Pipe, FailedAnswerWaitsForTheNextLine) {
  // "12abc": 12 is read, "abc" fails the next read and is dropped, so the 5 on the next
  // line answers the question after that.
  auto run = run_program("\n12abc\n5\n");
  // 12 + 5 is refused; then input ends.
  EXPECT_NE(run.out.find("\fNon puoi mettere in gioco pi\xC3\xB9 gamberi di quanti ne hai\n\n"),
            std::string::npos);
  run = run_program("\n3abc\n5\n6\n");
  EXPECT_NE(run.out.find("Hai guadagnato 12 \xC2\xA3"), std::string::npos);
}

TEST(Pipe, WholeTranscriptsByteForByte) {
  const struct {
    const char* name;
    std::string input;
    const char* transcript;
    int status;
  } cases[] = {
      // The opening's prompt has no line end: the clear after it starts a new line,
      // and so does the end after the final score.
      {"a game of stakes of nothing", "\n" + repeat("0 0\n6\n", 31), "game-of-nothing.txt", 0},
      {"a game with trades and refusals", game_with_trades(), "game-with-trades.txt", 0},
      // Cut short at the opening's prompt, the transcript still ends with a line end.
      {"no input at all", "", "no-input.txt", 255},
      // At a question that ends its line, nothing is added.
      {"input that ends at the first stake question", "\n", "input-ends-at-first-stake.txt", 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = transcript(c.transcript);
    ASSERT_FALSE(expected.empty()) << c.transcript;
    const auto run = run_program(c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, expected);
  }
}

// Input that ends before the game does is said on standard error, once, after the
// whole transcript; the transcript itself and the status are those of any game cut
// short. Every other end says nothing there.
TEST(Pipe, InputThatEndsEarlyIsSaidOnStandardError) {
  using testing_console::Output;
  constexpr const char* kInputEnded = "gamberi: the input ended before the game did\n";
  const struct {
    const char* name;
    std::string input;
    Output out;
    Output err;
    int status;
    const char* transcript;  // null: not compared
    const char* said;
  } cases[] = {
      {"no input at all", "", Output::captured, Output::captured, 255, "no-input.txt", kInputEnded},
      {"input that ends at the first stake question", "\n", Output::captured, Output::captured, 255,
       "input-ends-at-first-stake.txt", kInputEnded},
      {"a whole game", "\n" + repeat("0 0\n6\n", 31), Output::captured, Output::captured, 0,
       "game-of-nothing.txt", ""},
      // Cut short by its output, not its input.
      {"output to a pipe nobody reads", "\n", Output::no_reader, Output::captured, 255, nullptr,
       ""},
      // The line cannot be written: nothing else changes.
      {"standard error a pipe nobody reads", "", Output::captured, Output::no_reader, 255,
       "no-input.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing_console::CommandRun run =
        testing_console::run_command({GAMBERI_EXE}, testing_console::environment_without_display(),
                                     testing_console::Streams{c.input.c_str(), c.out, c.err});
    EXPECT_EQ(run.status, c.status);
    if (c.transcript != nullptr) {
      EXPECT_EQ(run.out, transcript(c.transcript));
    }
    EXPECT_EQ(run.err, c.said);
  }
}

}  // namespace
