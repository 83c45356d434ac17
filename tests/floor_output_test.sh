#!/usr/bin/env bash
# Each floor of bench/cli_commands that stands for a command writes what the command writes,
# byte for byte, on the FireRed benchmark image (and the expanded export's floor on the expanded
# image): a floor counts only when its output is the command's.
#
#   floor_output_test.sh BIN-FOLDER
set -euo pipefail
bin="$(cd "$1" && pwd)"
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

# The CSV export: every file it writes, and no other.
"$bin/vendrel-cli" --inis "$inis" export firered.gba --format csv --out csv >/dev/null
"$bin/cli_export_floor" firered.gba floor-csv "$inis"
if [ "$(ls csv)" != "$(ls floor-csv)" ]; then
  echo "floor_output_test: the CSV export writes $(ls csv | tr '\n' ' '), its floor" \
    "$(ls floor-csv | tr '\n' ' ')" >&2
  failed=1
fi
for file in csv/*; do
  same "export $(basename "$file")" "$file" "floor-csv/$(basename "$file")"
done

# The CSV export of the expanded image (bench/cli_export_expanded): all six files.
"$bin/make_expanded_image" expanded.gba
"$bin/vendrel-cli" --inis "$inis" export expanded.gba --format csv --out expanded-csv \
  >/dev/null 2>&1
"$bin/cli_export_expanded_floor" expanded.gba floor-expanded-csv "$inis"
for file in species evolutions learnsets tmhm tutors game; do
  same "expanded export $file.csv" "expanded-csv/$file.csv" "floor-expanded-csv/$file.csv"
done
# The JSON export.
"$bin/vendrel-cli" --inis "$inis" export firered.gba --out cli.json >/dev/null
"$bin/cli_export_json_floor" firered.gba floor.json "$inis"
same "export JSON" cli.json floor.json

# diff of 100 species whose HP the import raised, as bench/cli_commands edits them.
mkdir edited
awk -F, -v OFS=, 'NR > 1 && NR <= 101 { $4 = ($4 + 1) % 256 } { print }' csv/species.csv \
  >edited/species.csv
cp csv/game.csv edited/game.csv
"$bin/vendrel-cli" --inis "$inis" import firered.gba edited --out edited.gba >/dev/null
status=0
"$bin/vendrel-cli" --inis "$inis" diff firered.gba edited.gba >cli-diff.txt || status=$?
floor_status=0
"$bin/cli_diff_floor" firered.gba edited.gba >floor-diff.txt || floor_status=$?
if [ "$status" != 1 ] || [ "$floor_status" != 1 ]; then
  echo "floor_output_test: diff ended with $status, its floor with $floor_status (1 expected)" >&2
  failed=1
fi
same diff cli-diff.txt floor-diff.txt

exit "$failed"
