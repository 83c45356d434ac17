#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vendrel {

// How a field's number is shown: as itself, or as an entry of one of the games' name lists.
enum class Coding {
  Number,             // a stat, a rate, a count
  Raw,                // bits the games leave unused, kept as they are
  Flag,               // 0 or 1
  Type,               // types list
  Item,               // item names
  Ability,            // ability names
  GrowthRate,         // growth rate list
  EggGroup,           // egg group list
  BodyColour,         // body colour list
  GenderRatio,        // a number; 0, 254 and 255 have names
  Species,            // species names
  Move,               // move names
  EvolutionMethod,    // evolution method list
  EvolutionParameter, // a level, an item or a beauty value, by the entry's method
};

// One field of a record: `bits` bits from bit `firstBit` of the little-endian unit of `size`
// bytes (1 or 2) at byte `offset` of the record. Decoder and encoder both walk these tables.
struct Field {
  std::string_view key;     // member name in JSON
  std::string_view caption; // column header in CSV and the name in a diff
  int offset;
  int size;
  int firstBit;
  int bits;
  Coding coding;

  std::uint32_t largest() const { return (std::uint32_t{1} << bits) - 1; }
};

// Reads the field's value from a record.
std::uint32_t decodeField(const Field& field, std::span<const std::uint8_t> record);
// Writes value into the field's bits of the record and leaves every other bit as it was.
// Returns false, changing nothing, when the value does not fit the field.
bool encodeField(const Field& field, std::uint32_t value, std::span<std::uint8_t> record);

inline constexpr int speciesCount = 412; // internal species 0 to 411
inline constexpr int lastSpecies = speciesCount - 1;
inline constexpr int baseStatsSize = 28;
inline constexpr int evolutionEntrySize = 8;
inline constexpr int evolutionSlots = 5;
inline constexpr int evolutionBlockSize = evolutionEntrySize * evolutionSlots;
inline constexpr int learnsetPointerSize = 4;
inline constexpr int learnsetWordSize = 2;
inline constexpr int tmHmSize = 8;
inline constexpr int machineCount = 58; // TM01-TM50, then HM01-HM08
inline constexpr std::uint16_t learnsetEnd = 0xFFFF;
// A learnset pointer is a GBA address of the cartridge: the file offset plus 0x08000000,
// and only 0x08000000..0x09FFFFFF lie in a cartridge of up to 32 MiB.
inline constexpr std::uint32_t cartridgeAddress = 0x08000000;
inline constexpr std::uint32_t lastCartridgeAddress = 0x09FFFFFF;
// The unused placeholder species between the second and third generation.
inline constexpr int firstPlaceholder = 252;
inline constexpr int lastPlaceholder = 276;

// The 28-byte base-stats record, every bit of it.
extern const std::array<Field, 32> baseStatsFields;
// One 8-byte evolution entry.
extern const std::array<Field, 4> evolutionFields;
// One 16-bit learnset word: level << 9 | move.
extern const std::array<Field, 2> learnsetWordFields;
// The 8-byte TM/HM block: one flag per machine, then bits 58-63 raw.
const std::array<Field, machineCount + 1>& tmHmFields();

// What the parameter of an evolution entry holds, by the entry's method.
enum class EvolutionParameterKind { None, Level, Item, Beauty };
EvolutionParameterKind evolutionParameterKind(std::uint32_t method);

} // namespace vendrel
