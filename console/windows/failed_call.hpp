#pragma once

#include <string>

namespace console::windows {

// The reason for a system call that failed just now, `what` it was doing and the
// system's error code: "making a console failed (error 5)".
std::string failed_call(const char* what);

}  // namespace console::windows
