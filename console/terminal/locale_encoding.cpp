/*
 * Decides from three locale names, taken in order of precedence, whether UTF-8 may be sent.
 */
#include "locale_encoding.hpp"

#include <strings.h>

#include <string_view>

namespace console::terminal {

bool locale_takes_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  std::string_view name;
  for (const char* v : {lc_all, lc_ctype, lang}) {
    if (v != nullptr && *v != '\0') {
      name = v;
      break;
    }
  }
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return true;
  std::string_view codeset = name.substr(dot + 1);
  // Without an '@', find() gives npos and substr() keeps the whole rest; "de_DE.UTF-8@euro" leaves
  // "UTF-8".
  codeset = codeset.substr(0, codeset.find('@'));
  const auto is = [&](std::string_view s) {
    return codeset.size() == s.size() && strncasecmp(codeset.data(), s.data(), s.size()) == 0;
  };
  return is("UTF-8") || is("utf8");
}

}  // namespace console::terminal
