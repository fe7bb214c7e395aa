#include "common.hpp"
#include "setup.hpp"

namespace bench {

const char* const kScriptedScore = "Il tuo punteggio finale \u00e8 stato: 476";
const char* const kOpeningPrompt = "Premere INVIO per continuare...";

std::string scripted_game(const Setup& setup) {
  return read_file(setup.datum("scripted-game.txt"));
}

std::vector<std::string> lines_of(const std::string& input) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < input.size();) {
    std::size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    lines.push_back(input.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

TerminalScript scripted_terminal_game(const Setup& s) {
  // The score is drawn behind the text before it, but the painter may well send the
  // text and the score apart: only the score is looked for. The finished game waits,
  // inactive, for a key to close it, and then ends with status 0.
  return {lines_of(scripted_game(s)), kOpeningPrompt, "476", "\r", 0};
}

}  // namespace bench
