#pragma once

// The two ends a scene gives the program: its standard input and output, of every kind.

#include <sys/types.h>

#include <string>

#include "stream_scene.hpp"

namespace stream_scene {

// The program's standard input, or -1 for none; `in` gets the pipe when there is one.
int program_input(In kind, int in[2]);
// The program's standard output, or -1 for none; `out` gets the pipe or terminal when
// there is one.
int program_output(Out kind, int out[2]);
// A writer of its own that fills the pipe with `chunk` as fast as it is taken, until
// the reader goes.
pid_t start_endless_writer(int fd, const std::string& chunk);
// In the program's process: `fd` becomes `target`; -1 leaves `target` closed.
void give(int fd, int target);

}  // namespace stream_scene
