#include "full_screen_console.hpp"

#include <optional>
#include <utility>

namespace console {

void FullScreenConsole::write(std::string_view bytes) {
  device_->check_present();
  model_.write(bytes);
}

void FullScreenConsole::clear() {
  device_->check_present();
  model_.clear();
}

Line FullScreenConsole::read_line() {
  device_->check_present();
  // The view on the cursor while the read waits; the player may move it from there.
  model_.follow_cursor();
  for (;;) {
    Edit edit;
    try {
      edit = device_->next_edit(model_);
    } catch (const SessionEnded&) {
      // What was typed of a line that never ended is not input.
      editor_.take_line();
      throw;
    }
    const LineEditor::Step step = editor_.feed(edit);
    if (!step.echo.empty()) model_.write(step.echo);
    if (std::optional<Line> line = editor_.line_after(step)) return std::move(*line);
  }
}

int FullScreenConsole::finish(Ending how) {
  device_->game_ended(how);
  // After a hang-up there is no one to show the inactive state to.
  const bool closed = how != Ending::hung_up && device_->stay_inactive(model_);
  device_->give_back(how, closed, model_);
  return exit_status(how);
}

}  // namespace console
