#!/usr/bin/env bash
# The editor started without a display says that it needs a desktop session and ends with
# status 1, and a wrong command line still gives the usage line and status 2, instead of Qt
# aborting the program.
set -uo pipefail
program="$1"
failures=0

run() {
  output="$(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" 2>&1)"
  status=$?
}
fail() {
  echo "FAILED: $1"
  echo "$output"
  failures=$((failures + 1))
}

for arguments in "" "hack.gba"; do
  run $arguments
  [ "$status" -eq 1 ] || fail "without a display, \"$arguments\" exits with 1 (got $status)"
  grep -q "needs a desktop session" <<<"$output" || fail "without a display: no word of a desktop"
  grep -q "xvfb-run -a vendrel" <<<"$output" || fail "without a display: no word of Xvfb"
done

run a.gba b.gba
[ "$status" -eq 2 ] && grep -q '^Usage: vendrel' <<<"$output" ||
  fail "without a display, two files give the usage line and status 2 (got $status)"

# A platform named on the command line needs no display: Qt takes the option, the rest is ours.
run -platform offscreen a.gba b.gba
[ "$status" -eq 2 ] && grep -q '^Usage: vendrel' <<<"$output" ||
  fail "with -platform offscreen, two files give the usage line and status 2 (got $status)"

[ "$failures" -eq 0 ] && echo "vendrel without a display: all cases passed"
exit "$failures"
