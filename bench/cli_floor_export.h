// What the export floors share: the clean FireRed image's tables read in a block each with the
// data folder's lists, the species sheet's cells from a base-stats record and the game.csv rows.
#pragma once

#include "bench/cli_floor_files.h"
#include "bench/cli_floor_firered.h"

#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace floors {

// The lists and tables every export of the clean image reads.
struct CleanTables {
  firered::Names types, growth, eggGroups, colours, methods, machineNames;
  firered::Names speciesNames, moves, abilities, itemNames;
  std::vector<std::uint8_t> header, dex, stats, evos, pointers, flags;
  firered::Further more;
};

inline CleanTables readCleanTables(int file, const std::string& inis) {
  using namespace firered;
  CleanTables read{listFile(inis + "/types.ini"),
                   listFile(inis + "/growth.ini"),
                   listFile(inis + "/egggroups.ini"),
                   listFile(inis + "/colours.ini"),
                   listFile(inis + "/evos.ini"),
                   listFile(inis + "/tms.ini"),
                   romNames(file, tables[4].start, species, 11, 11),
                   romNames(file, tables[5].start, 355, 13, 13),
                   romNames(file, tables[6].start, 78, 13, 13),
                   romNames(file, items, itemCount, itemSize, 14),
                   readAt(file, 0xA0, 0x20),
                   readAt(file, tables[7].start, (species - 1) * 2),
                   readAt(file, tables[0].start, species * baseStatsSize),
                   readAt(file, tables[1].start, species * evolutionsSize),
                   readAt(file, tables[2].start, species * 4),
                   readAt(file, tables[3].start, species * 8),
                   further(file)};
  return read;
}

// The lists that name a base-stats record's values.
struct RecordNames {
  const firered::Names &types, &itemNames, &growth, &eggGroups, &abilities, &colours;
};

// The species sheet's cells of one record from HP to its last byte; byte 26 is a number in the
// clean layout and the hidden ability in the expanded one.
inline void recordCells(Csv& sheet, const std::uint8_t* record, const RecordNames& names,
                        bool hiddenAbility) {
  for (int stat = 0; stat < 6; ++stat)
    sheet.cell(record[stat]);
  sheet.cell(names.types.cell(record[6]));
  sheet.cell(names.types.cell(record[7]));
  sheet.cell(record[8]);
  sheet.cell(record[9]);
  const unsigned yields = record[10] | unsigned{record[11]} << 8;
  for (int stat = 0; stat < 6; ++stat)
    sheet.cell(yields >> (2 * stat) & 3);
  sheet.cell(yields >> 12);
  sheet.cell(names.itemNames.cell(record[12] | unsigned{record[13]} << 8));
  sheet.cell(names.itemNames.cell(record[14] | unsigned{record[15]} << 8));
  sheet.cell(record[16] == 0     ? std::string("Male only")
             : record[16] == 254 ? std::string("Female only")
             : record[16] == 255 ? std::string("Genderless")
                                 : std::to_string(record[16]));
  sheet.cell(record[17]);
  sheet.cell(record[18]);
  sheet.cell(names.growth.cell(record[19]));
  sheet.cell(names.eggGroups.cell(record[20]));
  sheet.cell(names.eggGroups.cell(record[21]));
  sheet.cell(names.abilities.cell(record[22]));
  sheet.cell(names.abilities.cell(record[23]));
  sheet.cell(record[24]);
  sheet.cell(names.colours.cell(record[25] & 0x7F));
  sheet.cell(record[25] >> 7);
  if (hiddenAbility)
    sheet.cell(names.abilities.cell(record[26]));
  else
    sheet.cell(record[26]);
  sheet.cell(record[27]);
}

// game.csv: the header's code, version and title and the file's CRC-32.
inline std::string gameSheet(const std::vector<std::uint8_t>& header, std::uint32_t crc) {
  Csv game;
  game.text = "Code,Version,Title,CRC-32\r\n";
  std::string title(header.begin(), header.begin() + 12);
  title = title.substr(0, title.find('\0'));
  game.cell(std::string(header.begin() + 12, header.begin() + 16));
  game.cell(header[0x1C]);
  game.cell(title);
  game.cell(firered::hex(crc, 8));
  game.row();
  return game.text;
}

// The export's folder: made if missing, each file written through a temporary file, the folder
// synced after the renames.
inline void writeFolder(const std::string& folder,
                        std::initializer_list<std::pair<const char*, const std::string*>> files) {
  ::mkdir(folder.c_str(), 0777);
  for (const auto& [name, text] : files)
    writeFile(folder, name, *text);
  firered::syncFolder(folder);
}

} // namespace floors
