#include "key_decoder.hpp"

#include <algorithm>

#include "ecma48.hpp"

namespace console::terminal_keys {
namespace {

using namespace ecma48;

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

Decoder::Decoder(bool utf8, std::vector<std::string> key_strings)
    : utf8_(utf8), key_strings_(std::move(key_strings)) {}

const Decoder::KeyTable& Decoder::key_table() {
  if (key_table_) return *key_table_;
  KeyTable& t = key_table_.emplace();
  t.sorted.reserve(key_strings_.size());
  std::size_t bytes = 0;
  for (const std::string& s : key_strings_) bytes += s.size();
  t.units.reserve(bytes);
  for (const std::string& s : key_strings_) {
    const std::size_t at = t.units.size();
    append_units(t.units, s, utf8_);
    const std::size_t size = t.units.size() - at;
    if (size < 2 || size > kMaxKept || !may_begin_key_string(t.units[at])) {
      t.units.resize(at);
      continue;
    }
    t.sorted.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(size)});
  }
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

}  // namespace console::terminal_keys
