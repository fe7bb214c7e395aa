#include "module_file.hpp"

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

// The linker's name for this program's own ELF header, as it is loaded: what a module
// must match to be loaded into it.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace app {
namespace {

// Whether [offset, offset + size) lies within a file of `file_size` bytes.
bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
  return offset <= file_size && size <= file_size - offset;
}

bool read_at(int fd, void* into, std::size_t size, off_t offset) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = pread(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

std::string cut_short(std::uint64_t file_size, std::uint64_t needed) {
  return "it is cut short: " + std::to_string(file_size) + " bytes, where its headers ask for " +
         std::to_string(needed);
}

}  // namespace

std::string module_file_fault(int fd, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  const auto size = static_cast<std::uint64_t>(st.st_size);

  ElfW(Ehdr) header{};
  const std::size_t begun = size < sizeof header ? static_cast<std::size_t>(size) : sizeof header;
  if (!read_at(fd, &header, begun, 0)) return "its ELF header cannot be read";
  // What begins otherwise is some other file; what begins as ELF does, or nothing at
  // all, was cut short.
  if (std::memcmp(header.e_ident, ELFMAG, begun < SELFMAG ? begun : SELFMAG) != 0) {
    return "it is not an ELF file";
  }
  if (begun < sizeof header) return cut_short(size, sizeof header);
  const ElfW(Ehdr)& own = __ehdr_start;
  if (header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] ||
      header.e_ident[EI_DATA] != own.e_ident[EI_DATA] || header.e_machine != own.e_machine) {
    return "it is built for another kind of machine";
  }
  if (header.e_type != ET_DYN) return "it is not a shared object";

  if (header.e_phentsize != sizeof(ElfW(Phdr))) return "its program headers are damaged";
  const std::uint64_t table = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
  if (!within(header.e_phoff, table, size)) {
    return cut_short(size, header.e_phoff + table);
  }
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!read_at(fd, segments.data(), table, static_cast<off_t>(header.e_phoff))) {
    return "its program headers cannot be read";
  }
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type == PT_LOAD && !within(segment.p_offset, segment.p_filesz, size)) {
      return cut_short(size, segment.p_offset + segment.p_filesz);
    }
  }
  // The loader never reads the section headers, but they come last: a file that lacks
  // them was not written to its end.
  if (header.e_shnum != 0) {
    const std::uint64_t sections = std::uint64_t{header.e_shnum} * header.e_shentsize;
    if (!within(header.e_shoff, sections, size)) {
      return cut_short(size, header.e_shoff + sections);
    }
  }
  return {};
}

}  // namespace app
