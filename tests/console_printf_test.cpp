// The console's printf writes what the C library's would, as one text: the formats of
// the game, every 16-bit value, and formats the game never uses.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "test_console.hpp"

namespace {

using testing_console::RecordingOutput;
using testing_console::ScriptedInput;

// Each call is one write, as the game's texts are: the terminal takes a text at once.
class CountingOutput : public RecordingOutput {
 public:
  void write(std::string_view bytes) override {
    ++writes;
    RecordingOutput::write(bytes);
  }
  int writes = 0;
};

// The console's printf against the C library's, with the same literal format (the
// format attribute wants one) and the same arguments.
#define EXPECT_PRINTS_AS_C(...)                                                         \
  do {                                                                                  \
    SCOPED_TRACE(#__VA_ARGS__);                                                         \
    char c_text[1024];                                                                  \
    const int c_length = std::snprintf(c_text, sizeof c_text, __VA_ARGS__);             \
    ASSERT_LT(c_length, static_cast<int>(sizeof c_text));                               \
    CountingOutput out;                                                                 \
    ScriptedInput in({});                                                               \
    console::Console con(out, in);                                                      \
    EXPECT_EQ(con.printf(__VA_ARGS__), c_length);                                       \
    EXPECT_EQ(out.transcript, std::string(c_text, static_cast<std::size_t>(c_length))); \
    EXPECT_EQ(out.writes, 1);                                                           \
  } while (false)

#define TEN_Y "yyyyyyyyyy"
#define HUNDRED_Y TEN_Y TEN_Y TEN_Y TEN_Y TEN_Y TEN_Y TEN_Y TEN_Y TEN_Y TEN_Y

TEST(ConsolePrintf, TheGameFormats) {
  EXPECT_PRINTS_AS_C("Premere INVIO per continuare...");
  EXPECT_PRINTS_AS_C("Hai 30 turni per guadagnare pi\xF9 soldi possibili\n\n");
  EXPECT_PRINTS_AS_C("%d", 70);
  EXPECT_PRINTS_AS_C("%d barche\n", 1);
  EXPECT_PRINTS_AS_C("%d \xA3\n", -32768);
  EXPECT_PRINTS_AS_C("Ne puoi comprare al massimo %d\n \n", 0);
  EXPECT_PRINTS_AS_C("%s", "Non hai abbastanza soldi \n \n");
}

TEST(ConsolePrintf, EveryQuantityInDecimal) {
  for (int v = -32768; v <= 32767; ++v) {
    RecordingOutput out;
    ScriptedInput in({});
    console::Console con(out, in);
    con.printf("%d gamberi\n", v);
    ASSERT_EQ(out.transcript, std::to_string(v) + " gamberi\n");
  }
}

TEST(ConsolePrintf, OtherFormatsAsTheCLibraryWritesThem) {
  EXPECT_PRINTS_AS_C("%d and %d", INT_MIN, INT_MAX);
  EXPECT_PRINTS_AS_C("%5d|%-5d|%+d", 42, 42, 42);
  EXPECT_PRINTS_AS_C("100%% %d", 7);
  EXPECT_PRINTS_AS_C("%x %c %s", 255, 'z', "end");
  // Longer than the text the console formats itself.
  const std::string long_text(400, 'x');
  EXPECT_PRINTS_AS_C("%s and %d", long_text.c_str(), 5);
  EXPECT_PRINTS_AS_C(HUNDRED_Y HUNDRED_Y HUNDRED_Y " %d", 12345);
  EXPECT_PRINTS_AS_C(HUNDRED_Y HUNDRED_Y TEN_Y TEN_Y TEN_Y TEN_Y " %d %d", -32768, -32768);
}

}  // namespace
