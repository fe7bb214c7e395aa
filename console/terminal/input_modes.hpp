#pragma once

#include <string_view>

// Input that is not typing, which a program that ran before may have left turned on
// and which the back end never asks for: mouse tracking (X10's 9, 1000 to 1003, and
// the encodings 1005, 1006, 1015, 1016), focus events (1004), and extended key
// reporting (xterm's modifyOtherKeys, kitty's keyboard flags). Turned off at start as
// xterm's conventions say, on terminals that speak ECMA-48, which ignore what they do
// not know; put back as found where the terminal can: xterm saves and restores DEC
// modes (XTSAVE, XTRESTORE), kitty keeps its keyboard flags on a stack. Whatever is
// still reported (a terminal that knows none of this, a report already on its way) is
// consumed by the key decoder all the same.
namespace console::terminal::input_modes {

#define GAMBERI_REPORTING_MODES "9;1000;1001;1002;1003;1004;1005;1006;1015;1016"

// Saves the modes, turns them off, sets modifyOtherKeys to 0 and pushes kitty flags 0.
constexpr std::string_view kTurnOff = "\x1b[?" GAMBERI_REPORTING_MODES
                                      "s"
                                      "\x1b[?" GAMBERI_REPORTING_MODES
                                      "l"
                                      "\x1b[>4;0m"
                                      "\x1b[>0u";
// After a stop from outside: off again, the saved modes and the pushed flags kept.
constexpr std::string_view kTurnOffAgain = "\x1b[?" GAMBERI_REPORTING_MODES
                                           "l"
                                           "\x1b[>4;0m"
                                           "\x1b[=0;1u";
// Pops kitty's flags, gives modifyOtherKeys the terminal's own setting, and restores
// the modes saved.
constexpr std::string_view kPutBack =
    "\x1b[<u"
    "\x1b[>4m"
    "\x1b[?" GAMBERI_REPORTING_MODES "r";

#undef GAMBERI_REPORTING_MODES

}  // namespace console::terminal::input_modes
