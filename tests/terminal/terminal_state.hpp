#pragma once

// What the bytes a program sent leave changed on an xterm-like terminal, read from the
// bytes themselves: the DEC modes it set or reset (the alternate screen, the cursor's
// visibility, the cursor keys, mouse tracking, ...), the keypad's mode, the title stack
// and the scroll margins. For the pseudo-terminal tests, which see the bytes before any
// terminal has acted on them.

#include <map>
#include <string>

namespace terminal_state {

struct Left {
  // The last setting of each DEC private mode the bytes touched: true for set (h).
  std::map<int, bool> modes;
  bool keypad_application = false;  // ESC = last, rather than ESC >
  int titles_pushed = 0;            // CSI 22 ; ... t less CSI 23 ; ... t
  std::string margins;              // the last DECSTBM's parameters; empty for none
};

inline Left left_by(const std::string& out) {
  Left left;
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] != '\x1b') continue;
    if (out[i + 1] == '=' || out[i + 1] == '>') {
      left.keypad_application = out[i + 1] == '=';
      continue;
    }
    if (out[i + 1] != '[') continue;
    const std::size_t start = i + 2;
    const std::size_t end = out.find_first_not_of("0123456789;?", start);
    if (end == std::string::npos) break;
    const std::string params = out.substr(start, end - start);
    const char final = out[end];
    if (!params.empty() && params[0] == '?' && (final == 'h' || final == 'l')) {
      std::size_t at = 1;
      while (at < params.size()) {
        const std::size_t semi = params.find(';', at);
        const std::string mode = params.substr(at, semi == std::string::npos ? semi : semi - at);
        if (!mode.empty()) left.modes[std::stoi(mode)] = final == 'h';
        if (semi == std::string::npos) break;
        at = semi + 1;
      }
    } else if (final == 't' && params.starts_with("22;")) {
      ++left.titles_pushed;
    } else if (final == 't' && params.starts_with("23;")) {
      --left.titles_pushed;
    } else if (final == 'r' && (params.empty() || params[0] != '?')) {
      left.margins = params.empty() ? "whole" : params;
    }
    i = end;
  }
  return left;
}

// Empty when the bytes leave the terminal as a terminal starts (the alternate screen
// off, the cursor shown, the cursor keys and the keypad in normal mode, no mouse
// tracking, the title stack as it was, no margins or margins over all `rows`), else
// what they leave changed.
inline std::string changed_by(const std::string& out, int rows) {
  const Left left = left_by(out);
  std::string changed;
  for (const auto& [mode, set] : left.modes) {
    // Mode 25 is the cursor shown; 7 (autowrap) is on as terminals start.
    const bool as_started = mode == 25 || mode == 7 ? set : !set;
    if (!as_started) changed += "mode " + std::to_string(mode) + (set ? " on; " : " off; ");
  }
  if (left.keypad_application) changed += "keypad in application mode; ";
  if (left.titles_pushed != 0) changed += std::to_string(left.titles_pushed) + " titles pushed; ";
  if (!left.margins.empty() && left.margins != "whole" &&
      left.margins != "1;" + std::to_string(rows)) {
    changed += "margins " + left.margins + "; ";
  }
  return changed;
}

}  // namespace terminal_state
