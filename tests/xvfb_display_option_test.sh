#!/usr/bin/env bash
# Run under xvfb-run: the editor started with Qt's "-display" option and without DISPLAY opens
# its window on that display; the display check reads the option as Qt does.
set -uo pipefail
program="$1" write_fixture_rom="$2"
display="${DISPLAY:?run this under xvfb-run}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$write_fixture_rom" "$work/firered.gba"

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
  QT_LOGGING_RULES="vendrel.startup.debug=true" \
  "$program" -display "$display" "$work/firered.gba" 2>"$work/log" &
pid=$!
for ((tick = 0; tick < 200; ++tick)); do
  grep -q 'loaded the ROM\|did not load the ROM' "$work/log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
started=1
kill -0 "$pid" 2>/dev/null || started=0
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
if [ "$started" -eq 1 ] && grep -q 'loaded the ROM "' "$work/log"; then
  echo "vendrel -display $display without DISPLAY: the window started"
  exit 0
fi
echo "FAILED: vendrel -display $display without DISPLAY did not start; its messages:"
cat "$work/log"
exit 1
