// The bytes the game sends to a terminal, read raw from a pseudo-terminal before any
// terminal has interpreted them: no byte of the executable's path and no typed key can
// become a terminal command, and hostile window sizes neither crash nor hang the game
// nor make it grow.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game_screens.hpp"
#include "process_facts.hpp"
#include "pty_driver.hpp"
#include "tmux_driver.hpp"

namespace {

using game_screens::kFirstQuestion;
using game_screens::kOpeningPrompt;
using game_screens::kSecondQuestion;
using pty_driver::PtyOptions;
using pty_driver::PtyProgram;
using tmux_driver::TempDir;

// The first thing in `out` that a terminal would take as a control it was not meant
// to get, described; empty when there is none. The game speaks UTF-8: every byte must
// belong to a valid UTF-8 sequence, none may stand for a C1 control (U+0080..U+009F,
// CSI and OSC among them), and BEL may only end a title sequence.
std::string first_stray_control(const std::string& out) {
  const auto where = [](const char* what, unsigned value, std::size_t i) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %#x at byte %zu", what, value, i);
    return std::string(text);
  };
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(out[i]); };
  bool in_osc = false;
  for (std::size_t i = 0; i < out.size();) {
    const unsigned char lead = at(i);
    std::size_t len = lead < 0x80                    ? 1
                      : lead >= 0xC2 && lead <= 0xDF ? 2
                      : lead >= 0xE0 && lead <= 0xEF ? 3
                      : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                     : 0;
    if (len == 0 || i + len > out.size()) return where("stray byte", lead, i);
    char32_t c = len == 1 ? lead : lead & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      if ((at(i + k) & 0xC0) != 0x80) return where("broken sequence from", lead, i);
      c = (c << 6) | (at(i + k) & 0x3F);
    }
    if (c >= 0x80 && c <= 0x9F) return where("C1 control", static_cast<unsigned>(c), i);
    if (c == 0x1B && i + 1 < out.size() && out[i + 1] == ']') in_osc = true;
    if (c == 0x07) {
      if (!in_osc) return where("BEL outside a title sequence:", c, i);
      in_osc = false;
    }
    i += len;
  }
  return {};
}

// The text of every OSC sequence in `out`, ended by BEL or ST. A sequence that another
// ESC cuts short is listed up to that ESC, with "<cut>" after it.
std::vector<std::string> osc_texts(const std::string& out) {
  std::vector<std::string> texts;
  for (std::size_t at = out.find("\x1b]"); at != std::string::npos; at = out.find("\x1b]", at)) {
    const std::size_t start = at + 2;
    const std::size_t end = out.find_first_of("\x07\x1b", start);
    if (end == std::string::npos) {
      texts.push_back(out.substr(start) + "<unended>");
      break;
    }
    const bool st = out.compare(end, 2, "\x1b\\") == 0;
    texts.push_back(out.substr(start, end - start) + (out[end] == '\x07' || st ? "" : "<cut>"));
    at = end;
  }
  return texts;
}

// A copy of the game under `name`, in a directory of its own, with the back-end
// modules it loads from beside it.
std::filesystem::path copy_of_game(const TempDir& dir, const std::string& name) {
  const std::filesystem::path copy = dir.path() / name;
  std::filesystem::copy_file(GAMBERI_EXE, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(GAMBERI_EXE).parent_path())) {
    const std::string file = entry.path().filename().string();
    if (file.starts_with("gamberi-") && file.ends_with(".so")) {
      std::filesystem::copy_file(entry.path(), dir.path() / file);
    }
  }
  return copy;
}

TEST(TerminalBytes, ExecutablePathSetsNoTitleButItsOwn) {
  const struct {
    const char* what;
    std::string name;
    std::string shown;  // the name as the title shows it
  } cases[] = {
      {"ESC, BEL and a C1 CSI in UTF-8, a second title hidden in the name",
       "ga\x1b]2;evil\x07mb\xc2\x9b"
       "eri",
       "ga?]2;evil?mb?eri"},
      {"8-bit C1 bytes: CSI, OSC and ST",
       "ga\x9b"
       "31m\x9d"
       "2;evil\x9c"
       "mberi",
       "ga?31m?2;evil?mberi"},
      {"an ESC that would swallow the title's BEL", "gamberi\x1b", "gamberi?"},
      {"ST in 7 bits, then a line feed and DEL", "ga\x1b\\mb\nr\x7fi", "ga?\\mb?r?i"},
      {"a right-to-left override, a line separator, a zero-width space, a byte order mark",
       "ga\u202Emb\u2028er\u200Bi\uFEFF", "ga?mb?er?i?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PtyProgram game(copy_of_game(dir, c.name).string(), 80, 25);
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt)) << game.output();
    game.type("\x03");  // Ctrl+C: the inactive title follows
    ASSERT_TRUE(game.read_until_contains("(Inactive ")) << game.output();
    game.type("\r");
    const auto ended = game.wait();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 255) << ended->status;

    const std::string title = (dir.path() / c.shown).string();
    EXPECT_EQ(osc_texts(game.output()),
              (std::vector<std::string>{"2;" + title, "2;(Inactive " + title + ")"}));
    EXPECT_EQ(first_stray_control(game.output()), "");
  }
}

TEST(TerminalBytes, TheLocalesEncodingIsTheTerminals) {
  // "più" on the opening screen, as the locale's characters say the terminal takes it.
  const struct {
    const char* locale;
    std::string piu;
  } cases[] = {
      {"LC_ALL=it_IT.UTF-8", "pi\xc3\xb9"},
      {"LC_ALL=C", "pi\xc3\xb9"},
      {"LC_ALL=it_IT.ISO-8859-1", "pi?"},
      {"LC_CTYPE=ru_RU.KOI8-R", "pi?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    PtyOptions options;
    options.environment = {c.locale};
    PtyProgram game(GAMBERI_EXE, options);
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt)) << game.output();
    EXPECT_NE(game.output().find("Hai 30 turni per guadagnare " + c.piu + " soldi possibili"),
              std::string::npos)
        << game.output();
    if (c.piu == "pi?") {
      const bool ascii = std::all_of(game.output().begin(), game.output().end(),
                                     [](char b) { return static_cast<unsigned char>(b) < 0x80; });
      EXPECT_TRUE(ascii);
    }
    EXPECT_EQ(first_stray_control(game.output()), "");
    game.hang_up();
    ASSERT_TRUE(game.wait());
  }
}

TEST(TerminalBytes, BytesThatAreNoUtf8LoseNoKeyAfterThem) {
  PtyProgram game(GAMBERI_EXE, 80, 25);
  ASSERT_TRUE(game.read_until_contains(kOpeningPrompt));
  game.type("\r");
  ASSERT_TRUE(game.read_until_contains(kFirstQuestion));
  // In one piece, as a terminal in another encoding or a paste sends them: a Latin-1
  // è, a byte that begins nothing, a lead byte and a stray continuation byte, each
  // before a digit, then Enter. (A lone 0x9B is no such byte: it is CSI.)
  game.type(
      "1\xe8"
      "2\xfe"
      "3\xc3"
      "4\x80"
      "5\r");
  ASSERT_TRUE(game.read_until_contains(kSecondQuestion)) << game.output();
  // 12345 shrimps of 10 are refused.
  game.type("0\r");
  EXPECT_TRUE(game.read_until_contains("Non puoi mettere in gioco")) << game.output();
  EXPECT_EQ(first_stray_control(game.output()), "");
}

TEST(TerminalBytes, TypedC1ControlsNeitherReachTheLineNorComeBack) {
  PtyProgram game(GAMBERI_EXE, 80, 25);
  ASSERT_TRUE(game.read_until_contains(kOpeningPrompt));
  game.type("\r");
  ASSERT_TRUE(game.read_until_contains(kFirstQuestion));
  // Every C1 control as a terminal in UTF-8 sends it, between two digits; CSI and SS3
  // with the final byte they take, the control strings with the ST that ends them.
  std::string typed = "1";
  for (char32_t c = 0x80; c <= 0x9F; ++c) {
    typed += static_cast<char>(0xC2);
    typed += static_cast<char>(c);
    if (c == 0x8F || c == 0x9B) typed += "A";
    if (c == 0x90 || c == 0x98 || c == 0x9D || c == 0x9E || c == 0x9F) typed += "x\xc2\x9c";
  }
  typed += "2\r";
  game.type(typed);
  ASSERT_TRUE(game.read_until_contains(kSecondQuestion));
  // 12 shrimps of 10 are refused: the line held the two digits and nothing between.
  game.type("0\r");
  EXPECT_TRUE(game.read_until_contains("Non puoi mettere in gioco")) << game.output();
  EXPECT_EQ(first_stray_control(game.output()), "");
}

// Memory the game may take beyond what it has at an ordinary size, whatever the size of
// its window: room for a sanitizer's bookkeeping, and far below what copies of a
// terminal of 10000x10000 cells would take.
constexpr long kMemoryMarginKiB = 64 * 1024;

TEST(TerminalBytes, HostileWindowSizesNeitherCrashNorHangNorGrowTheGame) {
  long ordinary_kib = 0;
  {
    PtyProgram game(GAMBERI_EXE, 80, 25);
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt));
    game.type("\r");
    ASSERT_TRUE(game.read_until_contains(kFirstQuestion));
    ASSERT_TRUE(game.settle());
    ordinary_kib = process_facts::memory_kib(game.pid(), "VmHWM");
    ASSERT_GT(ordinary_kib, 0);
  }

  const struct {
    int cols, rows;
  } sizes[] = {{20, 5},  {1, 1},         {0, 0},         {1, 40000},  {32768, 1},
               {80, 25}, {65535, 65535}, {10000, 10000}, {3000, 3000}};
  for (const auto& start : sizes) {
    SCOPED_TRACE("started at " + std::to_string(start.cols) + "x" + std::to_string(start.rows));
    PtyProgram game(GAMBERI_EXE, start.cols, start.rows);
    ASSERT_TRUE(game.settle()) << game.output();
    // A size unlike every size above: the game draws the whole opening screen.
    game.resize(81, 26);
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt)) << game.output();
    game.type("\r");
    ASSERT_TRUE(game.read_until_contains(kFirstQuestion));

    // Every size while the read waits, each one dealt with before the next comes.
    for (const auto& size : sizes) {
      SCOPED_TRACE("resized to " + std::to_string(size.cols) + "x" + std::to_string(size.rows));
      game.resize(size.cols, size.rows);
      ASSERT_TRUE(game.settle()) << game.output();
    }
    // Back to the usual size, the read still waits for the same line: 3 shrimps inside
    // and 4 outside meet the first turn's storm.
    game.resize(80, 25);
    game.type("3 4\r");
    EXPECT_TRUE(game.read_until_contains("Ti sono morti 4 gamberi"));
    ASSERT_TRUE(game.settle());
    EXPECT_LE(process_facts::memory_kib(game.pid(), "VmHWM"), ordinary_kib + kMemoryMarginKiB);
    EXPECT_EQ(first_stray_control(game.output()), "");
    game.type("\x03");
    ASSERT_TRUE(game.read_until_contains("(Inactive "));
    game.type("\r");
    const auto ended = game.wait();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 255) << ended->status;
  }
}

// The scroll margins that the last DECSTBM in `out` sets ("top;bottom", 1-based), or
// empty when there is none.
std::string last_margins(const std::string& out) {
  std::string last;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos;
       at = out.find("\x1b[", at + 1)) {
    const std::size_t end = out.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && out[end] == 'r') last = out.substr(at + 2, end - at - 2);
  }
  return last;
}

TEST(TerminalBytes, ScrollMarginsAreLeftOverTheWholeTerminal) {
  const struct {
    int cols, rows;
  } sizes[] = {{80, 25}, {20, 5}, {1, 1}, {100, 600}, {10000, 10000}, {1, 40000}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
    PtyProgram game(GAMBERI_EXE, size.cols, size.rows);
    ASSERT_TRUE(game.settle());
    game.type("\x03");
    ASSERT_TRUE(game.read_until_contains("(Inactive "));
    game.type("\r");
    ASSERT_TRUE(game.wait());
    EXPECT_EQ(last_margins(game.output()), "1;" + std::to_string(size.rows));
  }
}

TEST(TerminalBytes, TerminalThatGoesAwayEndsTheGameAtOnce) {
  const struct {
    const char* what;
    bool controlling;  // the terminal is the game's controlling terminal: SIGHUP comes
    bool inactive;
  } cases[] = {
      {"at a question, with SIGHUP", true, false},
      {"inactive, with SIGHUP", true, true},
      {"at a question, known only from reading", false, false},
      {"inactive, known only from reading", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtyProgram game(GAMBERI_EXE, 80, 25, c.controlling);
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt));
    game.type("\r");
    ASSERT_TRUE(game.read_until_contains(kFirstQuestion));
    if (c.inactive) {
      game.type("\x03");
      ASSERT_TRUE(game.read_until_contains("(Inactive "));
    }
    ASSERT_TRUE(game.settle());
    const auto waiting = process_facts::stat(game.pid());
    ASSERT_TRUE(waiting);

    game.hang_up();
    const auto ended = game.wait();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 255) << ended->status;
    EXPECT_LE(ended->cpu_ticks - waiting->cpu_ticks, process_facts::kEndingCpuTicks);
  }
}

}  // namespace
