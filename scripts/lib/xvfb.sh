# An X server of a script's own, for the scripts that show the window (sourced).

# Starts Xvfb with its display file in the directory $1: sets xvfb_pid, and
# xvfb_display to the display it took. Fails when it has not started within 20 s.
start_xvfb() {
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$1/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  local deadline=$((SECONDS + 20))
  while [ ! -s "$1/display" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
  xvfb_display=":$(cat "$1/display")"
}
