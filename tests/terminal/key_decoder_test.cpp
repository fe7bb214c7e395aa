// The terminal's bytes as keys: typing and the key table, escape sequences, control
// strings and mouse reports consumed whole.

#include "key_decoder_cases.hpp"

namespace {

using namespace key_decoder_cases;

// Each input lists the exact keys it must give, so an empty list means that the bytes are consumed
// without a key. Characters are expected as single Windows-1252 bytes: the two UTF-8 bytes of ù
// become 0xF9, and the three of € become 0x80. A character with no such byte gives nothing.
TEST(KeyDecoder, TypingAndTheKeyTable) {
  // Every case starts from a fresh copy of kUtf8, so nothing half-read passes from one to the
  // next. Literals are split after some \x escapes because a hex escape takes in all the hex
  // digits that follow it. The controls with a NUL among them need the explicit length 4, or the
  // string would end before the NUL.
  check(
      {
          {"digit", {b("4")}, {text('4')}},
          {"blank", {b(" ")}, {text(' ')}},
          {"carriage return", {b("\r")}, {kEnter}},
          {"line feed", {b("\n")}, {kEnter}},
          {"Ctrl+H", {b("\x08")}, {kErase}},
          {"DEL", {b("\x7f")}, {kErase}},
          {"Ctrl+Z", {b("\x1a")}, {kSuspend}},
          {"Ctrl+L", {b("\x0c")}, {kRedraw}},
          {"Ctrl+D", {b("\x04")}, {kEndInput}},
          {"Ctrl+C", {b("\x03")}, {kBreak}},
          {"Ctrl+backslash", {b("\x1c")}, {kBreak}},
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

// The digit after most sequences shows where the decoder stopped: in "ESC [1;5A7" the 1 and 5 are
// parameters and only 7 is typed. A sequence ended too early would leak its digits as keys, and
// one ended too late would lose the 7.
TEST(KeyDecoder, EscapeSequencesAreConsumedWhole) {
  // An ESC may be a key or the start of a sequence, so a lone one is followed by a pause here
  // before Escape is expected. In "ESC ESC [D" the first is the key and the second begins the
  // arrow. Enter, Ctrl+C or a new ESC inside a CSI drops what was gathered, as the 12 in "ESC
  // [12", but still counts itself.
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
          {"CSI cut short by Ctrl+C", {b("\x1b[12\x03")}, {kBreak}},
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

// The text of a control string must not be taken for typing: the 11 of "ESC ]11;rgb:..." would
// otherwise be an answer to the game. The strings here end with BEL or with ST, which comes as ESC
// \, as the byte 0x9C, or as C2 9C in UTF-8.
TEST(KeyDecoder, ControlStringsAreConsumedWhole) {
  // The last two cases have no terminator. Enter ends the string and is still a key, so an
  // unfinished string cannot swallow it; an ESC that does not go on to ST begins a new sequence,
  // here an arrow without a key, after which 1 is typed.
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

// An X10 report goes on after its final M with three more bytes, which may be printable: in "ESC
// [M 5%" the blank, 5 and % belong to the report. Ending at M, as for other CSI sequences, would
// type the blank and the 5.
TEST(KeyDecoder, MouseReportsAreConsumedWhole) {
  // The same decoder must take positions both as raw bytes (E0 FF) and as UTF-8 pairs (C3 A0
  // twice), and lose no digit after either. In the SGR and 1015 reports the numbers come before M,
  // so that M ends the report and the next byte is typing.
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

}  // namespace
