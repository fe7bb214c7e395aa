#pragma once

#include <memory>

#include "backend.hpp"
#include "full_screen_device.hpp"
#include "line_editor.hpp"
#include "screen.hpp"

namespace console {

// The console as a screen of its own: the 80x25 model, line input with echo, and the
// inactive state after the game, on whatever device puts a screen in front of the
// player. Every text goes into the model at once; the device draws it before it next
// waits, as a console window is repainted from its buffer.
class FullScreenConsole final : public Backend, private Output, private LineSource {
 public:
  explicit FullScreenConsole(std::unique_ptr<FullScreenDevice> device)
      : device_(std::move(device)) {
    device_->fit_view(model_);
  }

  Output& output() override { return *this; }
  LineSource& input() override { return *this; }
  int finish(Ending how) override;

  const Screen& screen() const { return model_; }

 private:
  void write(std::string_view bytes) override;
  void clear() override;
  Line read_line() override;

  std::unique_ptr<FullScreenDevice> device_;
  Screen model_;
  LineEditor editor_;
};

}  // namespace console
