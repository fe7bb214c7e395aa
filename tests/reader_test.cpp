/*
 * Drives console::Reader with scripted pieces of input and checks what it returns, what it leaves
 * in the caller's variable and how often it goes back to its source. Single reads that start from
 * a fresh reader are tabled and go through one shared check; the tests after them make several
 * reads on one reader, because what one read leaves unread decides the next. The count of requests
 * tells an answer taken from text already held from one that needed a new line.
 */
#include "console/reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_console.hpp"

namespace {

using console::ReadResult;
using testing_console::ScriptedInput;

// No scripted number in the tables equals this, so a read that stores nothing shows. Zero would
// not do, as "-0" stores it.
constexpr std::int16_t kUntouched = 1234;

// One script and the outcome of its first read; `value` is kUntouched where the read must leave
// the variable alone.
struct IntCase {
  const char* name;
  std::vector<std::string> lines;
  ReadResult result;
  std::int16_t value;
};

// Each case gets its own input and reader, so nothing left over from one can answer another.
void check_first_read(const IntCase& c) {
  SCOPED_TRACE(c.name);
  ScriptedInput in(c.lines);
  console::Reader reader(in);
  std::int16_t v = kUntouched;
  EXPECT_EQ(reader.read_int(v), c.result);
  EXPECT_EQ(v, c.value);
}

TEST(ReadInt, AcceptedForms) {
  const IntCase cases[] = {
      {"plain", {"12\n"}, ReadResult::stored, 12},
      {"blanks and minus", {"  -7\n"}, ReadResult::stored, -7},
      {"plus", {"+5\n"}, ReadResult::stored, 5},
      {"leading zeros", {"007\n"}, ReadResult::stored, 7},
      {"minus zero", {"-0\n"}, ReadResult::stored, 0},
      {"all white space skipped", {"\t\v\f\r 9\n"}, ReadResult::stored, 9},
      {"empty lines do not answer", {"\n", "  \n", "8\n"}, ReadResult::stored, 8},
      {"trailing letters stop the number", {"12abc\n"}, ReadResult::stored, 12},
      {"number ended by end of input", {"5"}, ReadResult::stored, 5},
  };
  for (const auto& c : cases) check_first_read(c);
}

// A sign must be followed directly by a digit. The high byte's literal is split in two because a
// hex escape takes every hex digit after it: "\xA05" would be one escape, out of range.
TEST(ReadInt, NoNumber) {
  const IntCase cases[] = {
      {"letters", {"abc\n"}, ReadResult::no_number, kUntouched},
      {"sign then letter", {"-a\n"}, ReadResult::no_number, kUntouched},
      {"sign then blank", {"- 5\n"}, ReadResult::no_number, kUntouched},
      {"two signs", {"+-5\n"}, ReadResult::no_number, kUntouched},
      {"high byte is no blank",
       {"\xA0"
        "5\n"},
       ReadResult::no_number,
       kUntouched},
  };
  for (const auto& c : cases) check_first_read(c);
}

// A sign with nothing after it counts as the end of input, whereas a sign followed by a wrong
// character is no_number.
TEST(ReadInt, EndOfInput) {
  const IntCase cases[] = {
      {"nothing at all", {}, ReadResult::end_of_input, kUntouched},
      {"only blanks", {"  \n", "\t"}, ReadResult::end_of_input, kUntouched},
      {"a lone sign", {"-"}, ReadResult::end_of_input, kUntouched},
  };
  for (const auto& c : cases) check_first_read(c);
}

// Numbers out of range stop at the nearer limit instead of wrapping: in 16 bits 40000 would become
// -25536 and 65536 would become 0.
TEST(ReadInt, LimitsSaturate) {
  const IntCase cases[] = {
      {"largest", {"32767\n"}, ReadResult::stored, 32767},
      {"smallest", {"-32768\n"}, ReadResult::stored, -32768},
      {"one past the largest", {"32768\n"}, ReadResult::stored, 32767},
      {"one past the smallest", {"-32769\n"}, ReadResult::stored, -32768},
      {"40000", {"40000\n"}, ReadResult::stored, 32767},
      {"65536", {"65536\n"}, ReadResult::stored, 32767},
      {"-99999", {"-99999\n"}, ReadResult::stored, -32768},
      {"far past 32 bits", {"99999999999999999999999\n"}, ReadResult::stored, 32767},
  };
  for (const auto& c : cases) check_first_read(c);
}

// Digits past the limit still belong to the number; were they left behind, they would answer the
// second read in place of the 4.
TEST(ReadInt, SaturatedNumberConsumesAllItsDigits) {
  ScriptedInput in({"123456789012 4\n"});
  console::Reader reader(in);
  std::int16_t a = 0, b = 0;
  EXPECT_EQ(reader.read_int(a), ReadResult::stored);
  EXPECT_EQ(reader.read_int(b), ReadResult::stored);
  EXPECT_EQ(a, 32767);
  EXPECT_EQ(b, 4);
}

TEST(ReadInt, TypingAheadAnswersSeveralReadsFromOneLine) {
  ScriptedInput in({"3 4\n", "9\n"});
  console::Reader reader(in);
  std::int16_t a = 0, b = 0, c = 0;
  reader.read_int(a);
  reader.read_int(b);
  EXPECT_EQ(in.requests(), 1);
  // The line feed left behind is skipped, and only then is a new line asked for.
  reader.read_int(c);
  EXPECT_EQ(in.requests(), 2);
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{3, 4, 9}));
}

// The first read stops before "abc" and still succeeds; it is the second that fails, keeps its 77
// and discards the line.
TEST(ReadInt, FailedReadDropsTheRestOfTheLine) {
  ScriptedInput in({"12abc 5\n", "6\n"});
  console::Reader reader(in);
  std::int16_t a = 0, b = 77, c = 0;
  EXPECT_EQ(reader.read_int(a), ReadResult::stored);
  EXPECT_EQ(reader.read_int(b), ReadResult::no_number);
  EXPECT_EQ(in.requests(), 1);
  // "abc 5\n" is gone: the 5 is not read, the next read waits for the next line.
  EXPECT_EQ(reader.read_int(c), ReadResult::stored);
  EXPECT_EQ(in.requests(), 2);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 77);
  EXPECT_EQ(c, 6);
}

TEST(ReadInt, FailedReadDropsALongLineAcrossPieces) {
  // A pipe hands a long line over in pieces; the drop goes on to the line end.
  ScriptedInput in({"x" + std::string(5000, 'y'), std::string(5000, 'z'), "zz\n", "3\n"});
  console::Reader reader(in);
  std::int16_t v = 0;
  // Neither of the first two pieces holds a line end, so this one failure must use up three
  // pieces. Stopping after the first would leave the next read to fail on a 'z'.
  EXPECT_EQ(reader.read_int(v), ReadResult::no_number);
  EXPECT_EQ(reader.read_int(v), ReadResult::stored);
  EXPECT_EQ(v, 3);
}

// Once the source has reported its end, later reads of either kind answer from that and do not ask
// again.
TEST(ReadInt, EndOfInputStaysOn) {
  ScriptedInput in({"5"});
  console::Reader reader(in);
  std::int16_t v = 0;
  EXPECT_EQ(reader.read_int(v), ReadResult::stored);
  // The number ran to the end of what was there, and the source said input is over.
  EXPECT_EQ(in.requests(), 2);
  EXPECT_EQ(reader.read_int(v), ReadResult::end_of_input);
  EXPECT_EQ(reader.read_char(), -1);
  EXPECT_EQ(in.requests(), 2);
  EXPECT_EQ(v, 5);
}

TEST(ReadChar, TakesOneCharacterAndLeavesTheRest) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    int first;
    ReadResult next;
    // Counted over both reads: 2 means that the number had to come from the second line.
    int requests_after_next;
  } cases[] = {
      // Enter alone is taken whole: the next read waits for a new line.
      {"enter alone", {"\n", "4\n"}, '\n', ReadResult::stored, 2},
      // Two letters: the second letter fails the next read at once, which drops it.
      {"two letters", {"ab\n", "4\n"}, 'a', ReadResult::no_number, 1},
      {"a digit typed ahead", {"x7\n"}, 'x', ReadResult::stored, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedInput in(c.lines);
    console::Reader reader(in);
    EXPECT_EQ(reader.read_char(), c.first);
    std::int16_t v = 0;
    EXPECT_EQ(reader.read_int(v), c.next);
    EXPECT_EQ(in.requests(), c.requests_after_next);
  }
}

// Bytes come back as 0 to 255, which keeps -1 free for the end of input; as a signed 8-bit value,
// 0xFF would be -1 too.
TEST(ReadChar, HighBytesAreNotNegative) {
  ScriptedInput in({"\xE8\xFF"});
  console::Reader reader(in);
  EXPECT_EQ(reader.read_char(), 0xE8);
  EXPECT_EQ(reader.read_char(), 0xFF);
  EXPECT_EQ(reader.read_char(), -1);
}

}  // namespace
