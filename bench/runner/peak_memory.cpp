/*
 * Wraps a command in peak_rss and reads back its report; the order is wrap, run, then kib, as the
 * next run overwrites the report.
 */
#include "peak_memory.hpp"

#include <cstdlib>

#include "common.hpp"
#include "page_cache.hpp"

namespace bench {

PeakMemory::PeakMemory(const Setup& setup, const std::string& name)
    : launcher_(setup.tool("peak_rss")), report_(setup.scratch(name + ".peak")) {}

std::vector<std::string> PeakMemory::wrap(const std::vector<std::string>& argv) const {
  read_mapped_files(argv);
  std::vector<std::string> command = {launcher_, report_};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

long PeakMemory::kib() const {
  const long kib = std::atol(read_file(report_).c_str());
  // Text without a number also gives 0, so an empty report fails here.
  if (kib <= 0) fail("no peak memory in " + report_);
  return kib;
}

}  // namespace bench
