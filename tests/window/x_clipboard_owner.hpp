#pragma once

#include <atomic>
#include <string>

#include "clipboard_owner.hpp"
#include "serving_thread.hpp"

namespace window_test {

// The owner an X client is: it holds the CLIPBOARD selection and hands the text over as
// UTF8_STRING or STRING, the pieces in increments (INCR), each when the requestor has
// taken the last.
class XClipboardOwner final : public ClipboardOwner {
 public:
  XClipboardOwner(const std::string& display, std::string text, Serving serving);
  XClipboardOwner(const XClipboardOwner&) = delete;
  XClipboardOwner& operator=(const XClipboardOwner&) = delete;

 private:
  void serve(const std::atomic<bool>& stop, std::atomic<bool>& ready);

  std::string display_;
  std::string text_;
  Serving serving_;
  ServingThread thread_;  // last: it serves what is above
};

}  // namespace window_test
