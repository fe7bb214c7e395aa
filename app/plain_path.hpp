#pragma once

#include <string>
#include <string_view>

namespace app {

// Whether every byte of `path` is one of A-Z a-z 0-9 / . _ + - and it is absolute: no
// splitting of a command line, by blanks, quotes or a shell's rules, can change it.
bool is_plain_path(std::string_view path);

// A path to `executable` (absolute) that is plain: the path itself if it is, and
// otherwise a link of the program's own to it, made in the user's private runtime
// directory ($XDG_RUNTIME_DIR/gamberi/<device>-<inode>/gamberi), which holds one link
// for each executable and is emptied when the user's session ends. Empty, with the
// reason in `why_not`, when there is no such directory to be had.
std::string plain_path_to(const std::string& executable, std::string& why_not);

}  // namespace app
