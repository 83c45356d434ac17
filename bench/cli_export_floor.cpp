// The floor of vendrel-cli's CSV export of the FireRed benchmark image: the same eight files,
// byte for byte. It reads the header, the four species tables, every learnset, the ROM's name
// tables, the national dex and the tutor, egg-move and Pokédex tables in a block each, the data
// folder's lists, and the whole file once more for the CRC-32, and writes each file through a
// temporary file, fsync and rename, and syncs the folder after the renames. A name stands where it
// names one value only, else the number, and cells are quoted and guarded as a spreadsheet needs;
// it knows only FireRed 1.0's tables (bench/cli_floor_firered.h).
//
//   cli_export_floor IMAGE.gba OUT-FOLDER INIS
#include "bench/cli_floor_export.h"

#include <cstdio>
#include <string>

using namespace floors::firered;
using floors::Csv;

// One loop over the species fills all the sheets in memory, and the folder is written only after
// the last read. An int thrown before that point ends with code 2 and no output file written.
int main(int argc, char* argv[]) {
  if (argc != 4)
    return 2;
  const int file = ::open(argv[1], O_RDONLY);
  if (file < 0)
    return 2;
  try {
    const floors::CleanTables read = floors::readCleanTables(file, argv[3]);
    // These are references into read, which owns the data and therefore has to live as long as the
    // loop below.
    const Names &machineNames = read.machineNames, &speciesNames = read.speciesNames,
                &moves = read.moves, &itemNames = read.itemNames, &methods = read.methods;
    const std::vector<std::uint8_t>&header = read.header, &dex = read.dex, &stats = read.stats,
          &evos = read.evos, &pointers = read.pointers, &flags = read.flags;
    const Further& more = read.more;
    const floors::RecordNames recordNames{read.types,     itemNames,      read.growth,
                                          read.eggGroups, read.abilities, read.colours};

    Csv sheet, evolutions, learnsets, machines, game, tutors, eggMoves, pokedex;
    // The fixed header lines bypass Csv, so they carry their own CR LF. Their captions must stay
    // in the order in which the loop adds cells.
    sheet.text = "ID,National dex,Name,HP,Attack,Defense,Speed,Sp. Attack,Sp. Defense,Type 1,"
                 "Type 2,Catch rate,Base experience,EV HP,EV Attack,EV Defense,EV Speed,"
                 "EV Sp. Attack,EV Sp. Defense,EV bits 12-15,Item 1,Item 2,Gender ratio,"
                 "Egg cycles,Friendship,Growth rate,Egg group 1,Egg group 2,Ability 1,Ability 2,"
                 "Safari flee rate,Body colour,Flip bit,Byte 26,Byte 27\r\n";
    evolutions.text = "ID,Name,Slot,Method,Parameter,Target\r\n";
    learnsets.text = "ID,Name,Position,Level,Move\r\n";
    machines.cell("ID");
    machines.cell("Name");
    // The columns come from machineNames, and the loop over bits further down uses the same count,
    // which keeps header and rows aligned.
    for (const std::string& machine : machineNames.names)
      machines.cell(machine);
    machines.row();
    tutors.cell("ID");
    tutors.cell("Name");
    for (unsigned tutor = 0; tutor < tutorCount; ++tutor) {
      const unsigned move = halfword(more.tutorMoves, tutor * 2);
      const std::string number = std::to_string(tutor + 1);
      // Numbers start at 1 and are padded to two digits: index 0 gives "Tutor01", index 14 gives
      // "Tutor15". The move's name follows only if its id is within the list and the name is not
      // empty.
      tutors.cell("Tutor" + std::string(number.size() < 2 ? "0" : "") + number +
                  (move < moves.names.size() && !moves.names[move].empty() ? " " + moves.names[move]
                                                                           : std::string()));
    }
    tutors.cell("Fixed by the game");
    tutors.row();
    eggMoves.text = "ID,Name,Position,Move\r\n";
    pokedex.text = "ID,Name,National dex,Category,Height,Weight,Description,Pokémon scale,"
                   "Pokémon offset,Trainer scale,Trainer offset\r\n";
    for (std::uint32_t id = 1; id < species; ++id) {
      const std::string& name = speciesNames.names[id];
      const std::uint8_t* const record = &stats[id * baseStatsSize];
      sheet.cell(id);
      // The dex table starts with species 1, hence id - 1: species 1 is at byte 0 and species 25
      // at byte 48.
      sheet.cell(halfword(dex, (id - 1) * 2));
      sheet.cell(name);
      // The false goes with the captions "Byte 26" and "Byte 27"; the expanded export passes true
      // and heads the first of them "Hidden ability".
      floors::recordCells(sheet, record, recordNames, false);
      sheet.row();
      // All five slots get a row, unused ones too, so each species takes exactly five rows.
      for (unsigned slot = 0; slot < 5; ++slot) {
        const std::size_t at = id * evolutionsSize + slot * 8;
        const unsigned method = halfword(evos, at), parameter = halfword(evos, at + 2);
        evolutions.cell(id);
        evolutions.cell(name);
        evolutions.cell(slot + 1);
        evolutions.cell(methods.cell(method));
        // Only methods 6 and 7 hold an item in the parameter. Parameter 16 is written as "16"
        // under method 4 but looked up in the item list under method 6.
        evolutions.cell(method == 6 || method == 7 ? itemNames.cell(parameter)
                                                   : std::to_string(parameter));
        evolutions.cell(speciesNames.cell(halfword(evos, at + 4)));
        evolutions.row();
      }
      const std::int64_t start = std::int64_t{wordAt(pointers, id * 4)} - cartridge;
      std::uint8_t words[64];
      unsigned position = 1;
      // position is declared outside this loop so that the numbering continues when a list runs
      // past one 64-byte block.
      for (std::int64_t at = start;; at += sizeof words) {
        readAt(file, at, words);
        std::size_t i = 0;
        for (; i < sizeof words && (words[i] != 0xFF || words[i + 1] != 0xFF); i += 2) {
          // The low byte comes first; the level is the top seven bits and the move the low nine.
          // Bytes 21 02 make 0x0221, which is level 1 and move 33.
          const unsigned entry = words[i] | unsigned{words[i + 1]} << 8;
          learnsets.cell(id);
          learnsets.cell(name);
          learnsets.cell(position++);
          learnsets.cell(entry >> 9);
          learnsets.cell(moves.cell(entry & 0x1FF));
          learnsets.row();
        }
        // Stopping short of 64 means that the end marker was found. At 64 the list goes on in the
        // next block.
        if (i < sizeof words)
          break;
      }
      machines.cell(id);
      machines.cell(name);
      // Bits count from the lowest of each byte, eight bytes to a species: bit 10 is bit 2 of byte
      // 1.
      for (unsigned bit = 0; bit < machineNames.names.size(); ++bit)
        machines.cell(flags[id * 8 + bit / 8] >> (bit % 8) & 1);
      machines.row();
      tutors.cell(id);
      tutors.cell(name);
      for (unsigned tutor = 0; tutor < tutorCount; ++tutor)
        tutors.cell(more.teaches(id, tutor) ? 1 : 0);
      tutors.cell(""); // no tutor fixed by FireRed's code
      tutors.row();
      for (std::size_t position = 0; position < more.eggMoves[id].size(); ++position) {
        eggMoves.cell(id);
        eggMoves.cell(name);
        eggMoves.cell(static_cast<unsigned>(position + 1));
        eggMoves.cell(moves.cell(more.eggMoves[id][position]));
        eggMoves.row();
      }
      const unsigned national = halfword(dex, (id - 1) * 2);
      // A species whose national number is past the entry table gets no row, so pokedex.csv can be
      // shorter than species.csv.
      if (national < dexEntryCount) {
        const DexValues values = dexValues(file, more, national);
        pokedex.cell(id);
        pokedex.cell(name);
        pokedex.cell(national);
        pokedex.cell(values.category);
        for (std::size_t field = 0; field < 6; ++field) {
          // The description goes in just before field 2, since its caption stands between Weight
          // and Pokémon scale.
          if (field == 2)
            pokedex.cell(values.description);
          pokedex.cell(values.fields[field]);
        }
        pokedex.row();
      }
    }
    // The checksum is needed only for game.csv, so this pass can wait until after the loop, but it
    // must come before the file is closed.
    const Pass pass = wholeFile(file, false);
    game.text = floors::gameSheet(header, pass.crc);
    ::close(file);
    floors::writeFolder(argv[2], {{"species.csv", &sheet.text},
                                  {"evolutions.csv", &evolutions.text},
                                  {"learnsets.csv", &learnsets.text},
                                  {"tmhm.csv", &machines.text},
                                  {"tutors.csv", &tutors.text},
                                  {"eggmoves.csv", &eggMoves.text},
                                  {"pokedex.csv", &pokedex.text},
                                  {"game.csv", &game.text}});
  } catch (int) {
    return 2;
  }
  return 0;
}
