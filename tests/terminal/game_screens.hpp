#pragma once

// The game's screens as the player sees them in a terminal, built from the texts the
// game prints. Rows are UTF-8 with the blanks at their end dropped.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "tmux_driver.hpp"

namespace game_screens {

using Rows = std::vector<std::string>;

inline Rows operator+(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The rows, filled up with empty ones to the terminal's height.
inline Rows padded(Rows rows, std::size_t height = 25) {
  rows.resize(height);
  return rows;
}

// What a view of `height` x `width` cells shows of a screen, from the 0-based cell
// (top, left).
inline Rows crop(const Rows& screen, int top, int left, int height, int width) {
  Rows out;
  for (int r = top; r < top + height; ++r) {
    std::u32string row = tmux_driver::cells(r < static_cast<int>(screen.size()) ? screen[r] : "");
    row = left < static_cast<int>(row.size()) ? row.substr(left, width) : U"";
    while (!row.empty() && row.back() == U' ') row.pop_back();
    out.push_back(tmux_driver::utf8(row));
  }
  return out;
}

// `right` put at column 41, where the market's tabs line its prices up.
inline std::string at_column_41(const std::string& left, const std::string& right) {
  return left + std::string(40 - tmux_driver::cells(left).size(), ' ') + right;
}

inline const std::string kOpeningPrompt = "Premere INVIO per continuare...";
inline const std::string kFirstQuestion = "Quanti gamberi vuoi tenere all'interno?";
inline const std::string kSecondQuestion = "Quanti gamberi vuoi tenere fuori?";

inline Rows opening() {
  return {
      "******************************************",
      "*Quendarvolisthempramoxuleventribaskoldin*",
      "******************************************",
      "",
      "Hai 30 turni per guadagnare più soldi possibili",
      "",
      "Ricorda:",
      "",
      "Parti con 1 barca che contiene e al massimo può contenere 10 gamberi",
      "",
      "Ogni gambero costa 5£ e ogni barca 100£",
      "",
      "Vendendo un gambero guadagni 2£ e una barca 50£",
      "",
      "Comiciamo!!!!!!",
      "",
      "",
      "",
      "",
      kOpeningPrompt,
  };
}

inline Rows holdings(int barche, int gamberi, int soldi, int turni) {
  return {"Adesso hai:", std::to_string(barche) + " barche", std::to_string(gamberi) + " gamberi",
          std::to_string(soldi) + " £", std::to_string(turni) + " turni"};
}

// Ends with the first stake question; the answer is typed on the row after it.
inline Rows stake(int barche, int gamberi, int soldi, int turni) {
  return holdings(barche, gamberi, soldi, turni) + Rows{"", "", kFirstQuestion};
}

// Ends with the row holding one blank; the choice is typed on the row after it.
inline Rows market(int barche, int gamberi, int soldi, int turni) {
  return holdings(barche, gamberi, soldi, turni) +
         Rows{at_column_41("MERCATINO DEL PESCATORE", "Costo"),
              "",
              at_column_41("1. COMPRA GAMBERO", "5"),
              "",
              at_column_41("2. COMPRA BARCA", "100"),
              "",
              at_column_41("3. COMPRA BARCA PIENA", "150"),
              "",
              at_column_41("4. VENDI GAMBERO", "2"),
              "",
              at_column_41("5. VENDI BARCA", "50"),
              "",
              "6. AVANTI....",
              ""};
}

inline Rows weather_bad(int died, int earned) {
  return {"BRUTTO TEMPO",
          "Ti sono morti " + std::to_string(died) + " gamberi a causa della tempesta",
          "Hai guadagnato " + std::to_string(earned) + " £", ""};
}

inline Rows summary(int soldi, int barche, int gamberi) {
  return {"SOLDI = " + std::to_string(soldi), "BARCHE = " + std::to_string(barche),
          "GAMBERI = " + std::to_string(gamberi), ""};
}

// The executable as the system reports it, which is what the title shows.
inline std::string executable() {
  char resolved[PATH_MAX];
  return realpath(GAMBERI_EXE, resolved) != nullptr ? std::string(resolved) : GAMBERI_EXE;
}

inline std::string running_title() {
  return tmux_driver::utf8(tmux_driver::cells(executable()).substr(0, 79));
}

inline std::string inactive_title() { return "(Inactive " + running_title() + ")"; }

inline std::string game_command() { return tmux_driver::shell_command({GAMBERI_EXE}); }

// The opening screen as the player sees it, the cursor behind its prompt.
inline tmux_driver::Snapshot opening_screen(const std::string& title = running_title()) {
  return {padded(opening()), 31, 19, title};
}

// The first stake question, its answer to be typed on row 9.
inline tmux_driver::Snapshot first_question_screen() {
  return {padded(stake(1, 10, 0, 30)), 0, 8, running_title()};
}

// The end screen of a game with `score`, the cursor right behind the score.
inline Rows end_screen(int score) {
  return {"FINITO!!!!!", "", " Il tuo punteggio finale è stato: " + std::to_string(score)};
}

inline const std::string kInactiveHint = "Premere INVIO, Esc o q per chiudere";

// What a terminal of `height` rows shows once the game is over: the rows of the view,
// and the hint that says how to close it, on the row below the screen where there is
// one, over the bottom row of the view otherwise.
inline Rows inactive_view(Rows rows, std::size_t height = 25) {
  rows = padded(std::move(rows), height);
  rows[std::min<std::size_t>(height, 26) - 1] = kInactiveHint;
  return rows;
}

// A whole game as typed, line by line: Enter at the opening screen, then 31 turns that
// stake nothing and leave the market at once. The game ends with 70.
inline std::string whole_game_input() {
  std::string input = "\n";
  for (int turn = 0; turn < 31; ++turn) input += "0 0\n6\n";
  return input;
}

// Every key of a whole game, typed ahead at the opening screen: 31 turns that stake
// nothing and leave the market at once. The game ends with 70.
inline std::vector<std::string> whole_game_keys() {
  std::vector<std::string> keys = {"Enter"};
  for (int turn = 0; turn < 31; ++turn) keys.insert(keys.end(), {"0 0", "Enter", "6", "Enter"});
  return keys;
}

}  // namespace game_screens
