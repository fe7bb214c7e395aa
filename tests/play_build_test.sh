#!/usr/bin/env bash
# The build for playing alone: configured with GAMBERI_DEVELOPER_TOOLS=OFF it never
# looks for googletest or tmux, and it makes the game and none of the tests,
# benchmarks or fuzzers.
#   tests/play_build_test.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "play build: $*" >&2
  exit 1
}

# With GTest's search disabled, reaching find_package(GTest REQUIRED) fails the
# configure step: first shown on the full build, so that the check below can fail.
if cmake -G "Unix Makefiles" -S "$src" -B "$work/full" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  >"$work/full.log" 2>&1; then
  fail "the full build configured without googletest: the check below would prove nothing"
fi
grep -q 'GTest' "$work/full.log" || { cat "$work/full.log" >&2; fail "the full build failed for another reason"; }

cmake -G "Unix Makefiles" -S "$src" -B "$work/play" -DGAMBERI_DEVELOPER_TOOLS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/play.log" 2>&1 ||
  { cat "$work/play.log" >&2; fail "the play build does not configure without googletest"; }

# Nothing of googletest or tmux in the cache, but the setting given on the command line.
if grep -i 'gtest\|tmux' "$work/play/CMakeCache.txt" | grep -v '^CMAKE_DISABLE_FIND_PACKAGE_GTest:'; then
  fail "the play build's cache names googletest or tmux (above)"
fi

cmake --build "$work/play" --target help >"$work/targets"
grep -qx '\.\.\. gamberi' "$work/targets" || { cat "$work/targets" >&2; fail "no target gamberi"; }
for t in unit_tests pipe_tests hostile_stream_tests terminal_unit_tests terminal_game_tests \
  terminal_bytes_tests terminal_hostile_tests window_unit_tests window_screen_tests \
  window_keys_tests window_exit_tests window_rule_tests window_view_tests bench_runner raw_echo \
  game_logic fuzz_keys fuzz_game; do
  if grep -qx "\.\.\. $t" "$work/targets"; then fail "the play build has the target $t"; fi
done
[ ! -e "$work/play/CTestTestfile.cmake" ] || fail "the play build has tests for ctest"
echo "play build: configures without googletest or tmux, and builds the game alone"
