#include "key_decoder.hpp"

#include <algorithm>

#include "extended_keys.hpp"

namespace console::terminal_keys {
namespace {

// The bytes of ECMA-48 (the standard of escape sequences that terminals follow) that
// the decoder goes by.
constexpr char32_t kEscape = 0x1B;
constexpr char32_t kBell = 0x07;
constexpr char32_t kCsi = 0x9B;  // the C1 forms of CSI, SS3 and ST
constexpr char32_t kSs3 = 0x8F;
constexpr char32_t kStringTerminator = 0x9C;
constexpr bool is_c1(char32_t u) { return u >= 0x80 && u <= 0x9F; }
constexpr bool is_intermediate(char32_t u) { return u >= 0x20 && u <= 0x2F; }
// Parameter bytes (0x30..0x3F) and intermediate bytes, which a CSI or SS3 goes on over.
constexpr bool goes_on_sequence(char32_t u) { return u >= 0x20 && u <= 0x3F; }
constexpr bool is_final(char32_t u) { return u >= 0x40 && u <= 0x7E; }
// DCS, SOS, OSC, PM, APC as C1 controls, and as the byte after ESC.
constexpr bool begins_string(char32_t u) {
  return u == 0x90 || u == 0x98 || u == 0x9D || u == 0x9E || u == 0x9F;
}
constexpr bool begins_string_after_escape(char32_t u) {
  return u == 'P' || u == 'X' || u == ']' || u == '^' || u == '_';
}

// A byte that stands for no character: one that begins no UTF-8 sequence, or any byte
// past ASCII without UTF-8. It can be part of a control string, nothing else.
constexpr char32_t kNoCharacter = 0x110000;
// The longest sequence whose units are kept, for the key strings and the extended
// encodings; a longer one is still consumed whole.
constexpr std::size_t kMaxKept = 64;

// A key string's bytes as the decoder sees them arrive, after `out`.
void append_units(std::u32string& out, std::string_view bytes, bool utf8) {
  std::string_view rest(bytes);
  while (!rest.empty()) {
    const auto byte = static_cast<unsigned char>(rest.front());
    char32_t c = 0;
    const std::size_t len = utf8 ? utf8::decode(rest, c) : (byte < 0x80 ? 1 : 0);
    if (len > 0) {
      out += byte < 0x80 ? char32_t(byte) : c;
      rest.remove_prefix(len);
    } else {
      out += is_c1(byte) ? char32_t(byte) : kNoCharacter;
      rest.remove_prefix(1);
    }
  }
}

// Whether a key string may be taken: a byte that types or edits on its own must keep
// its meaning, and a string that begins with one could only delay or swallow it.
bool may_begin_key_string(char32_t u) {
  return u == kEscape || is_c1(u) || (u < 0x20 && !typed(u));
}

}  // namespace

Decoder::Decoder(bool utf8, terminal::KeyStrings key_strings)
    : utf8_(utf8), key_strings_(std::move(key_strings)) {}

void Decoder::learn(terminal::KeyStrings key_strings) {
  key_strings_ = std::move(key_strings);
  key_table_.reset();
}

const Decoder::KeyTable& Decoder::key_table() {
  if (key_table_) return *key_table_;
  KeyTable& t = key_table_.emplace();
  t.units.reserve(key_strings_.joined.size());
  key_strings_.each([&](std::string_view s) {
    const std::size_t at = t.units.size();
    append_units(t.units, s, utf8_);
    const std::size_t size = t.units.size() - at;
    if (size < 2 || size > kMaxKept || !may_begin_key_string(t.units[at])) {
      t.units.resize(at);
      return;
    }
    t.sorted.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(size)});
  });
  key_strings_ = {};
  const char32_t* units = t.units.data();
  const auto less = [units](KeyString a, KeyString b) {
    return std::lexicographical_compare(units + a.at, units + a.at + a.size, units + b.at,
                                        units + b.at + b.size);
  };
  const auto same = [units](KeyString a, KeyString b) {
    return std::equal(units + a.at, units + a.at + a.size, units + b.at, units + b.at + b.size);
  };
  std::sort(t.sorted.begin(), t.sorted.end(), less);
  t.sorted.erase(std::unique(t.sorted.begin(), t.sorted.end(), same), t.sorted.end());
  return t;
}

void Decoder::feed(unsigned char byte, std::vector<Key>& out) {
  if (state_ == State::mouse) {
    mouse_byte(byte, out);
    return;
  }
  if (!utf8_) {
    unit(byte < 0x80 || is_c1(byte) ? char32_t(byte) : kNoCharacter, out);
    return;
  }
  // A C1 control sent as a byte of its own, by a terminal that sends 8-bit controls.
  if (!text_.midway() && is_c1(byte)) {
    unit(byte, out);
    return;
  }
  if (const std::optional<char32_t> c = text_.feed(byte)) {
    unit(*c, out);
  } else if (!text_.midway()) {
    unit(kNoCharacter, out);
  }
}

void Decoder::expire(std::vector<Key>& out) {
  text_.reset();
  switch (state_) {
    case State::ground:
      return;
    case State::escape:
      end({Escape{}}, out);
      return;
    default:
      if (settled_length_ > 0) {
        settle(out);
      } else {
        reset();
      }
      return;
  }
}

void Decoder::reset() {
  text_.reset();
  state_ = State::ground;
  sequence_.clear();
  overflowed_ = false;
  settled_length_ = 0;
  settled_keys_.clear();
  mouse_left_ = 0;
  mouse_continuation_ = false;
}

void Decoder::unit(char32_t u, std::vector<Key>& out) {
  if (state_ == State::ground) {
    begin(u, out);
    return;
  }
  if (sequence_.size() < kMaxKept) {
    sequence_ += u;
  } else {
    overflowed_ = true;
  }
  // The description's key strings come first: a whole one ends the sequence unless a
  // longer one may still follow.
  const auto [whole, longer] = overflowed_ ? Match{} : match();
  if (whole && !longer) {
    end(key_string_meaning(), out);
    return;
  }
  if (whole) {
    settled_length_ = sequence_.size();
    settled_keys_ = key_string_meaning();
  }
  if (state_ == State::key_string) {
    if (!longer) settle(out);
    return;
  }
  Step s = step(u);
  switch (s.kind) {
    case Step::Kind::goes_on:
      return;
    case Step::Kind::ended:
      if (longer) {
        settled_length_ = sequence_.size();
        settled_keys_ = std::move(s.keys);
        state_ = State::key_string;
        return;
      }
      end(std::move(s.keys), out);
      return;
    case Step::Kind::broken:
      if (longer) {
        // What the sequence before this byte stood for stands, unless a key string
        // that ended earlier already said what it stood for.
        if (settled_length_ == 0) {
          settled_length_ = sequence_.size() - s.retaken.size();
          settled_keys_ = std::move(s.keys);
        }
        state_ = State::key_string;
        return;
      }
      if (settled_length_ > 0) {
        settle(out);
        return;
      }
      end(std::move(s.keys), out);
      retake(s.retaken, out);
      return;
  }
}

void Decoder::begin(char32_t u, std::vector<Key>& out) {
  sequence_.assign(1, u);
  if (u == kEscape) {
    state_ = State::escape;
  } else if (u == kCsi) {
    state_ = State::csi;
  } else if (u == kSs3) {
    state_ = State::ss3;
  } else if (begins_string(u)) {
    state_ = State::control_string;
  } else if ((u < 0x20 || is_c1(u)) && may_begin_key_string(u) && match().longer) {
    // A control byte that types nothing, and begins a key string of the description.
    state_ = State::key_string;
    settled_length_ = 1;
  } else {
    sequence_.clear();
    if (const std::optional<Key> k = typed(u)) out.push_back(*k);
  }
}

void Decoder::end(std::vector<Key> keys, std::vector<Key>& out) {
  reset();
  out.insert(out.end(), keys.begin(), keys.end());
}

void Decoder::settle(std::vector<Key>& out) {
  std::vector<Key> keys = std::move(settled_keys_);
  const std::u32string rest = sequence_.substr(std::min(settled_length_, sequence_.size()));
  end(std::move(keys), out);
  retake(rest, out);
}

void Decoder::retake(const std::u32string& units, std::vector<Key>& out) {
  for (char32_t u : units) unit(u, out);
}

Decoder::Match Decoder::match() {
  const KeyTable& t = key_table();
  const std::u32string_view sequence(sequence_);
  const auto it =
      std::lower_bound(t.sorted.begin(), t.sorted.end(), sequence,
                       [&t](KeyString k, std::u32string_view s) { return t.of(k) < s; });
  const bool whole = it != t.sorted.end() && t.of(*it) == sequence;
  const auto next = whole ? it + 1 : it;
  return {whole, next != t.sorted.end() && t.of(*next).starts_with(sequence)};
}

std::vector<Key> Decoder::key_string_meaning() const {
  const bool ss3 = (sequence_.size() == 3 && sequence_[0] == kEscape && sequence_[1] == 'O') ||
                   (sequence_.size() == 2 && sequence_[0] == kSs3);
  if (ss3) {
    if (const std::optional<char32_t> c = keypad_character(sequence_.back())) {
      if (const std::optional<Key> k = typed(*c)) return {*k};
    }
  }
  return {};
}

// --- How the decoder follows ECMA-48's grammar: what each character does to the escape
// sequence, control sequence or control string under way, and the old mouse report.

Decoder::Step Decoder::step(char32_t u) {
  using Kind = Step::Kind;
  switch (state_) {
    case State::escape:
      if (u == '[') {
        state_ = State::csi;
      } else if (u == 'O') {
        state_ = State::ss3;
      } else if (begins_string_after_escape(u)) {
        state_ = State::control_string;
      } else if (u == '\\') {
        return {Kind::ended, {}, {}};
      } else if (is_intermediate(u)) {
        state_ = State::escape_intermediate;
      } else {
        // Escape and then a key: two keys, as Alt+key is sent by most terminals.
        return {Kind::broken, {Escape{}}, std::u32string(1, u)};
      }
      return {Kind::goes_on, {}, {}};
    case State::escape_intermediate:
      if (is_intermediate(u)) return {Kind::goes_on, {}, {}};
      if (u >= 0x30 && u <= 0x7E) return {Kind::ended, {}, {}};
      return {Kind::broken, {}, std::u32string(1, u)};
    case State::csi:
    case State::ss3:
      return step_csi(u);
    case State::control_string:
      if (u == kBell || u == kStringTerminator) return {Kind::ended, {}, {}};
      if (u == kEscape) {
        state_ = State::string_escape;
        return {Kind::goes_on, {}, {}};
      }
      if (u < 0x20 || u == 0x7F || is_c1(u)) return {Kind::broken, {}, std::u32string(1, u)};
      return {Kind::goes_on, {}, {}};
    case State::string_escape:
      if (u == '\\') return {Kind::ended, {}, {}};
      // The string is over, and the Escape begins what comes next.
      return {Kind::broken, {}, std::u32string{kEscape, u}};
    default:
      return {Kind::ended, {}, {}};
  }
}

// CSI and SS3: parameter and intermediate bytes, then a final byte.
Decoder::Step Decoder::step_csi(char32_t u) {
  using Kind = Step::Kind;
  if (goes_on_sequence(u)) return {Kind::goes_on, {}, {}};
  if (!is_final(u)) return {Kind::broken, {}, std::u32string(1, u)};
  const std::size_t introducer = sequence_[0] == kEscape ? 2 : 1;
  const bool bare = sequence_.size() == introducer + 1;
  if (state_ == State::ss3) {
    std::vector<Key> keys;
    if (bare) {
      if (const std::optional<char32_t> c = keypad_character(u)) {
        if (const std::optional<Key> k = typed(*c)) keys.push_back(*k);
      }
    }
    return {Kind::ended, std::move(keys), {}};
  }
  if (bare && u == 'M') {
    // The old mouse report: three bytes of button and position follow.
    state_ = State::mouse;
    mouse_left_ = 3;
    return {Kind::goes_on, {}, {}};
  }
  if (overflowed_) return {Kind::ended, {}, {}};
  const std::u32string_view all(sequence_);
  return {Kind::ended, extended_key(all.substr(introducer, all.size() - introducer - 1), u), {}};
}

// One of the three bytes of an old mouse report; 1005 mode sends each as UTF-8.
void Decoder::mouse_byte(unsigned char byte, std::vector<Key>& out) {
  if (mouse_continuation_) {
    mouse_continuation_ = false;
    if ((byte & 0xC0) == 0x80) {
      if (mouse_left_ == 0) reset();
      return;
    }
    if (mouse_left_ == 0) {
      reset();
      feed(byte, out);
      return;
    }
  }
  --mouse_left_;
  mouse_continuation_ = utf8_ && byte >= 0xC2 && byte <= 0xDF;
  if (mouse_left_ == 0 && !mouse_continuation_) reset();
}

}  // namespace console::terminal_keys
