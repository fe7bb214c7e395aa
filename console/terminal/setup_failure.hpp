#pragma once

#include <string>

namespace console::terminal {

// Why a terminal cannot be driven, as a cause the program can act on and tests can
// check, and the one line the player is told (describe()).
struct SetupFailure {
  enum class Cause {
    no_term,               // TERM is unset or empty
    not_a_terminal,        // standard input is no terminal
    in_use,                // this process drives a terminal already
    out_of_descriptors,    // EMFILE or ENFILE while doing `what`
    system_error,          // another error of the system (`error`) while doing `what`
    no_description,        // TERM names no description the database has, or a generic one
    hardcopy,              // the description is of a printing terminal
    generic,               // the description is a generic type, not one terminal
    no_database,           // no terminal database was found at all
    no_cursor_addressing,  // the description cannot place the cursor
    text_parameters,       // the capability `what` takes text where numbers belong
  };
  Cause cause = Cause::no_term;
  std::string term = {};  // TERM, where it matters
  std::string what = {};  // what was being done, or the capability
  int error = 0;          // errno, for system_error

  // The failure of a call that set errno to `error`, while doing `what`.
  static SetupFailure from_errno(int error, std::string what);
};

// The cause in one line, for the player who expected the terminal to be driven.
std::string describe(const SetupFailure& failure);

}  // namespace console::terminal
