// On Windows a failed write raises nothing to keep quiet, and the bytes go to the
// standard handle as they are: the C library's text mode would write every line end
// as CR LF, and the texts must be those of every other system, byte for byte.

#include "app/quiet_write.hpp"

#include <io.h>
#include <windows.h>

#include <algorithm>

namespace app {

bool write_quietly(int fd, std::string_view bytes) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  while (!bytes.empty()) {
    DWORD put = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MAXDWORD));
    if (!WriteFile(handle, bytes.data(), want, &put, nullptr) || put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

bool write_line_quietly(int fd, std::string_view line) { return write_quietly(fd, line); }

}  // namespace app
