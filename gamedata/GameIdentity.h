#pragma once

#include "gamedata/GameOffsets.h"
#include "gamedata/RomSource.h"
#include "gamedata/TablesFile.h"
#include "platform/DataFolders.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vendrel {

// The cartridge header fields the games' data depends on.
struct RomHeader {
  std::string title;                   // 12 bytes at 0xA0, as stored
  std::string gameCode;                // 4 bytes at 0xAC, as stored
  std::uint8_t version = 0;            // 0xBC
  std::uint8_t complement = 0;         // 0xBD as stored
  std::uint8_t expectedComplement = 0; // -(0x19 + sum of 0xA0..0xBC) mod 256
};

inline constexpr std::int64_t romHeaderSize = 0xC0;
// The header fields the games' data depends on lie in 0xA0..0xBF.
inline constexpr std::int64_t headerFieldsOffset = 0xA0;
using HeaderFieldBytes = std::array<std::uint8_t, romHeaderSize - headerFieldsOffset>;

// The header fields of the bytes 0xA0..0xBF.
RomHeader parseRomHeader(const HeaderFieldBytes& bytes);
// Why a file of this size, shorter than a header, is refused.
std::string tooShortForHeader(std::int64_t size);
// Throws GameDataError when the file is too short for a header or cannot be read.
RomHeader readRomHeader(RomSource& rom);
// Header bytes may hold anything: their Windows-1252 text with control characters as "?".
std::string printableHeaderText(const std::string& bytes);

// Why a ROM whose game code has no offsets file in the data folder is refused; a header whose
// check byte does not match is said to look like no Game Boy Advance ROM either.
std::string unknownGameReason(const RomHeader& header, const DataFolders& inisFolder);

// File offsets of internal species 0 in the four tables the window edits.
struct TableStarts {
  std::int64_t baseStats = 0;
  std::int64_t evolutions = 0;
  std::int64_t learnsetPointers = 0;
  std::int64_t tmHm = 0;
};

// The offsets file holds each start plus the step to internal species 1 (the first species
// of the window's chooser), and one byte less for base stats, whose reader adds it.
inline constexpr std::int64_t offsetsFileSteps[4] = {27, 40, 4, 8};

// The game offsets file that serves a ROM and its last record, or why none does.
struct OffsetsFor {
  std::filesystem::path path;
  TableBases bases;    // the record's four fields as text
  std::string refusal; // empty when the record was read
};

// Chooses and reads the offsets file for a ROM's game code and version byte, as Load ROM and
// every command do; `purpose` completes the refusal "cannot <purpose>: its game offsets file".
OffsetsFor offsetsFor(const RomHeader& header, const DataFolders& inisFolder,
                      const std::string& purpose);
// The table starts of an offsets record. Throws GameDataError naming a field that is no
// number or lies before the start of the file.
TableStarts startsOf(const OffsetsFor& offsets);

struct Game {
  RomHeader header;
  std::filesystem::path offsetsFile;
  std::filesystem::path tablesFile; // empty when the game has none
  TableStarts starts;
  GameTables tables;
};

// Identifies the game as "Load ROM" does (game code, version byte, the revision files) and
// reads its table starts and further tables. Throws GameDataError with the reason.
Game identifyGame(RomSource& rom, const DataFolders& inisFolder);

} // namespace vendrel
