#pragma once

// Whether the terminal takes UTF-8, as the environment names the locale's characters:
// the first of LC_ALL, LC_CTYPE and LANG that is set and not empty decides, and its
// codeset (after a '.', up to any '@') is the terminal's encoding. A locale that names
// no codeset (C, POSIX, none at all) gets UTF-8, as the game's plain streams do; one that
// names another (ISO-8859-1, KOI8-R, ...) gets ASCII alone. The names are read as they
// stand, without loading the locale: nothing the back end does uses the C library's
// locale, and loading one costs files to read at start-up.
namespace console::terminal {

bool locale_takes_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace console::terminal
