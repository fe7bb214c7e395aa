#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::LineEditor;
using Outcome = LineEditor::Outcome;

struct EditCase {
  const char* name;
  std::vector<unsigned char> keys;
  Outcome outcome;   // of the last key
  std::string line;  // delivered, or still being typed
  std::string echo;  // of all keys together
};

std::vector<unsigned char> text(const std::string& s) { return {s.begin(), s.end()}; }
std::vector<unsigned char> operator+(std::vector<unsigned char> a, std::vector<unsigned char> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(LineEditor, Keys) {
  const EditCase cases[] = {
      {"enter delivers the line with a line feed", text("12") + std::vector<unsigned char>{13},
       Outcome::line_ended, "12\n", "12\n"},
      {"enter alone", {13}, Outcome::line_ended, "\n", "\n"},
      {"backspace erases the last character", text("12") + std::vector<unsigned char>{8, 13},
       Outcome::line_ended, "1\n", "12\b\n"},
      {"backspace on an empty line echoes nothing", {8, 8}, Outcome::editing, "", ""},
      {"tab and escape are ignored", text("1") + std::vector<unsigned char>{9, 27} + text("2"),
       Outcome::editing, "12", "12"},
      {"ctrl+z at the start ends input with nothing", {26}, Outcome::input_ended, "", ""},
      {"ctrl+z after a digit keeps the digit", text("5") + std::vector<unsigned char>{26},
       Outcome::input_ended, "5", "5"},
      {"ctrl+c breaks and drops the line", text("42") + std::vector<unsigned char>{3},
       Outcome::break_requested, "", "42"},
      {"high characters are typed as one byte",
       {0xE8, 0xA3},
       Outcome::editing,
       "\xE8\xA3",
       "\xE8\xA3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineEditor ed;
    LineEditor::Step step;
    std::string echo;
    for (unsigned char k : c.keys) {
      step = ed.feed(k);
      echo += step.echo;
    }
    EXPECT_EQ(step.outcome, c.outcome);
    EXPECT_EQ(step.outcome == Outcome::editing ? ed.typed() : ed.take_line(), c.line);
    EXPECT_EQ(echo, c.echo);
  }
}

TEST(LineEditor, FullLineIgnoresMoreButAlwaysTakesItsEnd) {
  LineEditor ed;
  std::string echo;
  for (int i = 0; i < 600; ++i) echo += ed.feed('x').echo;
  EXPECT_EQ(echo, std::string(LineEditor::kMaxTyped, 'x'));
  EXPECT_EQ(ed.feed(13).echo, "\n");
  EXPECT_EQ(ed.take_line(), std::string(LineEditor::kMaxTyped, 'x') + "\n");
  // The next line starts empty.
  EXPECT_EQ(ed.feed('7').echo, "7");
  EXPECT_EQ(ed.typed(), "7");
}

TEST(LineEditor, BackspaceMakesRoomInAFullLine) {
  LineEditor ed;
  for (std::size_t i = 0; i < LineEditor::kMaxTyped; ++i) ed.feed('1');
  EXPECT_EQ(ed.feed('2').echo, "");
  EXPECT_EQ(ed.feed(8).echo, "\b");
  EXPECT_EQ(ed.feed('2').echo, "2");
  EXPECT_EQ(ed.typed().back(), '2');
}

}  // namespace
