#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/TablePlan.h"
#include "tests/fixture/SpeciesRom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vendrel::testing {

// An image in memory, read as a ROM file is.
class MemoryRom : public RomSource {
public:
  explicit MemoryRom(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  void read(std::int64_t offset, std::span<std::uint8_t> out) override {
    if (!holds(offset, static_cast<std::int64_t>(out.size())))
      throw GameDataError("offset lies outside the file");
    std::memcpy(out.data(), bytes_.data() + offset, out.size());
  }

private:
  const std::vector<std::uint8_t>& bytes_;
};

// A test game of the game code with its egg moves, tutors and Pokédex written, and the game
// as its tables file gives them (Ruby and Sapphire without tutor tables).
struct ExtrasGame {
  explicit ExtrasGame(const std::string& code, std::size_t size = 0x40000)
      : rom(TestTables{}, size, code) {
    rom.writeNameTables();
    rom.writeExtraTables();
    game.header.gameCode = code;
    const ExtraTables& extras = rom.extras;
    game.tables.nationalDex = rom.names.nationalDex;
    game.tables.eggMoves = TableSpan{extras.eggMoves, extras.eggMovesSize};
    if (extras.tutorMovesSize > 0) {
      game.tables.tutorMoves = TableSpan{extras.tutorMoves, extras.tutorMovesSize};
      game.tables.tutorCompatibility = TableSpan{extras.tutorBits, extras.tutorBitsSize};
    }
    game.tables.pokedexEntries = TableSpan{extras.pokedex, extras.pokedexSize};
  }
  SpeciesRom rom;
  Game game;

  // Writes a plan's bytes as a write in place would, after checking each expected byte.
  void apply(const TablePlan& plan) {
    for (const GuardedByte& byte : plan.bytes) {
      ASSERT_EQ(rom.image.at(byte.offset), byte.expected.value()) << byte.offset;
      rom.image.bytes[static_cast<std::size_t>(byte.offset)] = byte.value;
    }
  }
};

} // namespace vendrel::testing
