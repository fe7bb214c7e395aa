#pragma once

// Plays the game against a console made in the test.

#include <optional>
#include <string>
#include <vector>

#include "console/session_ended.hpp"
#include "game/game.hpp"
#include "test_console.hpp"

namespace testing_console {

struct GameRun {
  std::string transcript;
  game::State state;
  console::Ending ending = console::Ending::finished;
  int line_requests = 0;
};

inline GameRun play_game(std::vector<std::string> lines) {
  ScriptedInput in(std::move(lines));
  RecordingOutput out;
  console::Console con(out, in);
  GameRun run;
  game::WeatherGenerator weather;
  try {
    game::play(con, run.state, weather);
  } catch (const console::SessionEnded& e) {
    run.ending = e.how();
  }
  run.transcript = out.transcript;
  run.line_requests = in.requests();
  return run;
}

// The opening's Enter, then for every turn a stake line and the market's "6".
inline std::vector<std::string> every_turn(const std::string& stake, int turns = 31) {
  std::vector<std::string> lines{"\n"};
  for (int i = 0; i < turns; ++i) {
    lines.push_back(stake);
    lines.push_back("6\n");
  }
  return lines;
}

inline int count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (auto p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1))
    ++n;
  return n;
}

}  // namespace testing_console
