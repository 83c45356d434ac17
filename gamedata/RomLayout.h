#pragma once

#include "gamedata/RecordLayout.h"
#include "gamedata/TablesFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel {

// How a level-up learnset stores its entries.
enum class LearnsetFormat {
  Words2,   // the games' own: level << 9 | move, ended by 0xFFFF
  Entries3, // {u16 move, u8 level}, ended by 00 00 FF
  Entries4, // {u16 move, u16 level}, ended by FF FF FF FF
};

// The shapes of a ROM's species tables: the clean games' or an expansion's. Everything that
// reads or writes a species record of such a ROM takes its sizes and fields from here.
struct RomLayout {
  bool expanded = false;
  std::string expandedBecause; // "the file is larger than 16 MiB", ... ("" when clean)
  int speciesCount = vendrel::speciesCount;
  int moveCount = vendrel::moveCount;
  int evolutionsPerSpecies = evolutionSlots;
  LearnsetFormat learnsetFormat = LearnsetFormat::Words2;
  bool learnsetFormatDecided = true; // false when no format or several fit every list
  int tmHmRowSize = tmHmSize;
  int tutorRowSize = 0; // 0: the game has no tutor table
  bool hiddenAbility = false;
  std::vector<std::uint16_t> tmMoves; // the TM move list (expanded layouts; empty when clean)
  // Why the layout cannot be read or written, one text each (an undecidable learnset format,
  // a TM/HM or tutor row that does not fit); empty when it can.
  std::vector<std::string> refusals;
  std::vector<std::string> notes; // how each shape was found, for info

  int evolutionBlockBytes() const { return evolutionEntrySize * evolutionsPerSpecies; }
  // The TM/HM flags the rows hold: the TM move list's length, or the clean 58.
  int machineFlags() const;
  // True when the window's records fit: not expanded and five evolutions per species.
  bool isClean() const { return !expanded && evolutionsPerSpecies == evolutionSlots; }
};

// The layout of an unchanged game: 412 species, five evolutions, 2-byte learnset words,
// 8-byte TM/HM rows, the game's tutor rows (2 bytes for FireRed/LeafGreen, 4 for Emerald, of
// every region).
RomLayout cleanLayout(std::string_view gameCode = "");

// Bytes of one learnset entry and of its end marker.
int learnsetEntryBytes(LearnsetFormat format);
std::string_view learnsetFormatName(LearnsetFormat format); // "2-byte words", ...

// The base-stats fields of a layout: the clean 28-byte record, with byte 0x1A the hidden
// ability (`ability3`) when the layout has one.
std::vector<Field> baseStatsFieldsOf(const RomLayout& layout);
// The TM/HM row's fields: the clean tmHmFields() for 8-byte rows; otherwise one flag per entry
// of the TM move list, keys and captions "TM001" on. The bits past them are 0 in every row.
std::vector<Field> tmHmFieldsOf(const RomLayout& layout);
// The fields of one tutor row: one flag per bit, keys "tutor001" on.
std::vector<Field> tutorFieldsOf(const RomLayout& layout);

// True when two ROMs' layouts have the same shapes, so that their species compare field by
// field.
bool sameLayoutShapes(const RomLayout& a, const RomLayout& b);

// A text that names the layout's shapes, as info prints it.
std::string layoutText(const RomLayout& layout);

} // namespace vendrel
