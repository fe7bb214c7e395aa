// The real program in stream mode against hostile input and output: huge lines, floods
// of Enter, binary garbage, standard input missing, standard output gone or full (the
// signals are in stream_signal_test.cpp). Whatever comes, it must end by itself with
// the exit status of the README's "Pipes and scripts" (0
// after the final score, 255 otherwise), never by a crash, never hang, and never grow
// its memory with the size of the input.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "stream_case.hpp"

namespace {

using namespace stream_scene;

// Bytes of no use to anybody, the same in every run.
std::string garbage(std::size_t n, bool with_digits) {
  std::string g(n, '\0');
  std::uint32_t x = 12345;
  for (char& c : g) {
    do {
      x = x * 1103515245u + 12345u;
      c = static_cast<char>(x >> 24);
    } while (!with_digits && c >= '0' && c <= '9');
  }
  return g;
}

TEST(HostileStream, HugeLinesFloodsAndGarbageEndWith0AfterTheScoreAnd255Otherwise) {
  const std::string digits(100000, '9');
  const Case cases[] = {
      // The opening takes the first x; the first answer fails on the rest of the line,
      // which is dropped whole, so the next line answers the second question and the
      // game goes on in step.
      {"a 100,000-character line, then a whole game",
       fed(text(std::string(100000, 'x') + "\n0\n6\n" + repeat("0 0\n6\n", 30))), 0, kScore70,
       64 * 1024},
      // Both answers saturate with all their digits taken: -32768 + 32767 is refused,
      // and the game goes on in step.
      {"two 100,000-digit numbers, then a whole game",
       fed(text("\n-" + digits + " " + digits + "\n" + kTurns)), 0,
       "Non puoi mettere in gioco pi\xC3\xB9 gamberi di quanti ne hai", 64 * 1024},
      // Much more than the memory allowed, in one line with no line end.
      {"a 64 MiB line without a line end", fed(repeated("\n", std::string(65536, 'x'), 1024)), 255,
       kStakeQuestion, 64 * 1024},
      {"a 64 MiB number", fed(repeated("\n", digits.substr(0, 65536), 1024)), 255, kStakeQuestion,
       64 * 1024},
      {"64 MiB of zero bytes", fed(repeated("", std::string(65536, '\0'), 1024)), 255,
       kStakeQuestion, 64 * 1024},
      {"a million Enter presses", fed(repeated("", std::string(1000, '\n'), 1000)), 255,
       kStakeQuestion, 64 * 1024},
      {"a million Enter presses, then a whole game",
       fed(repeated("", std::string(1000, '\n'), 1000, kTurns)), 0, kScore70, 64 * 1024},
      // With no digit in it, no answer is ever read: each question keeps its start
      // value 0 and drops a line, and the game of nothing that this makes scores 70.
      {"a mebibyte of binary garbage without digits", fed(text(garbage(kMiB, false))), 0, kScore70,
       64 * 1024},
      // With digits, garbage plays: how far it gets is its own business, but it ends
      // with the final score or at the end of input, and its output is bounded.
      {"a mebibyte of binary garbage", fed(text(garbage(kMiB, true))), kFinishedOr255, kPrompt,
       64 * kMiB},
  };
  for (const Case& c : cases) check(c);
}

TEST(HostileStream, MissingInputAndLostOutputEndQuietlyWith255) {
  const Case cases[] = {
      {"standard input /dev/null", from(In::dev_null), 255, kPrompt, 64 * 1024},
      {"standard input closed", from(In::closed), 255, kPrompt, 64 * 1024},
      // Endless input: only the failed write can end these.
      {"standard output a closed pipe", from(In::dev_zero, Out::closed_pipe), 255, "", 0},
      {"standard output closed", from(In::dev_zero, Out::closed), 255, "", 0},
      {"standard output /dev/full", from(In::dev_zero, Out::dev_full), 255, "", 0},
      {"a whole game into a closed pipe", fed(text("\n" + kTurns), Out::closed_pipe), 255, "", 0},
      // A file may not grow past its limit: the write that would is refused, and the
      // signal that comes with it by default must not end the program.
      {"a whole game into a file over its size limit",
       fed(text("\n" + kTurns), Out::file_over_limit), 255, "", 0},
  };
  for (const Case& c : cases) check(c);
}

}  // namespace
