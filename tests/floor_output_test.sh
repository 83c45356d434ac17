#!/usr/bin/env bash
# Each floor of bench/cli_commands that stands for a command writes what the command writes,
# byte for byte, on the FireRed benchmark image: a floor counts only when its output is the
# command's.
#
#   floor_output_test.sh BIN-FOLDER
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
inis="$bin/inis"
"$bin/make_firered_image" "$work/firered.gba"
failed=0

# same NAME CLI-OUTPUT FLOOR-OUTPUT
same() {
  if ! cmp -s "$2" "$3"; then
    echo "floor_output_test: $1: the floor's output differs from vendrel-cli's:" >&2
    diff "$2" "$3" | head -20 >&2 || true
    failed=1
  fi
}

cd "$work"
"$bin/vendrel-cli" --inis "$inis" info firered.gba >cli-info.txt
"$bin/cli_info_floor" firered.gba "$inis" >floor-info.txt
same info cli-info.txt floor-info.txt

exit "$failed"
