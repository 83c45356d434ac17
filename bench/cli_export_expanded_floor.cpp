// The floor of vendrel-cli's CSV export of the expanded FireRed image (make_expanded_image): the
// same six files, byte for byte. It reads the header, the words of the game that name each
// table, the species count from the species-name table and the learnset pointers, the evolution
// stride, the tables in a block each, every 3-byte learnset, the TM move list, the ROM's name
// tables and the data folder's lists; one pass over the whole file gives its CRC-32 and counts
// the words naming each table's pointed and stale start, which decides where it is read (as the
// CLI must, for the clean copies stay). Each file goes through a temporary file, fsync and
// rename, and the folder is synced after the renames, as the export does. It knows the shapes of
// that one image: 3-byte learnsets, 16-byte TM/HM and tutor rows.
//
//   cli_export_expanded_floor IMAGE.gba OUT-FOLDER INIS
#include "bench/cli_floor_export.h"

#include <cstdio>
#include <string>

namespace {

using namespace floors::firered;
using floors::Csv;

// A table of the image: the start its word names, and the data folder's (the stale copy).
struct Placed {
  std::int64_t word;
  std::uint32_t stale;
  std::uint32_t pointed = 0;
  int namingPointed = 0, namingStale = 0;
  std::uint32_t start() const { return namingPointed > 0 ? pointed : stale; }
};

// Records of `record` bytes from start that hold a name ending in 0xFF, up to the first that
// does not.
std::uint32_t nameCount(int file, std::uint32_t start, std::int64_t size, std::size_t record) {
  std::uint32_t count = 0;
  const std::int64_t length = static_cast<std::int64_t>(record);
  std::vector<std::uint8_t> block(record * 1024);
  for (std::int64_t at = start; at + length <= size;
       at += static_cast<std::int64_t>(block.size())) {
    const std::size_t bytes = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(block.size()), (size - at) / length * length));
    readAt(file, at, std::span<std::uint8_t>(block.data(), bytes));
    for (std::size_t first = 0; first < bytes; first += record) {
      const std::uint8_t* const name = &block[first];
      if (name[0] == 0xFF || name[0] == 0x00 ||
          std::find(name, name + record, 0xFF) == name + record)
        return count;
      ++count;
    }
  }
  return count;
}

} // namespace

int main(int argc, char* argv[]) {
  if (argc != 4)
    return 2;
  const int file = ::open(argv[1], O_RDONLY);
  if (file < 0)
    return 2;
  try {
    const std::string inis = argv[3];
    const Names growth = listFile(inis + "/growth.ini"),
                eggGroups = listFile(inis + "/egggroups.ini"),
                colours = listFile(inis + "/colours.ini"), methods = listFile(inis + "/evos.ini"),
                types = listFile(inis + "/types.ini");
    const std::vector<std::uint8_t> header = readAt(file, 0xA0, 0x20);

    // Species names, move names, base stats, evolutions, learnset pointers, TM/HM, tutor rows
    // and the TM move list, each by the word of the game that names it.
    Placed placed[] = {{0x144, tables[4].start},    {0x148, tables[5].start},
                       {0x1BC, tables[0].start},    {0x42F6C, tables[1].start},
                       {0x3EA7C, tables[2].start},  {0x43C68, tables[3].start},
                       {0x120C30, tables[9].start}, {0x125A8C, 0x45A80C}};
    for (Placed& table : placed)
      table.pointed = wordAt(readAt(file, table.word, 4), 0) - cartridge;
    struct stat status {};
    if (::fstat(file, &status) != 0)
      throw 1;
    const std::int64_t size = status.st_size;
    std::uint32_t crc = 0;
    std::vector<std::uint8_t> block(1 << 20);
    for (std::int64_t offset = 0; offset < size;) {
      const auto count = static_cast<std::size_t>(
          std::min<std::int64_t>(size - offset, static_cast<std::int64_t>(block.size())));
      readAt(file, offset, std::span<std::uint8_t>(block.data(), count));
      crc = libdeflate_crc32(crc, block.data(), count);
      for (std::size_t at = 0; at + 4 <= count; at += 4) {
        const std::uint32_t value = wordAt(block, at);
        if (value >> 25 != cartridge >> 25)
          continue;
        for (Placed& table : placed) {
          table.namingPointed += value == cartridge + table.pointed;
          table.namingStale += value == cartridge + table.stale;
        }
      }
      offset += static_cast<std::int64_t>(count);
    }
    const std::uint32_t namesAt = placed[0].start(), movesAt = placed[1].start(),
                        statsAt = placed[2].start(), evolutionsAt = placed[3].start(),
                        pointersAt = placed[4].start(), machinesAt = placed[5].start(),
                        tutorsAt = placed[6].start(), tmMovesAt = placed[7].start();

    // The species: consecutive names, cut where a learnset pointer leaves the file.
    const std::uint32_t named = nameCount(file, namesAt, size, 11);
    const std::vector<std::uint8_t> pointers = readAt(file, pointersAt, named * 4);
    std::uint32_t count = 0;
    while (count < named && wordAt(pointers, count * 4) >= cartridge &&
           wordAt(pointers, count * 4) - cartridge < size)
      ++count;
    const std::uint32_t moveCount = nameCount(file, movesAt, size, 13);
    // Evolutions per species: the stride at which 1, 2 and 4 evolve by level into 2, 3 and 5.
    unsigned slots = 5;
    for (const unsigned stride : {5u, 8u, 16u}) {
      bool all = true;
      for (const unsigned id : {1u, 2u, 4u}) {
        const std::vector<std::uint8_t> entry = readAt(file, evolutionsAt + 8 * stride * id, 8);
        all = all && halfword(entry, 0) == 4 && halfword(entry, 4) == (id == 4 ? 5 : id + 1);
      }
      if (all)
        slots = stride;
    }

    const Names speciesNames = romNames(file, namesAt, count, 11, 11);
    const Names moves = romNames(file, movesAt, moveCount, 13, 13);
    const Names abilities = romNames(file, tables[6].start, 78, 13, 13);
    // The image's item table holds no 375 names: the data folder's list names them.
    const Names itemNames = listFile(inis + "/items.ini");
    const std::vector<std::uint8_t> dex = readAt(file, tables[7].start, (species - 1) * 2);
    const std::vector<std::uint8_t> stats = readAt(file, statsAt, count * baseStatsSize);
    const std::vector<std::uint8_t> evos = readAt(file, evolutionsAt, count * 8 * slots);
    const std::vector<std::uint8_t> flags = readAt(file, machinesAt, count * 16);
    const std::vector<std::uint8_t> tutorRows = readAt(file, tutorsAt, count * 16);
    std::vector<std::string> machineCaptions;
    for (std::uint32_t machine = 0; machine < 128; ++machine) {
      const unsigned move = halfword(readAt(file, tmMovesAt + 2 * machine, 2), 0);
      if (move == 0 || move >= moveCount)
        break;
      const std::string number = std::to_string(machine + 1);
      machineCaptions.push_back("TM" + std::string(3 - number.size(), '0') + number + " " +
                                moves.cell(move));
    }

    const floors::RecordNames recordNames{types, itemNames, growth, eggGroups, abilities, colours};
    Csv sheet, evolutions, learnsets, machines, tutors, game;
    sheet.text = "ID,National dex,Name,HP,Attack,Defense,Speed,Sp. Attack,Sp. Defense,Type 1,"
                 "Type 2,Catch rate,Base experience,EV HP,EV Attack,EV Defense,EV Speed,"
                 "EV Sp. Attack,EV Sp. Defense,EV bits 12-15,Item 1,Item 2,Gender ratio,"
                 "Egg cycles,Friendship,Growth rate,Egg group 1,Egg group 2,Ability 1,Ability 2,"
                 "Safari flee rate,Body colour,Flip bit,Hidden ability,Byte 27\r\n";
    evolutions.text = "ID,Name,Slot,Method,Parameter,Target,Bytes 6-7\r\n";
    learnsets.text = "ID,Name,Position,Level,Move\r\n";
    machines.cell("ID");
    machines.cell("Name");
    for (const std::string& caption : machineCaptions)
      machines.cell(caption);
    machines.row();
    tutors.cell("ID");
    tutors.cell("Name");
    for (unsigned tutor = 1; tutor <= 128; ++tutor) {
      const std::string number = std::to_string(tutor);
      tutors.cell("Tutor" + std::string(3 - number.size(), '0') + number);
    }
    tutors.cell("Fixed by the game");
    tutors.row();
    for (std::uint32_t id = 1; id < count; ++id) {
      const std::string& name = speciesNames.names[id];
      const std::uint8_t* const record = &stats[id * baseStatsSize];
      sheet.cell(id);
      sheet.cell(id < species ? std::to_string(halfword(dex, (id - 1) * 2)) : std::string());
      sheet.cell(name);
      floors::recordCells(sheet, record, recordNames, true);
      sheet.row();
      for (unsigned slot = 0; slot < slots; ++slot) {
        const std::size_t at = (id * slots + slot) * 8;
        const unsigned method = halfword(evos, at), parameter = halfword(evos, at + 2);
        evolutions.cell(id);
        evolutions.cell(name);
        evolutions.cell(slot + 1);
        evolutions.cell(methods.cell(method));
        evolutions.cell(method == 6 || method == 7 ? itemNames.cell(parameter)
                                                   : std::to_string(parameter));
        evolutions.cell(speciesNames.cell(halfword(evos, at + 4)));
        evolutions.cell(halfword(evos, at + 6));
        evolutions.row();
      }
      // {u16 move, u8 level} up to 00 00 FF.
      const std::int64_t start = std::int64_t{wordAt(pointers, id * 4)} - cartridge;
      std::uint8_t entries[96];
      unsigned position = 1;
      for (std::int64_t at = start;; at += sizeof entries) {
        readAt(file, at,
               std::span<std::uint8_t>(entries, static_cast<std::size_t>(std::min<std::int64_t>(
                                                    sizeof entries, size - at))));
        std::size_t i = 0;
        for (; i < sizeof entries &&
               !(entries[i] == 0 && entries[i + 1] == 0 && entries[i + 2] == 0xFF);
             i += 3) {
          learnsets.cell(id);
          learnsets.cell(name);
          learnsets.cell(position++);
          learnsets.cell(entries[i + 2]);
          learnsets.cell(moves.cell(entries[i] | unsigned{entries[i + 1]} << 8));
          learnsets.row();
        }
        if (i < sizeof entries)
          break;
      }
      machines.cell(id);
      machines.cell(name);
      for (unsigned bit = 0; bit < machineCaptions.size(); ++bit)
        machines.cell(flags[id * 16 + bit / 8] >> (bit % 8) & 1);
      machines.row();
      tutors.cell(id);
      tutors.cell(name);
      for (unsigned bit = 0; bit < 128; ++bit)
        tutors.cell(tutorRows[id * 16 + bit / 8] >> (bit % 8) & 1);
      tutors.cell(std::string());
      tutors.row();
    }
    game.text = floors::gameSheet(header, crc);
    ::close(file);
    floors::writeFolder(argv[2], {{"species.csv", &sheet.text},
                                  {"evolutions.csv", &evolutions.text},
                                  {"learnsets.csv", &learnsets.text},
                                  {"tmhm.csv", &machines.text},
                                  {"tutors.csv", &tutors.text},
                                  {"game.csv", &game.text}});
  } catch (int) {
    return 2;
  }
  return 0;
}
