#pragma once

// The files a program maps, read whole before its memory is measured.
//
// A peak resident size counts the pages of the program's files that the kernel maps,
// and the kernel maps around each page touched only those that the page cache holds
// already. A machine that reclaims cold pages (DAMON's pageout, for one) thus gives one
// program a peak that moves by whole windows from one minute to the next: `cat`'s own
// moved between 1644 and 1776 KiB in one evening. Read whole first, every file counts as
// it does on a machine that uses it, the same for the program and its lower bound.

#include <string>
#include <vector>

namespace bench {

// Reads every file that `argv`'s program maps: the program (found on PATH if need be),
// the libraries ldd names for it and for the modules beside it, the C library's
// conversion cache, and the files of the locale the environment names.
void read_mapped_files(const std::vector<std::string>& argv);

}  // namespace bench
