#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/utf8.hpp"
#include "key_strings.hpp"
#include "terminal_keys.hpp"

// Turns the bytes a terminal sends into keys. What the terminal sends besides typing,
// the key sequences of keys that type nothing and the terminal's own reports, is
// consumed whole and never typed:
// - escape sequences as ECMA-48 builds them: CSI (ESC [ or the C1 byte 0x9B) with its
//   parameter and intermediate bytes up to its final byte, SS3 (ESC O, 0x8F) and its
//   final byte, ESC with intermediate bytes (ESC # 8) up to their final byte, and the
//   control strings OSC, DCS, SOS, PM and APC up to ST or BEL;
// - mouse reports, including the old form CSI M and three bytes;
// - the key strings of the terminal description, which may end where ECMA-48 says
//   nothing ends (rxvt's ESC [ 7 $) or go on where it ends (the Linux console's
//   ESC [ [ A), or begin with a control byte (a Wyse's F1, ^A @ CR).
// Keys reported in an extended encoding mean what they say (extended_keys.hpp), and the
// keypad's SS3 sequences type their characters. A single byte always means what the
// key table says (terminal_keys.hpp), whatever the description binds to it.
//
// A sequence, once begun, goes on for as long as its bytes come; the caller says when
// none has come for kSequencePauseMs, and the sequence is then over, cut short: what it
// held is still not typed. An Escape followed by no sequence is a key of its own (and
// Escape followed by a key, as Alt+key is sent, is Escape and that key).
namespace console::terminal_keys {

constexpr int kSequencePauseMs = 500;

class Decoder {
 public:
  // Typed text comes as UTF-8 when `utf8`; otherwise only ASCII is text. `key_strings`
  // are the description's key strings (capabilities.hpp); those of one byte or more
  // than 64, and those that begin with a character that types or edits, are not taken.
  Decoder(bool utf8, terminal::KeyStrings key_strings);
  // The key strings, where they come after the decoder was made; before the first
  // byte, since a sequence begun may have been taken for none.
  void learn(terminal::KeyStrings key_strings);

  // The keys that `byte` completes go to `out`.
  void feed(unsigned char byte, std::vector<Key>& out);
  // Whether a sequence or a character has begun and waits for its next byte.
  bool midway() const { return state_ != State::ground || text_.midway(); }
  // No byte has come for kSequencePauseMs: what has begun is over.
  void expire(std::vector<Key>& out);
  // Forgets whatever has begun.
  void reset();

 private:
  enum class State {
    ground,
    escape,               // ESC
    escape_intermediate,  // ESC and intermediate bytes
    csi,
    ss3,
    control_string,  // OSC, DCS, SOS, PM, APC
    string_escape,   // an ESC inside a control string: ST, or the string is over
    mouse,           // the three bytes after CSI M
    key_string,      // only a key string of the description goes on
  };
  // What a byte does to the ECMA-48 sequence under way.
  struct Step {
    enum class Kind { goes_on, ended, broken } kind;
    std::vector<Key> keys;   // what the sequence stood for, once it has ended or broken
    std::u32string retaken;  // when broken: the last units, to be taken afresh
  };

  // How the sequence so far stands to the description's key strings: it is one of
  // them, and a longer one begins with it.
  struct Match {
    bool whole = false;
    bool longer = false;
  };
  Match match();
  void unit(char32_t u, std::vector<Key>& out);
  void begin(char32_t u, std::vector<Key>& out);
  Step step(char32_t u);
  Step step_csi(char32_t u);
  void mouse_byte(unsigned char byte, std::vector<Key>& out);
  void end(std::vector<Key> keys, std::vector<Key>& out);
  // Ends the sequence with what its settled front stood for and takes the rest afresh.
  void settle(std::vector<Key>& out);
  void retake(const std::u32string& units, std::vector<Key>& out);
  std::vector<Key> key_string_meaning() const;

  bool utf8_;
  // The key strings as match() takes them: their units end to end in one string (a
  // description has a hundred or two, which one allocation holds, where a string each
  // would take as many), and each as where it stands there, sorted by their units.
  struct KeyString {
    std::uint32_t at;
    std::uint32_t size;
  };
  struct KeyTable {
    std::u32string units;
    std::vector<KeyString> sorted;
    std::u32string_view of(KeyString k) const {
      return std::u32string_view(units).substr(k.at, k.size);
    }
  };
  // Made from key_strings_ when a sequence first needs it: most games never see one, and
  // making it is most of what making a decoder costs.
  const KeyTable& key_table();

  terminal::KeyStrings key_strings_;  // as given, until the table is made
  std::optional<KeyTable> key_table_;
  utf8::Decoder text_;
  State state_ = State::ground;
  std::u32string sequence_;  // its first kMaxKept units
  bool overflowed_ = false;
  // The front of the sequence whose meaning is settled while a longer key string may
  // still go on, and that meaning.
  std::size_t settled_length_ = 0;
  std::vector<Key> settled_keys_;
  int mouse_left_ = 0;
  bool mouse_continuation_ = false;
};

}  // namespace console::terminal_keys
