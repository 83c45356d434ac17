#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/RomSource.h"
#include "gamedata/SpeciesTables.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vendrel {

// Everything one species has in the four tables, as the bytes stand. A record that could not
// be read is empty and its problem says why.
struct SpeciesRecord {
  int id = 0; // internal species number
  std::optional<std::array<std::uint8_t, baseStatsSize>> baseStats;
  std::optional<std::array<std::uint8_t, evolutionBlockSize>> evolutions;
  std::optional<std::array<std::uint8_t, tmHmSize>> tmHm;
  std::optional<std::uint32_t> learnsetPointer;
  std::vector<std::uint16_t> learnset; // the words before the end marker
  bool learnsetRead = false;           // the words were read up to the end marker
  std::vector<std::string> unreadable; // why a record or the learnset could not be read

  std::int64_t learnsetOffset() const { return *learnsetPointer - cartridgeAddress; }
  // Every member alike: a species that diff can pass over without naming its fields.
  bool operator==(const SpeciesRecord&) const = default;
};

inline constexpr int longestLearnset = 512; // words before an end marker must come

// Reads one species. Never throws for a record outside the file: that record stays empty.
SpeciesRecord readSpecies(RomSource& rom, const TableStarts& starts, int id);

// Reads species first to last: each table's records in one read where the table's part lies
// wholly inside the file, else record by record as readSpecies reads them.
std::vector<SpeciesRecord> readSpeciesRange(RomSource& rom, const TableStarts& starts, int first,
                                            int last);

// Reads the learnset behind species.learnsetPointer into species.learnset, or notes in
// species.unreadable why it cannot be read.
void readLearnset(RomSource& rom, SpeciesRecord& species);

// The file offsets of a species' records.
std::int64_t baseStatsOffset(const TableStarts& starts, int id);
std::int64_t evolutionOffset(const TableStarts& starts, int id, int slot);
std::int64_t learnsetPointerOffset(const TableStarts& starts, int id);
std::int64_t tmHmOffset(const TableStarts& starts, int id);

// What makes a record look like no species data: a type at or past the type count, a growth
// rate of 6 or more, an evolution target past the last species, an unreadable record.
std::vector<std::string> speciesDataProblems(const SpeciesRecord& species, std::size_t typeCount);
// The same checks on one base-stats record and one evolution block.
std::vector<std::string> baseStatsProblems(std::span<const std::uint8_t> record,
                                           std::size_t typeCount);
std::vector<std::string> evolutionProblems(std::span<const std::uint8_t> block);

// A species' record of the table: its bytes; nothing when it was not read, or when the table
// keeps no record of fields for the species (names, learnset pointers).
std::optional<std::span<const std::uint8_t>> recordBytes(const SpeciesRecord& species,
                                                         TableKey table);
std::span<std::uint8_t> recordBytes(SpeciesRecord& species, TableKey table);
// A species' list of the table, the 16-bit entries before its end marker: nullptr when it was
// not read, or when the table keeps no list for the species.
const std::vector<std::uint16_t>* listEntries(const SpeciesRecord& species, TableKey table);

// The decoded value of one field of a species' record.
std::uint32_t baseStatsValue(const SpeciesRecord& species, const Field& field);
std::uint32_t evolutionValue(const SpeciesRecord& species, int slot, const Field& field);
std::uint32_t tmHmValue(const SpeciesRecord& species, const Field& field);
inline std::uint32_t learnsetLevel(std::uint16_t word) {
  return decodeField(learnsetWordFields[0],
                     std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(word & 0xFF),
                                                 static_cast<std::uint8_t>(word >> 8)});
}
inline std::uint32_t learnsetMove(std::uint16_t word) {
  return decodeField(learnsetWordFields[1],
                     std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(word & 0xFF),
                                                 static_cast<std::uint8_t>(word >> 8)});
}

} // namespace vendrel
