#pragma once

#include <string>
#include <string_view>

// Every sequence the back end sends, or looks for, of its own rather than from the
// terminal's description: xterm's, which terminals that speak ECMA-48 follow or ignore.
namespace console::terminal::fixed_sequences {

// The window's title (OSC 2), for a title already sanitized (console/title.hpp).
inline std::string set_title(std::string_view title) {
  return "\x1b]2;" + std::string(title) + "\a";
}

// The title stack: the title as it is pushed before ours is set, and popped at the
// end to give it back. A description's smcup that holds the push already (xterm's
// "\E[22;0;0t") needs no push of ours.
constexpr std::string_view kPushTitle = "\x1b[22;0t";
constexpr std::string_view kPopTitle = "\x1b[23;0t";
// How a push begins in a description's smcup; its parameters run to a 't'.
constexpr std::string_view kTitlePushInSmcup = "\x1b[22;";

// Scroll margins over the whole screen, whatever its size (DECSTBM with no rows given),
// for descriptions whose csr is DEC's.
constexpr std::string_view kWholeMargins = "\x1b[r";

// The modes that make a description's smcup switch to an alternate screen, which its
// rmcup takes away again: xterm's 1049, 1047 and 47. Many an smcup only sets modes on
// the one screen.
constexpr std::string_view kAlternateScreens[] = {"\x1b[?1049h", "\x1b[?1047h", "\x1b[?47h"};

// Input that is not typing, which a program that ran before may have left turned on
// and which the back end never asks for: mouse tracking (X10's 9, 1000 to 1003, and
// the encodings 1005, 1006, 1015, 1016), focus events (1004), and extended key
// reporting (xterm's modifyOtherKeys, kitty's keyboard flags). Turned off at start as
// xterm's conventions say, on terminals that speak ECMA-48, which ignore what they do
// not know; put back as found where the terminal can: xterm saves and restores DEC
// modes (XTSAVE, XTRESTORE), kitty keeps its keyboard flags on a stack. Whatever is
// still reported (a terminal that knows none of this, a report already on its way) is
// consumed by the key decoder all the same.
#define GAMBERI_REPORTING_MODES "9;1000;1001;1002;1003;1004;1005;1006;1015;1016"

// Saves the modes, turns them off, sets modifyOtherKeys to 0 and pushes kitty flags 0.
constexpr std::string_view kInputModesOff = "\x1b[?" GAMBERI_REPORTING_MODES
                                            "s"
                                            "\x1b[?" GAMBERI_REPORTING_MODES
                                            "l"
                                            "\x1b[>4;0m"
                                            "\x1b[>0u";
// After a stop from outside: off again, the saved modes and the pushed flags kept.
constexpr std::string_view kInputModesOffAgain = "\x1b[?" GAMBERI_REPORTING_MODES
                                                 "l"
                                                 "\x1b[>4;0m"
                                                 "\x1b[=0;1u";
// Pops kitty's flags, gives modifyOtherKeys the terminal's own setting, and restores
// the modes saved.
constexpr std::string_view kInputModesBack =
    "\x1b[<u"
    "\x1b[>4m"
    "\x1b[?" GAMBERI_REPORTING_MODES "r";

#undef GAMBERI_REPORTING_MODES

}  // namespace console::terminal::fixed_sequences
