#!/usr/bin/env python3
"""Writes cli/code-order.txt, the order in which the release link places vendrel-cli's functions.

The kernel maps 64 KiB of the program around each page of code it first runs, so the code that a
command runs, spread over the whole program, makes most of the program resident. This tool runs
the benchmarked commands (bench/cli_commands) under callgrind, takes the functions of vendrel-cli
that each one runs, and orders them so that each command's functions lie in as few 64 KiB blocks
as it can: the functions that the same commands run stay together, and those groups are placed
one after another where they add the fewest blocks. Functions that are not listed (new ones, or
ones a change renamed) keep the linker's order, which costs memory, never correctness.

    python3 tools/cli_code_order.py [BUILD-FOLDER]     (default: build)

Run it on a release build (cmake --build build --target vendrel-cli make_firered_image) after
changes to what the commands run, and commit the list. It needs valgrind.
"""

import collections
import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ORDER_FILE = ROOT / "cli" / "code-order.txt"
BLOCK_SHIFT = 16  # the kernel's 64 KiB around a faulting page


def run(*command, **kwargs):
    return subprocess.run([str(part) for part in command], check=True, **kwargs)


def read_lines(path):
    with open(path, encoding="utf-8", newline="") as text:
        return text.read().split("\r\n")


def write_lines(path, lines):
    with open(path, "w", encoding="utf-8", newline="") as text:
        text.write("\r\n".join(lines))


def make_inputs(cli, bin_dir, work):
    """The inputs of bench/cli_commands: the image, a copy with 100 species edited, that edit as
    CSV files and a JSON document, and learnsets.csv with 50 lists grown by one move."""
    rom = work / "firered.gba"
    run(bin_dir / "make_firered_image", rom)
    run(cli, "export", rom, "--format", "csv", "--out", work / "csv", stdout=subprocess.DEVNULL)
    run(cli, "export", rom, "--out", work / "firered.json", stdout=subprocess.DEVNULL)
    lines = read_lines(work / "csv" / "species.csv")
    for index in range(1, min(101, len(lines))):
        if lines[index]:
            cells = lines[index].split(",")
            cells[3] = str((int(cells[3]) + 1) % 256)
            lines[index] = ",".join(cells)
    for folder in ("edited", "grown"):
        (work / folder).mkdir()
        (work / folder / "game.csv").write_bytes((work / "csv" / "game.csv").read_bytes())
    write_lines(work / "edited" / "species.csv", lines)
    run(cli, "import", rom, work / "edited", "--out", work / "edited.gba",
        stdout=subprocess.DEVNULL)
    document = json.loads((work / "firered.json").read_text())
    for species in document["species"][:100]:
        species["baseStats"]["hp"] = (species["baseStats"]["hp"] + 1) % 256
    (work / "edited.json").write_text(json.dumps(document, indent=2))
    header, *rows = [row for row in read_lines(work / "csv" / "learnsets.csv") if row]
    out, grown = [header], 0
    for index, row in enumerate(rows):
        out.append(row)
        cells = row.split(",")
        last = index + 1 == len(rows) or rows[index + 1].split(",")[0] != cells[0]
        if last and grown < 50:
            cells[2] = str(int(cells[2]) + 1)
            cells[3] = "100"
            out.append(",".join(cells))
            grown += 1
    write_lines(work / "grown" / "learnsets.csv", out + [""])


def commands(cli, bin_dir, work):
    """Each benchmarked command by name: its arguments, run in work, and what to do before it
    runs. The ROM is named relative to work, as users mostly do, the other files by their full
    path, as the benchmark does: both ways of naming a file are among the code the list holds."""
    rom = "firered.gba"
    in_place = "inplace.gba"

    def copy_back():
        (work / in_place).write_bytes((work / rom).read_bytes())

    def nothing():
        pass

    out_rom = work / "out.gba"
    return {
        "version": ([cli, "--version"], nothing),
        "info": ([cli, "--inis", bin_dir / "inis", "info", rom], nothing),
        "diff": ([cli, "diff", rom, work / "edited.gba"], nothing),
        "export-json": ([cli, "export", rom, "--out", work / "out.json", "--overwrite"], nothing),
        "export-csv": ([cli, "export", rom, "--format", "csv", "--out", work / "out-csv"],
                       nothing),
        "import-json": ([cli, "import", rom, work / "edited.json", "--out", out_rom,
                         "--overwrite"], nothing),
        "import-csv": ([cli, "import", rom, work / "edited", "--out", out_rom, "--overwrite"],
                       nothing),
        "import-in-place": ([cli, "import", in_place, work / "edited", "--in-place",
                             "--no-backup"], copy_back),
        "import-repoint": ([cli, "import", rom, work / "grown", "--repoint", "--out", out_rom,
                            "--overwrite"], nothing),
    }


def functions_run(cli, arguments, work, profile):
    """The names of vendrel-cli's functions that one run of the command executes."""
    # diff ends with 1 for the difference it finds; a refusal (2) would profile the wrong code.
    status = subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no",
                             "--compress-strings=no", "--compress-pos=no",
                             f"--callgrind-out-file={profile}", "--error-exitcode=3",
                             *[str(part) for part in arguments]],
                            cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, check=False)
    if status.returncode not in (0, 1):
        sys.exit(f"cli_code_order: {' '.join(map(str, arguments))} failed:\n{status.stderr}")
    names, in_program = set(), False
    with open(profile, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if line.startswith("ob="):
                in_program = line[3:].strip() == str(cli)
            elif line.startswith("fn=") and in_program:
                name = re.sub(r"'\d+$", "", line[3:].strip())  # callgrind's recursion depth
                if not name.startswith("0x"):
                    names.add(name)
    return names


def function_sizes(cli):
    sizes = {}
    listing = run("nm", "-S", "--defined-only", cli, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[2] in "tTwW":
            sizes[parts[3]] = max(sizes.get(parts[3], 0), int(parts[1], 16))
    return sizes


def group_sizes(groups, sizes):
    """The bytes of each group's functions, each one 16-byte aligned as the linker places them."""
    return {group: sum((max(sizes.get(name, 0), 1) + 15) & ~15 for name in names)
            for group, names in groups.items()}


def blocks_by_command(order, group_bytes):
    """The 64 KiB blocks that each command touches, summed over the 16 places of a page in a
    block where the program's random load address may put the list's start."""
    total = collections.Counter()
    for phase in range(0, 1 << BLOCK_SHIFT, 4096):
        touched = collections.defaultdict(set)
        position = phase
        for group in order:
            end = position + group_bytes[group]
            blocks = range(position >> BLOCK_SHIFT, ((end - 1) >> BLOCK_SHIFT) + 1)
            for command in group:
                touched[command].update(blocks)
            position = end
        total.update({command: len(blocks) for command, blocks in touched.items()})
    return total


def blocks_touched(order, group_bytes):
    return sum(blocks_by_command(order, group_bytes).values())


def best_order(groups, group_bytes, command_names):
    """Groups shared by more commands first, then each group moved to where it adds the fewest
    blocks, until no move helps."""
    rank = {name: index for index, name in enumerate(command_names)}
    order = sorted(groups, key=lambda group: (-len(group), sorted(rank[c] for c in group)))
    cost = blocks_touched(order, group_bytes)
    improved = True
    while improved:
        improved = False
        for group in list(order):
            index = order.index(group)
            rest = order[:index] + order[index + 1:]
            for place in range(len(rest) + 1):
                candidate = rest[:place] + [group] + rest[place:]
                candidate_cost = blocks_touched(candidate, group_bytes)
                if candidate_cost < cost:
                    order, cost, improved = candidate, candidate_cost, True
                    break
    return order


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()
    bin_dir = build / "bin"
    cli = bin_dir / "vendrel-cli"
    for program in (cli, bin_dir / "make_firered_image"):
        if not program.is_file():
            sys.exit(f"cli_code_order: {program} is missing; build it with: cmake --build "
                     f"{build} --target vendrel-cli make_firered_image")
    with tempfile.TemporaryDirectory() as folder:
        work = Path(folder)
        make_inputs(cli, bin_dir, work)
        runs = commands(cli, bin_dir, work)
        users = collections.defaultdict(set)
        for name, (arguments, prepare) in runs.items():
            prepare()
            for function in functions_run(cli, arguments, work, work / f"{name}.callgrind"):
                users[function].add(name)
    groups = collections.defaultdict(list)
    for function, names in users.items():
        groups[frozenset(names)].append(function)
    for functions in groups.values():
        functions.sort()
    group_bytes = group_sizes(groups, function_sizes(cli))
    order = best_order(groups, group_bytes, list(runs))
    with open(ORDER_FILE, "w", encoding="utf-8") as out:
        out.write("# The functions that vendrel-cli's benchmarked commands run, in the order the\n"
                  "# release link places them; written by tools/cli_code_order.py.\n")
        for group in order:
            out.write(f"# {' '.join(name for name in runs if name in group)}\n")
            for function in groups[group]:
                out.write(function + "\n")
    print(f"cli_code_order: {len(users)} functions in {len(groups)} groups; written to "
          f"{ORDER_FILE}; 64 KiB blocks of code by command:")
    for name, blocks in blocks_by_command(order, group_bytes).items():
        print(f"  {name}: {blocks / 16:.1f}")


if __name__ == "__main__":
    main()
