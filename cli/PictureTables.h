#pragma once

#include "cli/RomData.h"
#include "gamedata/Lz77.h"
#include "gamedata/SpritePicture.h"
#include "gamedata/TablesFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::cli {

struct PictureTable {
  const char* key;
  TableSpan span;
};

struct PictureTables {
  PictureTable front, back, palettes, shinyPalettes;
};

// Where the four picture tables lie: for now the starts of the game's tables file. Throws
// CliError naming the ROM when the data folder does not give all four.
PictureTables pictureTablesOf(const OpenedRom& opened);

// The LZ77 data that a table's entry points to, decompressed. Throws GameDataError naming the
// species (as given) and the table.
std::vector<std::uint8_t> pictureEntryData(RomSource& rom, const PictureTable& table, int index,
                                           const Lz77Lengths& lengths, const std::string& species);

// The first frame of an index's front picture with its normal palette, as a 64 x 64 image.
IndexedImage firstFrontFrame(RomSource& rom, const PictureTables& tables, int index,
                             const std::string& species);

} // namespace vendrel::cli
