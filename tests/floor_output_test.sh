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

# The imports, as bench/cli_commands runs them: the resulting ROMs byte for byte.
# import CSV --out of the same 100 species.
"$bin/cli_import_csv_floor" firered.gba edited "$inis" --out floor-edited.gba >/dev/null
same "import CSV --out" edited.gba floor-edited.gba
# import CSV --in-place (--no-backup) into copies of the image.
cp firered.gba cli-inplace.gba
cp firered.gba floor-inplace.gba
"$bin/vendrel-cli" --inis "$inis" import cli-inplace.gba edited --in-place --no-backup >/dev/null
"$bin/cli_import_csv_floor" floor-inplace.gba edited "$inis" --in-place >/dev/null
same "import CSV --in-place" cli-inplace.gba floor-inplace.gba
if [ -e floor-inplace.gba.vendrel-journal ]; then
  echo "floor_output_test: the in-place floor left its journal" >&2
  failed=1
fi
# import of the JSON document with the first 100 species' HP raised (one "hp" member each).
"$bin/vendrel-cli" --inis "$inis" export firered.gba --out firered.json >/dev/null
awk '/"hp": / && edited < 100 { n = $2 + 0; sub(/[0-9]+/, (n + 1) % 256); ++edited } { print }' \
  firered.json >edited.json
"$bin/vendrel-cli" --inis "$inis" import firered.gba edited.json --out cli-json.gba >/dev/null
"$bin/cli_import_json_floor" firered.gba edited.json floor-json.gba >/dev/null
same "import JSON --out" cli-json.gba floor-json.gba
cmp -s cli-json.gba edited.gba || {
  echo "floor_output_test: the JSON edit is not the CSV edit" >&2
  failed=1
}
# --repoint of learnsets.csv with the first 50 species' lists grown by their last move again.
mkdir grown
cp csv/game.csv grown/game.csv
awk -F, -v OFS=, 'BEGIN { RS = ORS = "\r\n" }
  function grow() { if (last != "" && grown < 50) { split(last, c, ","); c[3] += 1; c[4] = 100
      print c[1], c[2], c[3], c[4], c[5]; ++grown } }
  NR > 1 && $1 != id { grow() } { print; id = $1; last = NR > 1 ? $0 : "" } END { grow() }' \
  csv/learnsets.csv >grown/learnsets.csv
"$bin/vendrel-cli" --inis "$inis" import firered.gba grown --repoint --out cli-grown.gba \
  | grep -q "50 species changed" || {
  echo "floor_output_test: the 50 grown lists did not import" >&2
  failed=1
}
"$bin/cli_import_csv_floor" firered.gba grown "$inis" --repoint floor-grown.gba >/dev/null
same "import --repoint" cli-grown.gba floor-grown.gba

exit "$failed"
