/*
 * Escapes the line before adding its newline, which printable() would otherwise escape.
 */
#include "say.hpp"

#include <unistd.h>

#include <string>

#include "printable.hpp"
#include "quiet_write.hpp"

namespace app {

void say(std::string_view line) {
  write_line_quietly(STDERR_FILENO, "gamberi: " + printable(line) + "\n");
}

}  // namespace app
