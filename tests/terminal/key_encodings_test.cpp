// The terminal's bytes as keys: extended encodings, the keypad, sequences split by
// pauses, the description's key strings, and a terminal without UTF-8.

#include "key_decoder_cases.hpp"

namespace {

using namespace key_decoder_cases;

// Feeds pieces of bytes to the key decoder and compares the keys that come out with the keys
// expected, in order. A table row holds a name, its pieces and its keys, and check takes the table
// with the decoder to try it on: one for UTF-8, one that knows key strings, one without UTF-8.
// Many rows end in a plain digit: if too little is swallowed, remains of the sequence show up as
// text; if too much, the digit is missing.
TEST(KeyDecoder, KeysInExtendedEncodingsMeanWhatTheySay) {
  // The modifier field is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Super 8, Hyper 16. So 99;5
  // is Ctrl+C, while 9 and 17 are Super and Hyper, which must not leave a bare 5 behind. A colon
  // in that field brings the event: 2 repeats, 3 releases.
  check(
      {
          {"modifyOtherKeys Ctrl+C", {b("\x1b[27;5;99~")}, {kBreak}},
          {"modifyOtherKeys Ctrl+Z and Ctrl+D",
           {b("\x1b[27;5;122~\x1b[27;5;100~")},
           {kSuspend, kEndInput}},
          {"CSI u Ctrl+L", {b("\x1b[108;5u")}, {kRedraw}},
          {"modifyOtherKeys Shift+Enter", {b("\x1b[27;2;13~")}, {kEnter}},
          {"modifyOtherKeys Ctrl+1 types nothing", {b("\x1b[27;5;49~")}, {}},
          {"modifyOtherKeys Alt+4", {b("\x1b[27;3;52~")}, {kEscape, text('4')}},
          {"CSI u digit", {b("\x1b[53u")}, {text('5')}},
          {"CSI u Enter", {b("\x1b[13u")}, {kEnter}},
          {"CSI u Backspace and Escape", {b("\x1b[127u\x1b[27u")}, {kErase, kEscape}},
          {"CSI u Ctrl+C and Ctrl+backslash", {b("\x1b[99;5u\x1b[92;5u")}, {kBreak, kBreak}},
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

// Except for X, which stands for =, the final byte less 0x40 is the character expected: q is 0x71
// and gives 0x31, the digit 1; M gives 0x0D, Enter.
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
  std::vector<Piece> pieces;
  // Makes three pieces of 200 bytes and a last one of 4, so the final byte H comes only with the
  // fourth; substr stops at the string's end by itself.
  for (std::size_t at = 0; at < long_csi.size(); at += 200)
    pieces.push_back(b(long_csi.substr(at, 200)));
  pieces.push_back(b("7"));
  // Only kPause ends a sequence early: after it, the 4 behind ESC [1;2;3 is a typed digit and no
  // longer part of a parameter.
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

TEST(KeyDecoder, KeyStringsOfTheDescription) {
  // Key strings as real descriptions have them: the Linux console's F1, which goes on
  // where ECMA-48 ends; rxvt's Shift+Home, which ends where ECMA-48 goes on; a Wyse's
  // F1, which begins with a control byte; an SCO console's F1, which is the old mouse
  // report's start; and bindings of single bytes, which never count.
  console::terminal::KeyStrings strings;
  for (const char* s : {"\x1b[[A", "\x1b[7$", "\x01@\r", "\x1b[M", "\x1a", "\x08", "\r", "\x1bOw",
                        "\x03x", "\x1b\x1b[A"}) {
    strings.add(s);
  }
  const Decoder described(true, strings);
  // When the start of a key string leads nowhere, its bytes count as they would without the
  // description. ESC [ [ is a whole CSI ending in the second bracket, so only the 2 is typed; ^A
  // types nothing, so @6 remains. Ctrl+C begins a key string too, but its row has no pause: the
  // break must come at once.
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
          {"Ctrl+Z still suspends though kspd binds it", {b("\x1a")}, {kSuspend}},
          {"Ctrl+H still erases though kcub1 binds it", {b("\x08")}, {kErase}},
          {"Enter still ends the line though kf2 binds it", {b("\r")}, {kEnter}},
          {"Ctrl+C never waits for a key string", {b("\x03")}, {kBreak}},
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

TEST(KeyDecoder, WithoutUtf8OnlyAsciiIsText) {
  // Some literals are split because a hex escape takes every hex digit after it: \x9b directly
  // before 15 would be read as one escape.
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
  for (char c : std::string("\x1b[12")) d.feed(static_cast<unsigned char>(c), out);
  // ESC [12 still lacks its final byte. Without the reset, the 4 fed below would be one more
  // parameter digit and out would stay empty.
  EXPECT_TRUE(d.midway());
  d.reset();
  EXPECT_FALSE(d.midway());
  d.feed('4', out);
  EXPECT_EQ(out, std::vector<Key>{text('4')});
}

}  // namespace
