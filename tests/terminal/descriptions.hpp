#pragma once

// The terminal descriptions the system has, and which of them tmux can stand in for:
// those whose every capability that the game's drawing uses is a sequence that tmux
// carries out as the description means it.

#include <string>
#include <vector>

namespace descriptions {

// Every description in the terminfo database, once each: aliases, which are links to
// one file, count once, under the file's name.
std::vector<std::string> all_names();

struct Verdict {
  bool stand_in = false;
  std::string why_not;  // why tmux cannot stand in for it, for the others
};
Verdict judge(const std::string& name);

// What the game does with it: whether it sets the title, and whether it has an
// alternate screen; and the rows of the terminal it is for, where it says (some
// capabilities count on them: the Teletype 5410's ll is "CSI 24 H"), else 25.
struct Traits {
  bool title = false;
  bool alternate_screen = false;
  int rows = 25;
};
Traits traits(const std::string& name);

}  // namespace descriptions
