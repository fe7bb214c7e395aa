/*
 * Feeds single edits to a line editor and checks what each step echoes and what line comes of it.
 * Feeding an edit gives a step with an echo and an outcome. While the outcome is editing, the line
 * is read with typed(); once it has ended, take_line() hands it over and leaves the editor empty
 * for the next. The last test goes through line_after() instead, which turns a step into a line,
 * nothing, or an exception.
 */
#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/session_ended.hpp"

namespace {

using console::Edit;
using console::LineEditor;
using Outcome = LineEditor::Outcome;
using Edits = std::vector<Edit>;

struct EditCase {
  const char* name;
  Edits keys;
  Outcome outcome;   // of the last key
  std::string line;  // delivered, or still being typed
  std::string echo;  // of all keys together
};

Edits text(const std::string& s) {
  Edits out;
  for (char c : s) out.push_back(Edit::character(static_cast<unsigned char>(c)));
  return out;
}
// The left operand is a copy, so it can be extended and returned without touching the caller's
// list.
Edits operator+(Edits a, const Edits& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const Edit kErase = Edit::erase();
const Edit kEnter = Edit::end_line();

// An erase echoes a single \b, so "12", erase and Enter echo "12\b\n" but deliver "1\n". The end
// of input delivers what was typed without a line feed and echoes nothing, whereas a break leaves
// the line empty though its characters were echoed.
TEST(LineEditor, Keys) {
  const EditCase cases[] = {
      {"enter delivers the line with a line feed", text("12") + Edits{kEnter}, Outcome::line_ended,
       "12\n", "12\n"},
      {"enter alone", {kEnter}, Outcome::line_ended, "\n", "\n"},
      {"backspace erases the last character", text("12") + Edits{kErase, kEnter},
       Outcome::line_ended, "1\n", "12\b\n"},
      {"backspace on an empty line echoes nothing", {kErase, kErase}, Outcome::editing, "", ""},
      {"tab and escape are ignored",
       text("1\t\x1b"
            "2"),
       Outcome::editing, "12", "12"},
      {"ctrl+z at the start ends input with nothing",
       {Edit::end_input()},
       Outcome::input_ended,
       "",
       ""},
      {"ctrl+z after a digit keeps the digit", text("5") + Edits{Edit::end_input()},
       Outcome::input_ended, "5", "5"},
      {"ctrl+c breaks and drops the line", text("42") + Edits{Edit::break_off()},
       Outcome::break_requested, "", "42"},
      {"high characters are typed as one byte", text("\xE8\xA3"), Outcome::editing, "\xE8\xA3",
       "\xE8\xA3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineEditor ed;
    LineEditor::Step step;
    std::string echo;
    for (const Edit& k : c.keys) {
      // Overwritten for each key, so after the loop it holds the last key's step; a case therefore
      // needs at least one key.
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
  // The test relies on 600 being no less than kMaxTyped. Characters past the limit echo nothing,
  // so the echo's length shows how many were taken.
  for (int i = 0; i < 600; ++i) echo += ed.feed(Edit::character('x')).echo;
  EXPECT_EQ(echo, std::string(LineEditor::kMaxTyped, 'x'));
  EXPECT_EQ(ed.feed(kEnter).echo, "\n");
  // The line feed comes on top of the limit: a full line is delivered with kMaxTyped + 1 bytes.
  EXPECT_EQ(ed.take_line(), std::string(LineEditor::kMaxTyped, 'x') + "\n");
  // The next line starts empty.
  EXPECT_EQ(ed.feed(Edit::character('7')).echo, "7");
  EXPECT_EQ(ed.typed(), "7");
}

TEST(LineEditor, BackspaceMakesRoomInAFullLine) {
  LineEditor ed;
  for (std::size_t i = 0; i < LineEditor::kMaxTyped; ++i) ed.feed(Edit::character('1'));
  EXPECT_EQ(ed.feed(Edit::character('2')).echo, "");
  EXPECT_EQ(ed.feed(kErase).echo, "\b");
  EXPECT_EQ(ed.feed(Edit::character('2')).echo, "2");
  EXPECT_EQ(ed.typed().back(), '2');
}

// What a read hands over from the editor's steps: nothing while typing, the line with
// what ended it, and a break that ends the session and leaves no line for later.
TEST(LineEditor, LineAfterEachStep) {
  LineEditor ed;
  EXPECT_EQ(ed.line_after(ed.feed(Edit::character('4'))), std::nullopt);
  const std::optional<console::Line> line = ed.line_after(ed.feed(kEnter));
  // Asserted, not merely expected, because the lines below dereference the optional.
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->bytes, "4\n");
  EXPECT_FALSE(line->ends_input);

  ed.line_after(ed.feed(Edit::character('7')));
  const std::optional<console::Line> last = ed.line_after(ed.feed(Edit::end_input()));
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->bytes, "7");
  EXPECT_TRUE(last->ends_input);

  // The 9 is pending when the break comes, so the empty line checked at the end shows that the
  // break dropped it.
  ed.feed(Edit::character('9'));
  try {
    ed.line_after(ed.feed(Edit::break_off()));
    // Reached only if no exception came; without it a break that throws nothing would go unnoticed
    // here.
    ADD_FAILURE() << "a break hands over a line";
  } catch (const console::SessionEnded& ended) {
    EXPECT_EQ(ended.how(), console::Ending::break_key);
  }
  EXPECT_EQ(ed.typed(), "");
}

}  // namespace
