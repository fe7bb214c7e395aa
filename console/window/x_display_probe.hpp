#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "setup_problem.hpp"

// Whether an X server answers before the toolkit connects to it: the toolkit's
// connection waits for the server's first answer without a bound, and a socket that
// accepts and says nothing would hold the program there for good.
namespace console::window {

// Where a DISPLAY value ([protocol/][host]:number[.screen]) says the server listens, as
// the X library reads it.
struct XDisplayAddress {
  enum class Kind { local, tcp };
  Kind kind = Kind::local;
  std::string host;  // for tcp; "localhost" where a local socket may fall back to it
  int number = 0;
  // A local display with neither protocol nor host may also be reached over TCP.
  bool tcp_fallback = false;
  friend bool operator==(const XDisplayAddress&, const XDisplayAddress&) = default;
};
// nullopt for a value the probe does not read (DECnet, a path): the toolkit is left to
// make of it what it can.
std::optional<XDisplayAddress> x_display_address(std::string_view display);

enum class XProbe { answers, unreachable, silent };
// Connects to the server and sends it the start of a connection; it answers when it
// says anything at all (also that we lack its authorization) or closes the connection
// within `bound`.
XProbe probe_x_display(const XDisplayAddress& address, std::chrono::milliseconds bound);

// Before the toolkit starts: the X display in DISPLAY probed where the toolkit would
// take it, with kXAnswerBound to answer. One that does not is a reason for no window,
// unless there is a Wayland display too, which the toolkit is then told to take. Where
// the X display is the only one named, and the environment names no driver, the
// toolkit is told to take X11 alone: it would otherwise go on to drivers that draw on
// no screen when X11 fails. `x11_alone` says so.
inline constexpr std::chrono::milliseconds kXAnswerBound{3000};
std::optional<SetupProblem> check_x_display(bool& x11_alone);

}  // namespace console::window
