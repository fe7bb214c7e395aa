#pragma once

#include "line_editor.hpp"
#include "screen.hpp"
#include "session_ended.hpp"

namespace console {

// What a full-screen back end (a terminal, a window, a console of the system's) gives
// the full-screen console: where the keys come from and how the screen model is put in
// front of the player. The console owns the model and the line; the device only ever
// sees the model, to draw it and to fit its view to what it can show.
class FullScreenDevice {
 public:
  virtual ~FullScreenDevice() = default;

  // Called once, before the game's first text: the view of the model as large as what
  // the device shows.
  virtual void fit_view(Screen& screen) = 0;

  // Called before every text: ends the session (SessionEnded) once the device has gone
  // away, so that a game whose player has gone stops at its next text.
  virtual void check_present() = 0;

  // The next edit the player has typed, for a read that waits with the cursor shown;
  // waits as long as it takes. The device brings itself up to date with `screen` before
  // every wait, and deals with its own events on the way (a new size, a suspension, the
  // view moved). Ends the session by throwing SessionEnded when the device goes away; a
  // break key is an edit (Edit::break_off), and so is an input that can never give a key
  // again (Edit::end_input).
  virtual Edit next_edit(Screen& screen) = 0;

  // Called first when the game is over, however it ended: how. Nothing by default.
  virtual void game_ended(Ending) {}

  // Once the game is over, however it ended but a hang-up: the screen stays as the game
  // left it, under the inactive title, until the player closes it (true), or a signal or
  // the device going away ends it first (false).
  virtual bool stay_inactive(Screen& screen) = 0;

  // The last call: gives back what the device took. `closed` says whether the player
  // closed the inactive state.
  virtual void give_back(Ending how, bool closed, Screen& screen) = 0;
};

}  // namespace console
