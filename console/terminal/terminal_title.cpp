/*
 * Frames a title as one escape sequence, copying it unchecked.
 */
#include "terminal_title.hpp"

namespace console::terminal_title {

// BEL ends the sequence, so a title holding one would be cut there.
std::string set_sequence(std::string_view title) { return "\x1b]2;" + std::string(title) + "\a"; }

}  // namespace console::terminal_title
