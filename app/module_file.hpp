#pragma once

#include <sys/stat.h>

#include <string>

namespace app {

// What is wrong with the file of a back-end module, open at `fd` and as fstat() found it
// in `st`, before it is loaded;
// empty when nothing is. The loader maps the file's segments as its headers describe
// them, and touching a page of a segment beyond the end of a file cut short (a
// half-written install, a full disk) kills the process with SIGBUS: the headers are
// read here and held against the file's size, so that such a file is refused with its
// reason instead.
std::string module_file_fault(int fd, const struct stat& st);

}  // namespace app
