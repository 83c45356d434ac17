/*
 * Reads a species' pictures and palettes out of a ROM through the four tables its data files name.
 * pictureTablesOf gathers the tables, pictureEntryData follows one entry's pointer to its
 * compressed data, and firstFrontFrame joins a front picture with its palettes into one image.
 */
#include "cli/PictureTables.h"

#include "cli/CliError.h"
#include "gamedata/HexText.h"

namespace vendrel::cli {

namespace {

// The console maps the cartridge from 0x08000000 on. The end is exclusive, which leaves a window
// of 32 MiB.
constexpr std::uint32_t romAddress = 0x08000000;
constexpr std::uint32_t romAddressEnd = 0x0A000000;

} // namespace

PictureTables pictureTablesOf(const OpenedRom& opened) {
  const GameTables& tables = opened.game.tables;
  // All four tables are needed; if one is missing, the error names the tables file where they
  // should be given.
  if (!tables.frontPics || !tables.backPics || !tables.palettes || !tables.shinyPalettes)
    throw CliError(opened.path,
                   "the data folder does not say where this game's pictures lie (front_pics, "
                   "back_pics, palettes and shiny_palettes in " +
                       (opened.game.tablesFile.empty() ? std::string("its tables file")
                                                       : opened.game.tablesFile.string()) +
                       ")");
  return {{"front_pics", *tables.frontPics},
          {"back_pics", *tables.backPics},
          {"palettes", *tables.palettes},
          {"shiny_palettes", *tables.shinyPalettes}};
}

std::vector<std::uint8_t> pictureEntryData(RomSource& rom, const PictureTable& table, int index,
                                           const Lz77Lengths& lengths, const std::string& species) {
  const std::string subject = species + ", " + table.key;
  const std::int64_t entry = table.span.start + std::int64_t{pictureRecordSize} * index;
  // Uses index + 1 so that the whole record must fit: a table of 440 records takes index 439 and
  // refuses 440. The table's size comes from outside the ROM, so the file's own extent is tested
  // as well.
  if (std::int64_t{pictureRecordSize} * (index + 1) > table.span.size ||
      !rom.holds(entry, pictureRecordSize))
    throw GameDataError(subject + ": the entry at " + hexText(entry) +
                        " lies outside the table or the file");
  const std::uint32_t pointer = rom.readDword(entry);
  if (pointer < romAddress || pointer >= romAddressEnd)
    throw GameDataError(subject + ": the entry at " + hexText(entry) + " holds " +
                        hexText(pointer, 8) + ", no address in the ROM");
  // Takes the mapping off the pointer to get a file offset: 0x08D00000 becomes 0x00D00000.
  return readLz77(rom, pointer - romAddress, lengths, subject);
}

IndexedImage firstFrontFrame(RomSource& rom, const PictureTables& tables, int index,
                             const std::string& species) {
  PictureFrames front =
      decodePicture(pictureEntryData(rom, tables.front, index, pictureLengths, species));
  const std::vector<Palette> palettes =
      decodePalettes(pictureEntryData(rom, tables.palettes, index, paletteLengths, species));
  // The count and the pixels must change together. Frames lie one after another, so cutting the
  // pixels to one square of frameSide keeps the first.
  front.frames = 1;
  front.pixels.resize(std::size_t{frameSide} * frameSide);
  return spriteImage(front, palettes);
}

} // namespace vendrel::cli
