// A FireRed image with its tables, header words and code words, changed by the input: each
// 8-byte record of it sets one aligned word (to a cartridge address inside or just past the
// image when its first byte is odd, else to the raw value). The finder never throws but for a
// read outside the file, uses only starts whose records decode inside the file, and refuses
// writes exactly when words name more than one start.

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzRomSource.h"
#include "gamedata/SpeciesRecords.h"
#include "gamedata/TableFinder.h"
#include "tests/fixture/SpeciesRomTables.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::testing;

struct Base {
  Base() : made(tablesImage(TablesImage::CleanWithCodeWords)) {
    game.header.gameCode = "BPRE";
    const TestTables& given = made.offsetsFile;
    game.starts = {given.baseStats, given.evolutions, given.learnsetPointers, given.tmHm};
    game.tables.speciesNames = made.rom.names.speciesNames;
    game.tables.moveNames = made.rom.names.moveNames;
    game.tables.abilityNames = made.rom.names.abilityNames;
    game.tables.nationalDex = made.rom.names.nationalDex;
    const ExtraTables& extras = made.rom.extras;
    game.tables.eggMoves = TableSpan{extras.eggMoves, extras.eggMovesSize};
    game.tables.tutorMoves = TableSpan{extras.tutorMoves, extras.tutorMovesSize};
    game.tables.tutorCompatibility = TableSpan{extras.tutorBits, extras.tutorBitsSize};
    game.tables.pokedexEntries = TableSpan{extras.pokedex, extras.pokedexSize};
  }
  TablesCase made;
  Game game;
};

std::uint32_t wordAt(const std::uint8_t* data) {
  return std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
         std::uint32_t{data[3]} << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Base base;
  std::vector<std::uint8_t> bytes = base.made.rom.image.bytes;
  const auto imageSize = static_cast<std::uint32_t>(bytes.size());
  for (std::size_t at = 0; at + 8 <= size; at += 8) {
    const std::uint32_t offset = (wordAt(data + at) % imageSize) & ~3u;
    std::uint32_t value = wordAt(data + at + 4);
    if ((data[at] & 1) != 0)
      value = cartridgeAddress + value % (imageSize + 0x1000);
    std::memcpy(bytes.data() + offset, &value, 4); // the test machines are little-endian
  }
  FuzzRomSource rom(bytes);
  FinderOptions options;
  options.typeCount = 18;
  FoundTables found;
  try {
    found = findTables(rom, base.game, options);
  } catch (const GameDataError&) {
    FUZZ_REQUIRE(false);
  }
  FUZZ_REQUIRE(found.tables.size() == speciesTables().size());
  for (const FoundTable& table : found.tables) {
    FUZZ_REQUIRE(table.start.has_value());
    if (table.how == TableFound::Moved) {
      FUZZ_REQUIRE(table.start != table.given);
      FUZZ_REQUIRE(rom.holds(*table.start, table.extent));
      const TableCandidate* used = table.candidateAt(*table.start);
      FUZZ_REQUIRE(used != nullptr && used->counts && used->namingWords.value_or(0) > 0);
    } else {
      FUZZ_REQUIRE(table.start == table.given);
    }
    FUZZ_REQUIRE(table.refusal.empty() == (table.how != TableFound::Ambiguous));
  }
  FUZZ_REQUIRE(found.refusals().empty() ==
               std::none_of(found.tables.begin(), found.tables.end(),
                            [](const FoundTable& t) { return t.how == TableFound::Ambiguous; }));
  // The records of the starts found read without a throw.
  const Game used = withFoundStarts(base.game, found);
  for (int id = 0; id <= lastSpecies; id += 97)
    (void)readSpecies(rom, used.starts, id);
  for (const FoundTable& table : found.tables)
    (void)foundText(table);
  return 0;
}
