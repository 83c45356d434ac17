#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/LayoutLearnset.h"
#include "gamedata/RomLayout.h"
#include "gamedata/RomSource.h"
#include "gamedata/SpeciesTables.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vendrel {

// Where the tables of one layout lie: the four the offsets file names, and the tutor table.
struct LayoutTableStarts {
  TableStarts starts;
  std::optional<std::int64_t> tutor;
};

// Everything one species has in a layout's tables, as the bytes stand; a record that could
// not be read is empty and its problem says why.
struct LayoutSpecies {
  int id = 0;
  std::optional<std::vector<std::uint8_t>> baseStats;  // baseStatsSize bytes
  std::optional<std::vector<std::uint8_t>> evolutions; // evolutionBlockBytes()
  std::optional<std::vector<std::uint8_t>> tmHm;       // tmHmRowSize bytes
  std::optional<std::vector<std::uint8_t>> tutor;      // tutorRowSize bytes, when there is one
  std::optional<std::uint32_t> learnsetPointer;
  std::vector<LearnsetEntry> learnset; // the entries before the end marker
  bool learnsetRead = false;           // read up to the end marker
  std::vector<std::string> unreadable; // why a record or the learnset could not be read
};

// The file offsets of a species' records in a layout.
std::int64_t layoutBaseStatsOffset(const LayoutTableStarts& starts, int id);
std::int64_t layoutEvolutionOffset(const RomLayout& layout, const LayoutTableStarts& starts, int id,
                                   int slot);
std::int64_t layoutLearnsetPointerOffset(const LayoutTableStarts& starts, int id);
std::int64_t layoutTmHmOffset(const RomLayout& layout, const LayoutTableStarts& starts, int id);
std::optional<std::int64_t> layoutTutorOffset(const RomLayout& layout,
                                              const LayoutTableStarts& starts, int id);

// The bytes a registry table takes in the layout: its records of the layout's size, one per
// species (or move) of the layout; the ability names as they are.
std::int64_t layoutExtent(const SpeciesTable& table, const RomLayout& layout);
// Whether the layout decides the table's extent (the species tables, the tutor rows and the name
// tables); the other tables keep the shape of their game.
bool layoutShapes(const SpeciesTable& table);

// Reads one species of the layout; never throws for a record outside the file.
LayoutSpecies readLayoutSpecies(RomSource& rom, const RomLayout& layout,
                                const LayoutTableStarts& starts, int id);

// The decoded value of one field of evolution entry `slot`.
std::uint32_t layoutEvolutionValue(const LayoutSpecies& species, int slot, const Field& field);
// What makes an evolution block of the layout look like no evolutions: a target past the
// layout's last species.
std::vector<std::string> layoutEvolutionProblems(std::span<const std::uint8_t> block,
                                                 const RomLayout& layout);
// Writes a value into one field of evolution entry `slot` of the block; false, changing
// nothing, when it does not fit.
bool encodeEvolutionField(std::span<std::uint8_t> block, int slot, const Field& field,
                          std::uint32_t value);

// The bytes of a species' learnset in the layout's format, when they fit where the list lies
// now: no longer than the bytes the list takes with its end. Nothing, with `why`, otherwise.
std::optional<std::vector<std::uint8_t>>
encodeLearnsetInPlace(const RomLayout& layout, const LayoutSpecies& species,
                      std::span<const LearnsetEntry> entries, std::string& why);

} // namespace vendrel
