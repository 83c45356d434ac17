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

# A display variable that names no working display: the same message, not Qt's abort. (The
# Wayland row holds where Qt's Wayland plugin is not installed, as on the test machines.)
for variables in "DISPLAY=:97" "WAYLAND_DISPLAY=wayland-97" "QT_QPA_PLATFORM=xcb DISPLAY=:97"; do
  output="$(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $variables \
    "$program" 2>&1)"
  status=$?
  [ "$status" -eq 1 ] || fail "with $variables, exits with 1 (got $status)"
  grep -q "needs a desktop session" <<<"$output" || fail "with $variables: no word of a desktop"
done
output="$(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" -display :97 2>&1)"
status=$?
[ "$status" -eq 1 ] && grep -q 'the X display ":97" cannot be opened' <<<"$output" ||
  fail "with -display :97, status 1 and the display named (got $status)"

# --help and --version answer on standard output with status 0, without a display.
for option in --help --version; do
  output="$(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$option" \
    2>/dev/null)"
  status=$?
  [ "$status" -eq 0 ] || fail "$option exits with 0 (got $status)"
  case "$option" in
  --help) grep -q '^Usage: vendrel \[FILE.gba\]' <<<"$output" || fail "--help: no usage line" ;;
  --version) [[ "$output" =~ ^vendrel\ [0-9]+\.[0-9]+ ]] || fail "--version: one version line" ;;
  esac
done

[ "$failures" -eq 0 ] && echo "vendrel without a display: all cases passed"
exit "$failures"
