// The terminal's key decoder, fed what terminals send, under the key strings of every
// terminal description on the system.
//
// The input's first two bytes pick a description's key strings, the third how to read
// the rest:
// - freely: bytes as they come, with 0xFF for a pause long enough to end what has
//   begun and 0xFE before a byte taken as it stands. A pause must end what has begun,
//   and no byte may give more than one key (a sequence taken apart and read afresh
//   reads each byte once);
// - as tokens: typed characters, the key table's controls, a lone Escape, the
//   description's own key strings, terminal reports and control strings, and keys in
//   extended encodings, each whole, a pause after each that is not typing. The keys
//   must be exactly what each token stands for, worked out from the token alone.

#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "check.hpp"
#include "console/terminal/capabilities.hpp"
#include "console/terminal/key_decoder.hpp"
#include "console/utf8.hpp"
#include "terminfo_names.hpp"

namespace {

using console::terminal_keys::Decoder;
using console::terminal_keys::Key;
using console::terminal_keys::typed;

std::vector<std::vector<std::string>> g_key_sets;
// The same sets as the decoder takes them.
std::vector<console::terminal::KeyStrings> g_joined_key_sets;

// A key string the decoder takes, as key_decoder.hpp says: more than one byte and at
// most 64, beginning with ESC, a C1 control or a control byte that means nothing on
// its own.
bool taken(const std::string& s) {
  if (s.size() < 2 || s.size() > 64) return false;
  const auto first = static_cast<unsigned char>(s[0]);
  return first == 0x1b || (first >= 0x80 && first <= 0x9f) || (first < 0x20 && !typed(first));
}

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t next() { return at < size ? data[at++] : 0; }
};

void feed(Decoder& d, const std::string& bytes, std::vector<Key>& out) {
  for (char c : bytes) d.feed(static_cast<unsigned char>(c), out);
}

// A pause: whatever has begun ends, and ends for good within as many pauses as bytes
// fed since (a key string broken off is taken afresh, and may begin another).
void pause(Decoder& d, std::vector<Key>& out, std::size_t fed) {
  for (std::size_t i = 0; i <= fed && d.midway(); ++i) d.expire(out);
  FUZZ_REQUIRE(!d.midway());
}

void free_run(Decoder& d, Reader& in) {
  std::string fed;
  std::vector<Key> out;
  std::size_t since_pause = 0;
  while (in.more()) {
    std::uint8_t b = in.next();
    if (b == 0xFF) {
      pause(d, out, since_pause);
      since_pause = 0;
      continue;
    }
    if (b == 0xFE) b = in.next();
    fed += static_cast<char>(b);
    d.feed(b, out);
    ++since_pause;
  }
  pause(d, out, since_pause);
  FUZZ_REQUIRE(out.size() <= fed.size());
}

// The keys a token stands for, and its bytes; whether a pause follows it.
struct Token {
  std::string bytes;
  std::vector<Key> keys;
  bool pause_after = true;
};

Token make_token(Reader& in, const std::vector<std::string>& keys,
                 const std::set<std::string>& key_set, bool utf8) {
  static const char32_t kTyped[] = {U'0', U'7', U' ',      U'a',      U'Z',      U'[',
                                    U'O', U'~', U'\u00e8', U'\u00f9', U'\u00a3', U'\u20ac'};
  static const unsigned char kControls[] = {'\r', '\n', 8, 127, 3, 4, 26, 28};
  static const char kFinals[] = "ABCDEFGHPQRSZcnRtIOmq";
  const std::uint8_t kind = in.next() % 7;
  const std::uint8_t arg = in.next();
  Token t;
  switch (kind) {
    case 0: {
      const char32_t c = kTyped[arg % std::size(kTyped)];
      if (c >= 0x80 && !utf8) return t;
      console::utf8::append(t.bytes, c);
      t.keys.push_back(*typed(c));
      t.pause_after = false;
      return t;
    }
    case 1: {
      const unsigned char c = kControls[arg % std::size(kControls)];
      t.bytes.assign(1, static_cast<char>(c));
      t.keys.push_back(*typed(c));
      t.pause_after = false;
      return t;
    }
    case 2:
      t.bytes = "\x1b";
      t.keys.push_back(*typed(0x1b));
      return t;
    case 3: {
      if (keys.empty()) return t;
      const std::string& s = keys[(arg | (in.next() << 8)) % keys.size()];
      t.bytes = s;
      // A keypad key in application mode types its character: SS3 and a final byte,
      // SS3 in 7 bits or in 8.
      const bool ss3 =
          (s.size() == 3 && s.starts_with("\x1bO")) || (s.size() == 2 && s[0] == '\x8f');
      if (ss3) {
        if (auto c =
                console::terminal_keys::keypad_character(static_cast<unsigned char>(s.back()))) {
          t.keys.push_back(*typed(*c));
        }
      }
      return t;
    }
    case 4: {
      // A report: CSI, parameters, a final byte that no extended key encoding uses.
      t.bytes = "\x1b[";
      for (int i = arg % 8; i > 0; --i) t.bytes += static_cast<char>('0' + in.next() % 12);
      t.bytes += kFinals[in.next() % (std::size(kFinals) - 1)];
      break;
    }
    case 5: {
      // A control string: OSC, DCS, SOS, PM or APC, its text, BEL or ST.
      static const char kIntroducers[] = "]PX^_";
      t.bytes = std::string("\x1b") + kIntroducers[arg % 5];
      for (int i = in.next() % 16; i > 0; --i) t.bytes += static_cast<char>(0x20 + in.next() % 95);
      t.bytes += in.next() % 2 ? "\x07" : "\x1b\\";
      break;
    }
    default: {
      // A key in the CSI u encoding: the character with its code.
      const char32_t c = kTyped[arg % std::size(kTyped)];
      t.bytes = "\x1b[" + std::to_string(static_cast<unsigned>(c)) + "u";
      t.keys.push_back(*typed(c));
      break;
    }
  }
  // What the description names a key of its own is that key, whatever else it looks
  // like; and where one of its keys begins what the token would be, the terminal it
  // describes sends no such token.
  if (key_set.count(t.bytes) != 0) t.keys.clear();
  for (const std::string& k : keys) {
    if (k.size() < t.bytes.size() && t.bytes.starts_with(k)) return {};
  }
  return t;
}

std::string shown(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02x", c);
    out += hex;
  }
  return out;
}

std::string shown(const std::vector<Key>& keys) {
  std::string out;
  static const char* const kNotEdits[] = {"", "escape", "suspend", "redraw"};
  for (const Key& k : keys) {
    const console::Edit* e = std::get_if<console::Edit>(&k);
    out += e == nullptr
               ? std::string(kNotEdits[k.index()]) + " "
               : std::to_string(static_cast<int>(e->kind)) + ":" + std::to_string(e->byte) + " ";
  }
  return out;
}

void token_run(Decoder& d, Reader& in, const std::vector<std::string>& keys, bool utf8) {
  const std::set<std::string> key_set(keys.begin(), keys.end());
  std::vector<Key> out, expected;
  std::string tokens;
  while (in.more()) {
    const Token t = make_token(in, keys, key_set, utf8);
    feed(d, t.bytes, out);
    expected.insert(expected.end(), t.keys.begin(), t.keys.end());
    if (t.pause_after) pause(d, out, t.bytes.size());
    tokens += "[" + shown(t.bytes) + (t.pause_after ? "] pause " : "] ");
  }
  pause(d, out, 0);
  if (out != expected) {
    std::fprintf(stderr, "tokens: %s\nkeys: %s\nexpected: %s\n", tokens.c_str(), shown(out).c_str(),
                 shown(expected).c_str());
  }
  FUZZ_REQUIRE(out == expected);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // What the terminal database library allocates for a description it cannot load, it
  // keeps; that is once, at the start, and no leak of the decoder's.
  __lsan_disable();
  std::set<std::vector<std::string>> seen;
  for (const std::string& name : terminfo_names::all()) {
    const console::terminal::LoadedDescription loaded(name, STDERR_FILENO);
    if (!loaded.ok()) continue;
    std::vector<std::string> keys;
    console::terminal::key_strings().each([&](std::string_view k) {
      if (taken(std::string(k))) keys.emplace_back(k);
    });
    if (seen.insert(keys).second) g_key_sets.push_back(keys);
  }
  __lsan_enable();
  if (g_key_sets.empty()) g_key_sets.emplace_back();
  for (const std::vector<std::string>& keys : g_key_sets) {
    console::terminal::KeyStrings& joined = g_joined_key_sets.emplace_back();
    for (const std::string& k : keys) joined.add(k.c_str());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const std::size_t pick = (in.next() | (in.next() << 8)) % g_key_sets.size();
  const std::uint8_t how = in.next();
  const bool utf8 = (how & 1) != 0;
  const std::vector<std::string>& keys = g_key_sets[pick];
  Decoder d(utf8, g_joined_key_sets[pick]);
  if (how & 2) {
    token_run(d, in, keys, utf8);
  } else {
    free_run(d, in);
  }
  return 0;
}
