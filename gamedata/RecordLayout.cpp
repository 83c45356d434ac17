/*
 * Turns packed record bytes into numbers and back, driven by tables that say where each field's
 * bits lie. Decoding and encoding share one step that assembles a field's little-endian unit, so
 * both see the same bit positions. Fields may share a unit, which is why encoding merges into the
 * bytes already there and several fields can be written one after another in whatever order. A
 * separate mapping tells how an evolution entry's parameter is to be read, given its method.
 */
#include "gamedata/RecordLayout.h"

#include <string>

namespace vendrel {

namespace {

// Starts at the highest byte and shifts earlier ones up, so bytes 21 0A give 0x0A21. The record
// must hold at least field.offset + field.size bytes.
std::uint32_t readUnit(const Field& field, std::span<const std::uint8_t> record) {
  std::uint32_t unit = 0;
  for (int i = field.size - 1; i >= 0; --i)
    unit = unit << 8 | record[static_cast<std::size_t>(field.offset) + static_cast<std::size_t>(i)];
  return unit;
}

} // namespace

std::uint32_t decodeField(const Field& field, std::span<const std::uint8_t> record) {
  // The shift binds tighter than the mask: for the learnset word 0x0A21, level is 0x0A21 >> 9 = 5
  // and move is 0x0A21 & 0x1FF = 33.
  return readUnit(field, record) >> field.firstBit & field.largest();
}

bool encodeField(const Field& field, std::uint32_t value, std::span<std::uint8_t> record) {
  // Checked before any write, since a larger value would spill into the bits of the next field.
  if (value > field.largest())
    return false;
  // For evSpeed (bit 6, 2 bits) the mask is 0xC0; value 2 clears those bits and sets 0x80, leaving
  // the other EVs alone.
  const std::uint32_t mask = field.largest() << field.firstBit;
  const std::uint32_t unit = (readUnit(field, record) & ~mask) | value << field.firstBit;
  for (int i = 0; i < field.size; ++i)
    record[static_cast<std::size_t>(field.offset) + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(unit >> 8 * i);
  return true;
}

// The EV fields split one 16-bit unit at byte 10, and byte 25 is split 7 to 1. Raw entries cover
// the remaining bits, so decoding and re-encoding all fields loses nothing.
const std::array<Field, 32> baseStatsFields = {{
    {"hp", "HP", 0, 1, 0, 8, Coding::Number},
    {"attack", "Attack", 1, 1, 0, 8, Coding::Number},
    {"defense", "Defense", 2, 1, 0, 8, Coding::Number},
    {"speed", "Speed", 3, 1, 0, 8, Coding::Number},
    {"spAttack", "Sp. Attack", 4, 1, 0, 8, Coding::Number},
    {"spDefense", "Sp. Defense", 5, 1, 0, 8, Coding::Number},
    {"type1", "Type 1", 6, 1, 0, 8, Coding::Type},
    {"type2", "Type 2", 7, 1, 0, 8, Coding::Type},
    {"catchRate", "Catch rate", 8, 1, 0, 8, Coding::Number},
    {"baseExperience", "Base experience", 9, 1, 0, 8, Coding::Number},
    {"evHp", "EV HP", 10, 2, 0, 2, Coding::Number},
    {"evAttack", "EV Attack", 10, 2, 2, 2, Coding::Number},
    {"evDefense", "EV Defense", 10, 2, 4, 2, Coding::Number},
    {"evSpeed", "EV Speed", 10, 2, 6, 2, Coding::Number},
    {"evSpAttack", "EV Sp. Attack", 10, 2, 8, 2, Coding::Number},
    {"evSpDefense", "EV Sp. Defense", 10, 2, 10, 2, Coding::Number},
    {"evBits12To15", "EV bits 12-15", 10, 2, 12, 4, Coding::Raw},
    {"item1", "Item 1", 12, 2, 0, 16, Coding::Item},
    {"item2", "Item 2", 14, 2, 0, 16, Coding::Item},
    {"genderRatio", "Gender ratio", 16, 1, 0, 8, Coding::GenderRatio},
    {"eggCycles", "Egg cycles", 17, 1, 0, 8, Coding::Number},
    {"friendship", "Friendship", 18, 1, 0, 8, Coding::Number},
    {"growthRate", "Growth rate", 19, 1, 0, 8, Coding::GrowthRate},
    {"eggGroup1", "Egg group 1", 20, 1, 0, 8, Coding::EggGroup},
    {"eggGroup2", "Egg group 2", 21, 1, 0, 8, Coding::EggGroup},
    {"ability1", "Ability 1", 22, 1, 0, 8, Coding::Ability},
    {"ability2", "Ability 2", 23, 1, 0, 8, Coding::Ability},
    {"safariFleeRate", "Safari flee rate", 24, 1, 0, 8, Coding::Number},
    {"bodyColour", "Body colour", 25, 1, 0, 7, Coding::BodyColour},
    {"flip", "Flip bit", 25, 1, 7, 1, Coding::Flag},
    {"byte26", "Byte 26", 26, 1, 0, 8, Coding::Raw},
    {"byte27", "Byte 27", 27, 1, 0, 8, Coding::Raw},
}};

const std::array<Field, 4> evolutionFields = {{
    {"method", "Method", 0, 2, 0, 16, Coding::EvolutionMethod},
    {"parameter", "Parameter", 2, 2, 0, 16, Coding::EvolutionParameter},
    {"target", "Target", 4, 2, 0, 16, Coding::Species},
    {"bytes6To7", "Bytes 6-7", 6, 2, 0, 16, Coding::Raw},
}};

const std::array<Field, 2> learnsetWordFields = {{
    {"level", "Level", 0, 2, 9, 7, Coding::Number},
    {"move", "Move", 0, 2, 0, 9, Coding::Move},
}};

const std::array<Field, machineCount + 1>& tmHmFields() {
  // The fields keep string views into these strings, so the array is static and must be built
  // before the fields.
  static const std::array<std::string, machineCount> keys = [] {
    std::array<std::string, machineCount> names;
    for (int machine = 0; machine < machineCount; ++machine) {
      const bool technical = machine < 50;
      // Index 49 gives TM50, index 50 gives HM01 and index 57 gives HM08.
      const int number = technical ? machine + 1 : machine - 49;
      names[static_cast<std::size_t>(machine)] =
          (technical ? "TM" : "HM") + std::string(number < 10 ? "0" : "") + std::to_string(number);
    }
    return names;
  }();
  static const std::array<Field, machineCount + 1> fields = [] {
    std::array<Field, machineCount + 1> table{};
    for (int bit = 0; bit < machineCount; ++bit) {
      const std::string& key = keys[static_cast<std::size_t>(bit)];
      // Machine 57 lands in byte 7, bit 1, so the raw field starts at bit 2 of that byte.
      table[static_cast<std::size_t>(bit)] = {key, key, bit / 8, 1, bit % 8, 1, Coding::Flag};
    }
    // The table holds machineCount + 1 fields; cppcheck takes the size of keys for it.
    // cppcheck-suppress containerOutOfBounds
    table[machineCount] = {"bits58To63", "Bits 58-63", 7, 1, 2, 6, Coding::Raw};
    return table;
  }();
  return fields;
}

EvolutionParameterKind evolutionParameterKind(std::uint32_t method) {
  if (method == 4 || (method >= 8 && method <= 14))
    return EvolutionParameterKind::Level;
  if (method == 6 || method == 7)
    return EvolutionParameterKind::Item;
  if (method == 15)
    return EvolutionParameterKind::Beauty;
  // Method 0, method 5 and values above 15 end here too.
  return EvolutionParameterKind::None;
}

} // namespace vendrel
