#pragma once

#include "cli/RomData.h"
#include "gamedata/GameNames.h"

#include <string>
#include <vector>

namespace vendrel::cli {

// The CSV files of an export: one per sheet, in the order of the sheets.
struct CsvFile {
  std::string name; // the sheet's file name
  std::string text;
};
struct CsvFiles {
  std::vector<CsvFile> sheets;
  std::size_t cells = 0; // every cell written, headers included
};

struct FurtherTables;

// One lossless document, as the text of the file: the game, its CRC-32, every species with
// every field, raw bits included, each coded value as number and name; with further, its
// tutors, egg moves and Pokédex entry too. Written as it goes, with no document in memory.
std::string exportJson(const OpenedRom& opened, std::uint32_t crc, const GameNames& names,
                       const std::vector<SpeciesRecord>& species,
                       const FurtherTables* further = nullptr);

// The tables for spreadsheets, one file per sheet: coded values as names where the name is unique.
CsvFiles exportCsv(const GameNames& names, const std::vector<SpeciesRecord>& species);

// game.csv, beside the sheets: the game the sheets are of (Code,Version,Title,CRC-32).
std::string gameCsv(const OpenedRom& opened, std::uint32_t crc);

} // namespace vendrel::cli
