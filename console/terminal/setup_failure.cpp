/*
 * Sorts an errno into a failure cause, and words each cause as one line for the player.
 */
#include "setup_failure.hpp"

#include <errno.h>

#include <cstring>

namespace console::terminal {

SetupFailure SetupFailure::from_errno(int error, std::string what) {
  const bool descriptors = error == EMFILE || error == ENFILE;
  // `term` stays empty here, as neither of these two causes puts it in its message.
  return {.cause = descriptors ? Cause::out_of_descriptors : Cause::system_error,
          .what = std::move(what),
          .error = error};
}

std::string describe(const SetupFailure& f) {
  using Cause = SetupFailure::Cause;
  const std::string term = "TERM=" + f.term;
  switch (f.cause) {
    case Cause::no_term:
      return "TERM is not set";
    case Cause::not_a_terminal:
      return "standard input is not a terminal";
    case Cause::in_use:
      return "a terminal is already in use";
    case Cause::out_of_descriptors:
      return "out of file descriptors to " + f.what;
    case Cause::system_error:
      // `what` has to be a verb phrase to fit: "open the terminal" with ENOENT reads "cannot open
      // the terminal: No such file or directory".
      return "cannot " + f.what + ": " + std::strerror(f.error);
    case Cause::no_description:
      return term + " names no terminal description, or only a generic one";
    case Cause::hardcopy:
      return term + " describes a hardcopy terminal";
    case Cause::generic:
      return term + " names a generic terminal description";
    case Cause::no_database:
      return "the terminal database cannot be found";
    case Cause::no_cursor_addressing:
      return term + " cannot place the cursor";
    case Cause::text_parameters:
      return term + " has a description whose " + f.what + " takes text where numbers belong";
  }
  // Every enumerator returns above, and without a default a compiler can warn of a new one left
  // out; only a value outside the enum gets here.
  return "the terminal cannot be driven";
}

}  // namespace console::terminal
