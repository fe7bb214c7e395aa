// The terminal's bytes as keys: typing, the key table, escape sequences and control
// strings consumed whole, the description's key strings, extended key encodings, and
// sequences split by pauses.

#include "console/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console::terminal_keys {
// Names in failure messages instead of bytes.
void PrintTo(const Key& k, std::ostream* os) {
  // The kind's numeric value is the index, so the order here must stay that of Key::Kind; a kind
  // past the sixth would read beyond the array.
  static const char* const names[] = {"text",         "enter",     "backspace",
                                      "end_of_input", "break_key", "escape"};
  *os << names[static_cast<int>(k.kind)] << "(" << static_cast<int>(k.byte) << ")";
}
}  // namespace console::terminal_keys

namespace {

using console::terminal_keys::Decoder;
using console::terminal_keys::Key;
using Kind = Key::Kind;

// Bytes as the terminal sends them, or a pause long enough to end what has begun.
struct Piece {
  std::string bytes;
  bool pause = false;
};
// With no bytes of its own, this piece only makes decode call expire.
const Piece kPause{"", true};
Piece b(std::string bytes) { return {std::move(bytes)}; }

// The decoder comes by value, so every call works on its own copy. What one case leaves half begun
// cannot reach the next, even though the cases share one decoder.
std::vector<Key> decode(const std::vector<Piece>& pieces, Decoder decoder) {
  std::vector<Key> out;
  for (const Piece& p : pieces) {
    // Expiry comes before the piece's bytes. Pieces without a pause are fed straight on, so a
    // sequence split between them continues as if it had come in one.
    if (p.pause) decoder.expire(out);
    // Plain char may be signed; the cast keeps a byte such as \xe8 at 232 rather than a negative
    // number.
    for (char c : p.bytes) decoder.feed(static_cast<unsigned char>(c), out);
  }
  return out;
}

Key key(Kind kind, unsigned char byte = 0) { return Key{kind, byte}; }
Key text(unsigned char byte) { return key(Kind::text, byte); }
// Makes one text key per byte, not per character, so a string given here has to hold the
// single-byte values the decoder gives, never UTF-8.
std::vector<Key> texts(const std::string& s) {
  std::vector<Key> out;
  for (char c : s) out.push_back(text(static_cast<unsigned char>(c)));
  return out;
}
// An Escape key is expected with byte 0, the default of key(), not 27.
const Key kEscape = key(Kind::escape);
// This is the carriage return's Enter. A line feed gives the same kind with byte 10, so a case for
// it spells out its key instead of using this constant.
const Key kEnter = key(Kind::enter, 13);

struct Case {
  const char* name;
  std::vector<Piece> pieces;
  std::vector<Key> expected;
};

// The expectation doesn't stop the loop: after a failing case the rest still run, and the trace
// puts the case's name into the message.
void check(const std::vector<Case>& cases, const Decoder& decoder) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.pieces, decoder), c.expected);
  }
}

// True turns UTF-8 on; the empty list means that no key strings of a description are known, so
// only the decoder's general rules apply.
const Decoder kUtf8(true, {});

// Characters arrive as UTF-8 and leave as one Windows-1252 byte: the euro sign's three bytes give
// 0x80. Characters without such a byte give no key. In the broken sequence, \xe8 and \xc3 announce
// bytes that never follow, so they are dropped, while the digits that interrupt them still count:
// 1245.
TEST(KeyDecoder, TypingAndTheKeyTable) {
  // Literals are split after a hex escape because \x takes in every hex digit that follows:
  // "\xe82" would be a single escape. The string of controls gives its length, 4, since the zero
  // byte in it would otherwise end it.
  check(
      {
          {"digit", {b("4")}, {text('4')}},
          {"blank", {b(" ")}, {text(' ')}},
          {"carriage return", {b("\r")}, {kEnter}},
          {"line feed", {b("\n")}, {key(Kind::enter, 10)}},
          {"Ctrl+H", {b("\x08")}, {key(Kind::backspace, 8)}},
          {"DEL", {b("\x7f")}, {key(Kind::backspace, 127)}},
          {"Ctrl+Z", {b("\x1a")}, {key(Kind::end_of_input, 26)}},
          {"Ctrl+D", {b("\x04")}, {key(Kind::end_of_input, 4)}},
          {"Ctrl+C", {b("\x03")}, {key(Kind::break_key, 3)}},
          {"Ctrl+backslash", {b("\x1c")}, {key(Kind::break_key, 28)}},
          {"tab and other controls", {b(std::string("\x09\x01\x00\x1f", 4))}, {}},
          {"u grave", {b("ù")}, {text(0xF9)}},
          {"pound", {b("£")}, {text(0xA3)}},
          {"euro, from the 0x80 row", {b("€")}, {text(0x80)}},
          {"y diaeresis", {b("ÿ")}, {text(0xFF)}},
          {"C1 controls that begin nothing, in UTF-8",
           {b("\xc2\x80\xc2\x85\xc2\x9c"
              "5")},
           {text('5')}},
          {"characters Windows-1252 lacks", {b("一Ā😀")}, {}},
          {"a broken UTF-8 sequence loses no key after it",
           {b("1\xe8"
              "2\xc3"
              "4\xff"
              "5")},
           texts("1245")},
          {"nothing pending at a pause", {b("1"), kPause}, {text('1')}},
          {"a character cut short by a pause",
           {b("\xc3"), kPause,
            b("\xa8"
              "7")},
           {text('7')}},
      },
      kUtf8);
}

// A CSI sequence runs up to its final byte: in "\x1b[1;5A7" that is A, so just the 7 is typed. A
// control such as Enter, Ctrl+C or a new Escape breaks the sequence off and still counts as a key
// itself. Escape before an ordinary key gives two keys, and Escape before an arrow gives the
// Escape alone. The byte \x9b opens a CSI both bare and as the UTF-8 pair \xc2\x9b.
TEST(KeyDecoder, EscapeSequencesAreConsumedWhole) {
  check(
      {
          {"lone Escape, then a pause", {b("\x1b"), kPause}, {kEscape}},
          {"Escape, then a digit: Alt+5",
           {b("\x1b"
              "5")},
           {kEscape, text('5')}},
          {"Escape, then Enter", {b("\x1b\r")}, {kEscape, kEnter}},
          {"two Escapes", {b("\x1b\x1b"), kPause}, {kEscape, kEscape}},
          {"Escape before an arrow", {b("\x1b\x1b[D")}, {kEscape}},
          {"keys without a character",
           {b("\x1b[D\x1b[A\x1bOP\x1b[3~\x1b[2~\x1b[H\x1b[F\x1b[6~\x1b[5~\x1b[1;5A\x1b[Z")},
           {}},
          {"unknown CSI sequence swallowed", {b("\x1b[1;5A7")}, {text('7')}},
          {"CSI with intermediate byte", {b("\x1b[2 q8")}, {text('8')}},
          {"unknown SS3 sequence swallowed", {b("\x1bO2Q9")}, {text('9')}},
          {"CSI cut short by Enter", {b("\x1b[12\r")}, {kEnter}},
          {"CSI cut short by Ctrl+C", {b("\x1b[12\x03")}, {key(Kind::break_key, 3)}},
          {"CSI cut short by a new Escape",
           {b("\x1b[1\x1b"
              "5")},
           {kEscape, text('5')}},
          {"C1 CSI as a byte",
           {b("\x9b"
              "15~7")},
           {text('7')}},
          {"C1 CSI in UTF-8",
           {b("\xc2\x9b"
              "15~7")},
           {text('7')}},
          {"ESC # 8",
           {b("\x1b#8"
              "1")},
           {text('1')}},
          {"ESC ( B and ESC SP F",
           {b("\x1b(B\x1b F"
              "2")},
           {text('2')}},
          {"ST on its own", {b("\x1b\\3")}, {text('3')}},
          {"focus events",
           {b("\x1b[I\x1b[O"
              "4")},
           {text('4')}},
          {"cursor position and device attribute reports",
           {b("\x1b[12;40R\x1b[?64;1;2c5")},
           {text('5')}},
          {"bracketed paste marks, the text between typed",
           {b("\x1b[200~12\x1b[201~")},
           texts("12")},
      },
      kUtf8);
}

// Unlike a CSI, these strings have no final byte: letters and digits inside them are swallowed
// until BEL or ST. An Escape in the string is either the start of ST, when a backslash follows, or
// the start of a new sequence. In "\x1b]2;ab\x1b[A1" it is the latter, so the arrow is swallowed
// too and the 1 is typed.
TEST(KeyDecoder, ControlStringsAreConsumedWhole) {
  check(
      {
          {"OSC ended by BEL",
           {b("\x1b]11;rgb:ffff/ffff/ffff\x07"
              "1")},
           {text('1')}},
          {"OSC ended by ST", {b("\x1b]11;rgb:0000/0000/0000\x1b\\2")}, {text('2')}},
          {"OSC with UTF-8 text", {b("\x1b]l titolo è\x1b\\3")}, {text('3')}},
          {"DCS", {b("\x1bP1$r0;1m\x1b\\4")}, {text('4')}},
          {"APC", {b("\x1b_Gi=1;OK\x1b\\5")}, {text('5')}},
          {"PM", {b("\x1b^private\x1b\\6")}, {text('6')}},
          {"SOS", {b("\x1bXstart of string\x1b\\7")}, {text('7')}},
          {"C1 OSC and ST as bytes",
           {b("\x9d"
              "2;x\x9c"
              "8")},
           {text('8')}},
          {"C1 DCS and ST in UTF-8",
           {b("\xc2\x90"
              "q\xc2\x9c"
              "9")},
           {text('9')}},
          {"a string broken by Enter: Enter counts", {b("\x1b]2;ab\r")}, {kEnter}},
          {"a string cut short by a new sequence", {b("\x1b]2;ab\x1b[A1")}, {text('1')}},
      },
      kUtf8);
}

// After "\x1b[M" the old report has three more values, which may look like typed keys: the 5 in
// "\x1b[M 5%" is a position. A value may be a bare byte or a UTF-8 pair, and the decoder must tell
// them apart: \xe0\xff counts as two values, \xc3\xa0 as one. Taking too few would type part of
// the report, too many would eat the next key. The SGR and 1015 forms end at their final letter
// like other CSI sequences.
TEST(KeyDecoder, MouseReportsAreConsumedWhole) {
  check(
      {
          {"X10 report of a click", {b("\x1b[M 5%\x1b[M#5%1")}, {text('1')}},
          {"X10 report with 8-bit positions",
           {b("\x1b[M \xe0\xff"
              "2")},
           {text('2')}},
          {"1005 report: positions in UTF-8",
           {b("\x1b[M \xc3\xa0\xc3\xa0"
              "3")},
           {text('3')}},
          {"SGR report", {b("\x1b[<0;5;5M\x1b[<0;5;5m4")}, {text('4')}},
          {"1015 report", {b("\x1b[32;5;5M5")}, {text('5')}},
      },
      kUtf8);
}

// The modifier number is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Super 8, Hyper 16. So 5 is
// Ctrl, and with 99, the letter c, it gives byte 99 - 96 = 3, the break key. Ctrl+1 has no control
// byte and gives nothing; Alt gives an Escape before its key, as the plain encoding does. After a
// colon, 2 is a repeat, which types again, and 3 a release, which doesn't. Numbers too large to be
// a key or modifier must give no key rather than wrap to one.
TEST(KeyDecoder, KeysInExtendedEncodingsMeanWhatTheySay) {
  check(
      {
          {"modifyOtherKeys Ctrl+C", {b("\x1b[27;5;99~")}, {key(Kind::break_key, 3)}},
          {"modifyOtherKeys Ctrl+Z and Ctrl+D",
           {b("\x1b[27;5;122~\x1b[27;5;100~")},
           {key(Kind::end_of_input, 26), key(Kind::end_of_input, 4)}},
          {"modifyOtherKeys Shift+Enter", {b("\x1b[27;2;13~")}, {kEnter}},
          {"modifyOtherKeys Ctrl+1 types nothing", {b("\x1b[27;5;49~")}, {}},
          {"modifyOtherKeys Alt+4", {b("\x1b[27;3;52~")}, {kEscape, text('4')}},
          {"CSI u digit", {b("\x1b[53u")}, {text('5')}},
          {"CSI u Enter", {b("\x1b[13u")}, {kEnter}},
          {"CSI u Backspace and Escape",
           {b("\x1b[127u\x1b[27u")},
           {key(Kind::backspace, 127), kEscape}},
          {"CSI u Ctrl+C and Ctrl+backslash",
           {b("\x1b[99;5u\x1b[92;5u")},
           {key(Kind::break_key, 3), key(Kind::break_key, 28)}},
          {"CSI u Shift+a", {b("\x1b[97;2u")}, {text('A')}},
          {"CSI u Shift with the shifted key", {b("\x1b[52:36;2u")}, {text('$')}},
          {"CSI u with the text it types", {b("\x1b[232;1;232u")}, {text(0xE8)}},
          {"CSI u release types nothing", {b("\x1b[53;1:3u")}, {}},
          {"CSI u repeat types again", {b("\x1b[53;1:2u")}, {text('5')}},
          {"kitty keypad digits and Enter",
           {b("\x1b[57399u\x1b[57408u\x1b[57414u")},
           {text('0'), text('9'), kEnter}},
          {"kitty function keys type nothing", {b("\x1b[57376u\x1b[57441;2u")}, {}},
          {"Super and Hyper combinations type nothing", {b("\x1b[53;9u\x1b[53;17u")}, {}},
          {"kitty's flags report is no key", {b("\x1b[?1u")}, {}},
          {"numbers too large", {b("\x1b[99999999999999;5u\x1b[27;99999999999;99~")}, {}},
      },
      kUtf8);
}

// Most of these letters lie 0x40 above the character they type: q is 0x71 and gives 0x31, the
// digit 1; M is 0x4D and gives 13, Enter. X for the equals sign breaks that pattern, so it can't
// be derived the same way.
TEST(KeyDecoder, KeypadInApplicationModeTypesItsCharacters) {
  check(
      {
          {"digits and Enter",
           {b("\x1bOq\x1bOp\x1bOy\x1bOM")},
           {text('1'), text('0'), text('9'), kEnter}},
          {"signs and the decimal point",
           {b("\x1bOm\x1bOk\x1bOj\x1bOo\x1bOn\x1bOl\x1bOX")},
           texts("-+*/.,=")},
          {"as C1 SS3", {b("\x8fq\xc2\x8fr")}, texts("12")},
          {"with modifiers, nothing", {b("\x1bO5q")}, {}},
      },
      kUtf8);
}

TEST(KeyDecoder, SequencesSplitByShortPausesAreStillWhole) {
  // Each piece arrives on its own, as over a slow link; no pause between them is long
  // enough to end the sequence.
  const std::string long_csi = "\x1b[" + std::string(600, ';') + "1H";
  // The pieces start at 0, 200, 400 and 600; substr stops at the string's end, so the fourth is
  // just ";;1H". The final byte H is in that one, and the decoder has to stay inside the sequence
  // through three full pieces without typing a semicolon.
  std::vector<Piece> pieces;
  for (std::size_t at = 0; at < long_csi.size(); at += 200)
    pieces.push_back(b(long_csi.substr(at, 200)));
  pieces.push_back(b("7"));
  // The cases with kPause are the counterpart: expiry drops an unfinished CSI or string, and what
  // comes next is typed as new. After a lone Escape, the pause makes it a key, so the bracket that
  // follows is plain text and opens nothing.
  check(
      {
          {"F5 in two pieces", {b("\x1b"), b("[15~"), b("1")}, {text('1')}},
          {"an SGR mouse report in three pieces", {b("\x1b[<0;"), b("5;"), b("5M2")}, {text('2')}},
          {"a 602-byte CSI in pieces of 200", pieces, {text('7')}},
          {"an OSC reply in pieces",
           {b("\x1b]11;rgb:"), b("ffff/ffff"),
            b("/ffff\x07"
              "3")},
           {text('3')}},
          {"a sequence cut short by a pause types nothing of it",
           {b("\x1b[1;2;3"), kPause, b("4")},
           {text('4')}},
          {"a string cut short by a pause", {b("\x1b]2;title"), kPause, b("5")}, {text('5')}},
          {"Escape, a pause, then a bracket is typed",
           {b("\x1b"), kPause, b("[")},
           {kEscape, text('[')}},
      },
      kUtf8);
}

// A key string takes precedence over the general rules only when it arrives complete. If another
// byte or a pause breaks it off, what had come is read by the general rules: "\x01@6" gives
// nothing for \x01, then types @ and 6.
TEST(KeyDecoder, KeyStringsOfTheDescription) {
  // Key strings as real descriptions have them: the Linux console's F1, which goes on
  // where ECMA-48 ends; rxvt's Shift+Home, which ends where ECMA-48 goes on; a Wyse's
  // F1, which begins with a control byte; an SCO console's F1, which is the old mouse
  // report's start; and bindings of single bytes, which never count.
  const Decoder described(
      true, {"\x1b[[A", "\x1b[7$", "\x01@\r", "\x1b[M", "\x1a", "\x08", "\r", "\x1bOw",
             "\x03"
             "x",
             "\x1b\x1b[A"});
  // In "\x1b[[A1" the second bracket would by itself be a final byte, and A would be typed; the
  // key string makes A part of the key. In "\x1b[7$4" it ends the key at the dollar sign, so the 4
  // isn't taken in. "\x1b\x1b[A" is now one key, where the decoder without key strings gives an
  // Escape for such a start. Ctrl+C breaks at once although a listed string begins with it, and
  // the keypad's 7 is still typed although its string is listed.
  check(
      {
          {"Linux F1", {b("\x1b[[A1")}, {text('1')}},
          {"the start of Linux F1, then a key", {b("\x1b[[2")}, {text('2')}},
          {"the start of Linux F1, then a pause", {b("\x1b[["), kPause, b("3")}, {text('3')}},
          {"rxvt Shift+Home", {b("\x1b[7$4")}, {text('4')}},
          {"Wyse F1", {b("\x01@\r5")}, {text('5')}},
          {"the start of Wyse F1, then a key", {b("\x01@6")}, texts("@6")},
          {"the start of Wyse F1, then a pause", {b("\x01@"), kPause, b("7")}, texts("@7")},
          {"^A alone", {b("\x01"), kPause}, {}},
          {"SCO F1 is a key, not a mouse report",
           {b("\x1b[M"
              "8")},
           {text('8')}},
          {"Ctrl+Z still ends input though kspd binds it",
           {b("\x1a")},
           {key(Kind::end_of_input, 26)}},
          {"Ctrl+H still erases though kcub1 binds it", {b("\x08")}, {key(Kind::backspace, 8)}},
          {"Enter still ends the line though kf2 binds it", {b("\r")}, {kEnter}},
          {"Ctrl+C never waits for a key string", {b("\x03")}, {key(Kind::break_key, 3)}},
          {"the keypad's 7 under its description name", {b("\x1bOw")}, {text('7')}},
          {"Alt+Up as a description has it",
           {b("\x1b\x1b[A"
              "1")},
           {text('1')}},
          {"two Escapes that begin Alt+Up, then a key",
           {b("\x1b\x1b"
              "2")},
           {kEscape, kEscape, text('2')}},
      },
      described);
}

// Bytes from 0x80 up are dropped here instead of being read as characters, but \x9b still opens a
// CSI, and strings still swallow them up to their end.
TEST(KeyDecoder, WithoutUtf8OnlyAsciiIsText) {
  check(
      {
          {"ASCII", {b("a1")}, texts("a1")},
          {"8-bit bytes are no text",
           {b("\xe8\xf9"
              "2")},
           {text('2')}},
          {"C1 CSI as a byte",
           {b("\x9b"
              "15~3")},
           {text('3')}},
          {"8-bit bytes inside a string",
           {b("\x1b]2;\xe8\x07"
              "4")},
           {text('4')}},
      },
      Decoder(false, {}));
}

TEST(KeyDecoder, ResetForgetsWhatHasBegun) {
  Decoder d(true, {});
  std::vector<Key> out;
  // Stops before a final byte, so the sequence is still open. Without the reset, the 4 fed below
  // would be one more digit of its parameter and give no key.
  for (char c : std::string("\x1b[12")) d.feed(static_cast<unsigned char>(c), out);
  EXPECT_TRUE(d.midway());
  d.reset();
  EXPECT_FALSE(d.midway());
  d.feed('4', out);
  // The list spans both halves of the test, so this also shows that the abandoned start gave no
  // key.
  EXPECT_EQ(out, std::vector<Key>{text('4')});
}

}  // namespace
