#pragma once

#include "command_line.hpp"

namespace app {

// Prints the text of a command line answered without a game where it belongs: help
// and version on standard output, a refusal on standard error. Returns the exit
// status: the action's own, or that of a game whose output went away when the help
// or the version could not be written.
int reply(const CommandLine& command);

}  // namespace app
