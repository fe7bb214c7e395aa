// Plays one scripted game against a console made in memory: the game's logic and the
// screen model, with no terminal and no system calls in the loop. Run under callgrind to
// count its instructions.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "console/console.hpp"
#include "console/screen.hpp"
#include "console/session_ended.hpp"
#include "game/game.hpp"

namespace {

class ScriptInput : public console::LineSource {
 public:
  explicit ScriptInput(std::string text) : text_(std::move(text)) {}
  console::Line read_line() override {
    if (next_ >= text_.size()) return {{}, true};
    auto end = text_.find('\n', next_);
    end = end == std::string::npos ? text_.size() : end + 1;
    console::Line line{text_.substr(next_, end - next_), false};
    next_ = end;
    return line;
  }

 private:
  std::string text_;
  std::size_t next_ = 0;
};

class ScreenOutput : public console::Output {
 public:
  void write(std::string_view bytes) override { screen.write(bytes); }
  void clear() override { screen.clear(); }
  console::Screen screen;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: game_logic SCRIPT\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  ScriptInput in(text.str());
  ScreenOutput out;
  console::Console con(out, in);
  game::State state;
  game::WeatherGenerator weather;
  try {
    game::play(con, state, weather);
  } catch (const console::SessionEnded&) {
    std::cerr << "the script ended before the game\n";
    return 1;
  }
  std::cout << "final score " << state.pfin << "\n";
  return 0;
}
