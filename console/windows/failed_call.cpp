/*
 * Turns the calling thread's last error code into a readable message.
 */
#include "failed_call.hpp"

#include <windows.h>

namespace console::windows {

std::string failed_call(const char* what) {
  return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace console::windows
