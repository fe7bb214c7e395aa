#include "ecma48.hpp"
#include "extended_keys.hpp"
#include "key_decoder.hpp"

// How the decoder follows ECMA-48's grammar: what each character does to the escape
// sequence, control sequence or control string under way, and the old mouse report.
namespace console::terminal_keys {

using namespace ecma48;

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
