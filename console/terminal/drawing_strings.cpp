/*
 * Prepares the description's strings for sending: expand() has the terminal library fill in the
 * parameters, then strips the padding from the result.
 */
#include "drawing_strings.hpp"

#include <term.h>

namespace console::terminal {

std::string without_padding(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      const std::size_t end = text.find('>', i);
      if (end != std::string_view::npos) {
        // The loop's increment then passes the '>'. A "$<" that is never closed stays as text.
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string expand(const std::string& format, int first, int second) {
  if (format.empty()) return {};
  const char* text = tiparm(format.c_str(), first, second);
  return text == nullptr ? std::string() : without_padding(text);
}

}  // namespace console::terminal
