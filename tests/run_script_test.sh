#!/usr/bin/env bash
# scripts/run without a display says that the editor needs a desktop session and how to run it
# under Xvfb, and stops before installing or building; with a display it goes on. The script
# runs as a copy beside a stand-in for scripts/deps, so nothing is installed or built here.
set -uo pipefail
run_script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$run_script" "$work/scripts/run"
printf '#!/usr/bin/env bash\necho "deps ran"\nexit 3\n' >"$work/scripts/deps"
failures=0

# Runs the copy with the given environment changes; sets status and output.
run() {
  output="$(timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" \
    bash "$work/scripts/run" 2>&1)"
  status=$?
}
fail() {
  echo "FAILED: $1"
  echo "$output"
  failures=$((failures + 1))
}

run
[ "$status" -eq 1 ] || fail "without a display the script exits with 1 (got $status)"
grep -q "needs a desktop session" <<<"$output" || fail "without a display: no word of a desktop"
grep -q "xvfb-run -a scripts/run" <<<"$output" || fail "without a display: no word of Xvfb"
grep -q "deps ran" <<<"$output" && fail "without a display the script went on to install"

for display in DISPLAY=:99 WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=offscreen; do
  run "$display"
  [ "$status" -eq 3 ] && grep -q "deps ran" <<<"$output" || fail "with $display the script stopped"
done

[ "$failures" -eq 0 ] && echo "scripts/run: all cases passed"
exit "$failures"
