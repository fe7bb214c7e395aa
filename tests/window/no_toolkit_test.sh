#!/usr/bin/env bash
# The window toolkit costs the other modes nothing: the executable links no SDL, X11 or
# Wayland library, and a game on plain streams loads none of them, nor the window
# module.
#   tests/window/no_toolkit_test.sh GAMBERI
set -euo pipefail
exe=$1
toolkit='SDL|libX11|libxcb|wayland|fontconfig|freetype|gamberi-window'

linked="$(ldd "$exe")"
if grep -E "$toolkit" <<<"$linked"; then
  echo "no toolkit: the executable links the window's libraries (above)" >&2
  exit 1
fi
grep -q 'libc\.so' <<<"$linked" || { echo "no toolkit: ldd listed nothing" >&2; exit 1; }

# The dynamic loader names every library it loads, dlopen()ed ones included.
loaded="$(printf '\n' | DISPLAY=:0 LD_DEBUG=libs "$exe" 2>&1 >/dev/null | grep 'calling init' || true)"
grep -q 'libc\.so' <<<"$loaded" || { echo "no toolkit: LD_DEBUG showed no library" >&2; exit 1; }
if grep -E "$toolkit" <<<"$loaded"; then
  echo "no toolkit: a game in a pipe loaded the window's libraries (above)" >&2
  exit 1
fi
echo "no toolkit: neither linked nor loaded outside the window"
