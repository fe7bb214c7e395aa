// The game under terminal descriptions that bind keys to plain control bytes, that
// have no title, that cannot place the cursor, and that are hostile.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "compiled_description.hpp"
#include "game_screens.hpp"
#include "pty_driver.hpp"
#include "sanitized_build.hpp"
#include "terminal_state.hpp"
#include "tmux_driver.hpp"
#include "wrapped_game.hpp"

namespace {

using namespace game_screens;
using pty_driver::PtyOptions;
using pty_driver::PtyProgram;
using tmux_driver::Pane;
using tmux_driver::Snapshot;
using tmux_driver::TempDir;

// tmux's own description, with keys bound as descriptions of other terminals bind them:
// cursor-left and Backspace to ^H (adm3a, wy50 and some 260 more), suspend to ^Z (linux,
// putty), F2 to CR, F1 to a string that begins with ^A (the Wyse terminals).
constexpr const char* kControlKeys =
    "gamberi-keys|tmux with keys on control bytes,\n"
    "\tkcub1=^H, kbs=^H, kspd=^Z, kf2=\\r, kf1=^A@\\r, use=tmux-256color,\n";

TEST(TerminalDescriptions, KeysBoundToOneControlByteMeanWhatTheKeyTableSays) {
  TempDir dir;
  const std::string terminfo = compiled_description::compile(dir, kControlKeys);
  const struct {
    const char* what;
    std::string env;
    bool wyse_f1;  // the description knows F1 as ^A @ CR
  } terms[] = {
      {"linux, kspd=^Z", "TERM=linux", false},
      {"putty, kspd=^Z", "TERM=putty", false},
      {"a description with ^H, ^Z, CR and ^A @ CR bound", terminfo + " TERM=gamberi-keys", true},
  };
  for (const auto& t : terms) {
    SCOPED_TRACE(t.what);
    Pane pane(t.env + " " + game_command());
    ASSERT_TRUE(wrapped_game::pane_shows_row(pane, kOpeningPrompt));
    pane.keys({"Enter"});
    ASSERT_TRUE(wrapped_game::pane_shows_row(pane, kFirstQuestion));
    // 12, Backspace as ^H, F1 as a Wyse sends it (nothing), Enter: the line is 1.
    pane.keys({"12", "C-h"});
    if (t.wyse_f1) pane.bytes("\x01@\r");
    pane.keys({"Enter"});
    const Rows answered = stake(1, 10, 0, 30) + Rows{"1", kSecondQuestion};
    ASSERT_EQ(pane.wait_until([&](const Snapshot& s) { return s.rows == padded(answered); }).rows,
              padded(answered));
    // Ctrl+D ends the input: the console turns inactive. (Ctrl+Z, which kspd binds
    // here, suspends: terminal_job_control_test.cpp.)
    pane.keys({"C-d"});
    const Rows inactive = inactive_view(answered);
    ASSERT_EQ(pane.wait_until([&](const Snapshot& s) { return s.rows == inactive; }).rows,
              inactive);
    pane.keys({"Escape"});
    EXPECT_EQ(pane.wait_for_exit(), 255);
  }
}

// The texts of the OSC sequences in `out`.
std::vector<std::string> osc_starts(const std::string& out) {
  std::vector<std::string> found;
  for (std::size_t at = out.find("\x1b]"); at != std::string::npos;
       at = out.find("\x1b]", at + 1)) {
    found.push_back(out.substr(at + 2, 12));
  }
  return found;
}

TEST(TerminalDescriptions, TitleSequencesOnlyWhereTitlesAreShown) {
  const struct {
    const char* term;
    bool titled;
  } terms[] = {{"vt100", false}, {"vt220", false},       {"linux", false},
               {"rxvt", false},  {"xterm-mono", false},  {"xterm-256color", true},
               {"putty", true},  {"tmux-256color", true}};
  for (const auto& t : terms) {
    SCOPED_TRACE(t.term);
    PtyOptions options;
    options.term = t.term;
    PtyProgram game(GAMBERI_EXE, options);
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt));
    game.type("\x03");
    ASSERT_TRUE(game.read_until_contains(kInactiveHint));
    game.type("\r");
    ASSERT_TRUE(game.wait());
    // Neither the title while the game runs, nor the inactive one, nor a title stack.
    const std::vector<std::string> osc = osc_starts(game.output());
    EXPECT_EQ(osc.size(), t.titled ? 2u : 0u) << game.output();
    if (!t.titled) {
      EXPECT_EQ(terminal_state::left_by(game.output()).titles_pushed, 0);
      EXPECT_EQ(game.output().find("\x1b[22;"), std::string::npos);
    }
  }
}

// Taking the terminal's modes again, after Ctrl+L or a stop from outside, saves the title
// no second time: the title stack ends as it began, also where smcup itself pushes it.
TEST(TerminalDescriptions, TakenAgainTheTerminalKeepsOneTitleSaved) {
  const struct {
    const char* term;
    const char* again;  // what makes the game take the terminal's changes again
  } cases[] = {
      {"ms-terminal", "Ctrl+L"},
      {"ms-terminal", "SIGSTOP, SIGCONT"},
      {"xterm-256color", "Ctrl+L"},
      {"xterm-256color", "SIGSTOP, SIGCONT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + ", " + c.again);
    PtyOptions options;
    options.term = c.term;
    PtyProgram game(GAMBERI_EXE, options);
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt));
    const std::size_t before = game.output().size();
    if (std::string_view(c.again) == "Ctrl+L") {
      game.type("\x0c");
    } else {
      ASSERT_EQ(kill(game.pid(), SIGSTOP), 0);
      ASSERT_EQ(kill(game.pid(), SIGCONT), 0);
    }
    // Drawn anew: the opening's prompt comes again.
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt, before));
    game.type("\x03");
    ASSERT_TRUE(game.read_until_contains(kInactiveHint));
    game.type("\r");
    ASSERT_TRUE(game.wait());
    EXPECT_EQ(terminal_state::left_by(game.output()).titles_pushed, 0);
  }
}

TEST(TerminalDescriptions, WithoutCursorAddressingThePlainStreamsAreUsed) {
  for (const char* term : {"glasstty", "tek4014", "dumb"}) {
    SCOPED_TRACE(term);
    PtyOptions options;
    options.term = term;
    PtyProgram game(GAMBERI_EXE, options);
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt)) << game.output();
    const std::string& out = game.output();
    EXPECT_TRUE(
        out.starts_with("gamberi: the terminal cannot be driven (TERM=" + std::string(term) +
                        " cannot place the cursor); playing on plain streams\r\n"))
        << out;
    // Plain text: no escape sequence at all.
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
  }
}

TEST(TerminalDescriptions, OutOfDescriptorsSaysSoAndPlaysOnPlainStreams) {
  // From a limit that leaves no descriptor to spare after the libraries have loaded, up
  // to one that leaves enough: every start either drives the terminal or names the
  // descriptors that ran out, never a description that would be missing.
  // The sanitizers' runtime takes descriptors of its own whenever it checks an
  // object's type, and reports a fault where it finds none left.
  if (sanitized_build::kSanitized)
    GTEST_SKIP() << "a sanitized program needs descriptors of its own";
  const std::string refused = "gamberi: the terminal cannot be driven (";
  int out_of_descriptors = 0;
  bool drawn_at_the_largest = false;
  for (int limit = 4; limit <= 12; ++limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    PtyOptions options;
    options.descriptors = limit;
    PtyProgram game(GAMBERI_EXE, options);
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt)) << game.output();
    const std::string& out = game.output();
    if (out.starts_with(refused)) {
      const std::string line = out.substr(0, out.find('\n'));
      EXPECT_TRUE(line.find("out of file descriptors") != std::string::npos ||
                  line.find("Too many open files") != std::string::npos)
          << line;
      out_of_descriptors += line.find("out of file descriptors to ") != std::string::npos;
    } else {
      // The terminal's own full-screen mode, not plain text.
      EXPECT_TRUE(out.starts_with("\x1b[?1049h")) << out;
      drawn_at_the_largest = limit == 12;
    }
    game.hang_up();
    const auto ended = game.wait();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 255) << ended->status;
  }
  EXPECT_GT(out_of_descriptors, 0);
  EXPECT_TRUE(drawn_at_the_largest);
}

TEST(TerminalDescriptions, DescriptionsThatNoTerminalMatchesAreNamed) {
  const struct {
    const char* term;
    const char* reason;
  } cases[] = {
      {"gamberi-nonexistent", "names no terminal description, or only a generic one"},
      {"gamberi-hardcopy", "describes a hardcopy terminal"},
      {"gamberi-generic", "names a generic terminal description"},
  };
  TempDir dir;
  const std::string terminfo = compiled_description::compile(
      dir,
      "gamberi-hardcopy|a printing terminal,\n\thc, cols#80, cr=\\r, cud1=\\n, bel=^G,\n"
      "gamberi-generic|a generic type,\n\tgn, cup=\\E[%i%p1%d;%p2%dH, clear=\\E[H\\E[J,\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    PtyOptions options;
    options.term = c.term;
    options.environment = {terminfo};
    PtyProgram game(GAMBERI_EXE, options);
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt)) << game.output();
    EXPECT_TRUE(game.output().starts_with(
        "gamberi: the terminal cannot be driven (TERM=" + std::string(c.term) + " " + c.reason +
        "); playing on plain streams\r\n"))
        << game.output();
    game.hang_up();
    ASSERT_TRUE(game.wait());
  }
}

TEST(TerminalDescriptions, DescriptionsThatWouldMisleadTheDrawingAreRefused) {
  // Capabilities that read their numbers as text: tparm() would take the numbers for
  // addresses. On a terminal with more rows than the screen the game sets margins with
  // csr to scroll the screen's rows alone.
  const struct {
    const char* capability;
    const char* value;
  } cases[] = {
      {"csr", "%p1%s%p2%s"},
      {"cup", "\\E[%p1%s;%p2%sH"},
      {"hpa", "\\E[%p1%:-10sG"},
      {"vpa", "\\E[%p1%ld"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.capability) + "=" + c.value);
    TempDir dir;
    PtyOptions options{100, 300};
    options.term = "gamberi-hostile";
    options.environment = {compiled_description::compile(
        dir, std::string("gamberi-hostile|misleading,\n\t") + c.capability + "=" + c.value +
                 ", use=xterm-256color,\n")};
    PtyProgram game(GAMBERI_EXE, options);
    ASSERT_TRUE(game.read_until_contains(kOpeningPrompt)) << game.output();
    EXPECT_TRUE(game.output().starts_with(
        "gamberi: the terminal cannot be driven (TERM=gamberi-hostile has a description whose " +
        std::string(c.capability) + " takes text where numbers belong); playing on plain streams"))
        << game.output();
    game.hang_up();
    const auto ended = game.wait();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 255) << ended->status;
  }
}

TEST(TerminalDescriptions, LongEmergencyResetIsSentWhole) {
  // A reset far longer than any fixed buffer would have held: 300 SGR resets in rmcup.
  std::string rmcup = "\\E[?1049l";
  for (int i = 0; i < 300; ++i) rmcup += "\\E[m";
  rmcup += "\\E[23;0;0t";
  TempDir dir;
  PtyOptions options;
  options.term = "gamberi-long";
  options.environment = {compiled_description::compile(
      dir, "gamberi-long|long reset,\n\trmcup=" + rmcup + ", use=xterm-256color,\n")};
  PtyProgram game(GAMBERI_EXE, options);
  ASSERT_TRUE(game.read_until_contains(kOpeningPrompt));
  game.type("\r");
  ASSERT_TRUE(game.read_until_contains(kFirstQuestion));
  ASSERT_TRUE(game.settle());
  const std::size_t before = game.output().size();
  ASSERT_EQ(kill(game.pid(), SIGQUIT), 0);
  const auto ended = game.wait();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFSIGNALED(ended->status) && WTERMSIG(ended->status) == SIGQUIT);
  std::string sent = "\x1b[?1049l";
  for (int i = 0; i < 300; ++i) sent += "\x1b[m";
  sent += "\x1b[23;0;0t";
  EXPECT_NE(game.output().find(sent, before), std::string::npos) << game.output().substr(before);
  EXPECT_EQ(terminal_state::changed_by(game.output(), 25), "");
}

}  // namespace
