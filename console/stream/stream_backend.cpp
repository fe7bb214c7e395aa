// Plain streams: the mode for pipes, files and scripted play.

#include "stream_backend.hpp"

#include "stream_input.hpp"
#include "stream_output.hpp"
#include "stream_signals.hpp"

namespace console {
namespace {

class StreamBackend final : public Backend {
 public:
  StreamBackend(int in_fd, int out_fd)
      : output_(out_fd, signals_), input_(in_fd, signals_, output_) {}

  Output& output() override { return output_; }
  LineSource& input() override { return input_; }

  int finish(Ending how) override {
    try {
      // After a signal nothing more is written but the line end.
      signals_.check();
      output_.end();
    } catch (const SessionEnded& ended) {
      // The output went away, or a signal came, while the last texts were written.
      if (how == Ending::finished) how = ended.how();
      output_.end_at_once();
    }
    return exit_status(how);
  }

 private:
  stream::StreamSignals signals_;
  stream::StreamOutput output_;
  stream::StreamInput input_;
};

}  // namespace

std::unique_ptr<Backend> open_stream_backend(int in_fd, int out_fd) {
  return std::make_unique<StreamBackend>(in_fd, out_fd);
}

}  // namespace console
