#pragma once

#include <string>

#include "console/screen.hpp"

namespace console::terminal {

// The screen's rows from the top to the cursor's, as text for the shell's screen once
// the terminal is given back, so that the end of a game stays in its scroll-back: each
// row without the blanks at its end, ended by CR LF, in UTF-8 (ASCII without a UTF-8
// locale, with '?' for what it lacks). A cell that would act rather than show becomes
// '?'.
std::string kept_lines(const Screen& screen, bool utf8);

}  // namespace console::terminal
