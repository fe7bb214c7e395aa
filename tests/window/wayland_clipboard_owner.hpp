#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "clipboard_owner.hpp"
#include "serving_thread.hpp"

namespace window_test {

// The owner a Wayland client is: it sets the seat's selection to a data source of its
// own and writes the text into each pipe it is sent, piece after piece.
class WaylandClipboardOwner final : public ClipboardOwner {
 public:
  // On the compositor whose socket is `socket`.
  WaylandClipboardOwner(const std::filesystem::path& socket, std::string text, Serving serving);
  WaylandClipboardOwner(const WaylandClipboardOwner&) = delete;
  WaylandClipboardOwner& operator=(const WaylandClipboardOwner&) = delete;

  // Called from the compositor's events.
  void on_send(const char* mime_type, int fd);
  void on_cancelled() { taken_ = true; }

 private:
  void serve(const std::atomic<bool>& stop, std::atomic<bool>& ready);
  // One pipe written to its end, or as far as the serving goes, until `stop`.
  void write_to(int fd, const std::atomic<bool>& stop);

  std::filesystem::path socket_;
  std::string text_;
  Serving serving_;
  // The pipes the compositor sent, to write on a thread of their own each, so that one
  // that hangs holds no other; and those held open, never written.
  std::vector<int> to_write_;
  std::vector<int> held_;
  ServingThread thread_;  // last: it serves what is above
};

}  // namespace window_test
