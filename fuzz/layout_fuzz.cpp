// An expanded FireRed image (the marker, 500 species, 8 evolutions, 3-byte learnsets, 16-byte
// TM/HM rows) changed by the input: each 8-byte record sets one aligned word inside one of the
// regions that layout detection reads (its first byte picks the region, the next three the
// place, and the last four the value, a cartridge address inside or just past the image when
// the second byte is odd). Detection never throws and never reads outside the file; a layout
// it accepts reads every list in its format and sets no TM/HM bit past its TM move list, and
// the finder given the layout moves a table only to a start that holds it.

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzRomSource.h"
#include "gamedata/LayoutDetection.h"
#include "gamedata/LayoutLearnset.h"
#include "gamedata/LayoutRecords.h"
#include "gamedata/TableFinder.h"
#include "tests/fixture/SpeciesRomExpanded.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::testing;

ExpandedShape fuzzShape() {
  ExpandedShape shape;
  shape.fileSize = 0x500000;
  shape.newTables = 0x480000;
  shape.species = 500;
  shape.moves = 400;
  shape.evolutions = 8;
  return shape;
}

struct Base {
  Base() : made(expandedFireRed(fuzzShape())), bytes(made.rom.image.bytes) {
    game.header.gameCode = "BPRE";
    const TestTables& given = made.rom.tables;
    game.starts = {given.baseStats, given.evolutions, given.learnsetPointers, given.tmHm};
    game.tables.speciesNames = made.rom.names.speciesNames;
    game.tables.moveNames = made.rom.names.moveNames;
    const ExpandedStarts& at = made.at;
    // The regions detection reads: the marker and the words naming tables, then the tables.
    regions = {{0x500, 0x40},
               {0x100, 0x100},
               {0x3E000, 0x8000},
               {0x120C00, 0x5000},
               {at.speciesNames, 11 * 520},
               {at.moveNames, 13 * 420},
               {at.evolutions, 64 * 10},
               {at.learnsetPointers, 4 * 500},
               {at.learnsets, 0x3000},
               {at.tmHm, 16 * 500},
               {at.tmMoves, 0x200},
               {given.evolutions, 40 * 10}};
  }
  ExpandedRom made;
  std::vector<std::uint8_t> bytes; // changed by an input, restored after it
  Game game;
  std::vector<std::pair<std::int64_t, std::int64_t>> regions; // start, length
};

std::uint32_t wordAt(const std::uint8_t* data) {
  return std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
         std::uint32_t{data[3]} << 24;
}

void checkAccepted(FuzzRomSource& rom, const Game& game, const RomLayout& layout) {
  FUZZ_REQUIRE(layout.evolutionsPerSpecies == 5 || layout.evolutionsPerSpecies == 8 ||
               layout.evolutionsPerSpecies == 16);
  if (!layout.expanded) {
    FUZZ_REQUIRE(layout.speciesCount == speciesCount && layout.tmHmRowSize == tmHmSize &&
                 layout.learnsetFormat == LearnsetFormat::Words2 && layout.tmMoves.empty());
    return;
  }
  FUZZ_REQUIRE(layout.tmHmRowSize == 16 && layout.tutorRowSize == 16 && layout.hiddenAbility);
  FUZZ_REQUIRE(static_cast<int>(layout.tmMoves.size()) <= 129);
  for (const std::uint16_t move : layout.tmMoves)
    FUZZ_REQUIRE(move != 0 && move < layout.moveCount);
  if (!layout.refusals.empty())
    return;
  const LayoutStarts starts = pointedStarts(rom, game);
  const LayoutTableStarts reader = readerStarts(starts, game);
  for (int id = 0; id < layout.speciesCount; ++id) {
    const std::uint32_t pointer = rom.readDword(layoutLearnsetPointerOffset(reader, id));
    FUZZ_REQUIRE(pointer >= cartridgeAddress && pointer - cartridgeAddress < rom.size());
    const DecodedLearnset list =
        readLearnsetAt(rom, pointer - cartridgeAddress, layout.learnsetFormat, layout.moveCount);
    FUZZ_REQUIRE(list.ended && list.problem.empty());
    const LayoutSpecies species = readLayoutSpecies(rom, layout, reader, id);
    FUZZ_REQUIRE(species.tmHm.has_value());
    for (int bit = layout.machineFlags(); bit < 128; ++bit)
      FUZZ_REQUIRE(((*species.tmHm)[static_cast<std::size_t>(bit / 8)] >> (bit % 8) & 1) == 0);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Base base;
  std::vector<std::pair<std::size_t, std::uint32_t>> changed; // offset, the word it held
  const auto imageSize = static_cast<std::uint32_t>(base.bytes.size());
  for (std::size_t at = 0; at + 8 <= size; at += 8) {
    const auto& [start, length] = base.regions[data[at] % base.regions.size()];
    const std::uint32_t place = (wordAt(data + at) >> 8) % static_cast<std::uint32_t>(length);
    const auto offset = static_cast<std::size_t>((start + place) & ~std::int64_t{3});
    std::uint32_t value = wordAt(data + at + 4);
    if ((data[at + 1] & 1) != 0)
      value = cartridgeAddress + value % (imageSize + 0x1000);
    changed.emplace_back(offset, wordAt(base.bytes.data() + offset));
    std::memcpy(base.bytes.data() + offset, &value, 4); // the test machines are little-endian
  }
  FuzzRomSource rom(base.bytes);
  try {
    const RomLayout layout = detectLayout(rom, base.game);
    checkAccepted(rom, base.game, layout);
    // The finder checks the candidates in the layout found, and a start it moves to holds them.
    FinderOptions options;
    options.typeCount = 18;
    options.layout = &layout;
    const TableKey speciesKeys[] = {TableKey::Evolutions, TableKey::LearnsetPointers,
                                    TableKey::SpeciesNames};
    options.tables = speciesKeys;
    for (const FoundTable& table : findTables(rom, base.game, options).tables)
      if (table.how == TableFound::Moved)
        FUZZ_REQUIRE(rom.holds(*table.start, layoutExtent(*table.table, layout)));
    (void)layoutText(layout);
  } catch (const GameDataError&) {
    FUZZ_REQUIRE(false);
  }
  for (auto it = changed.rbegin(); it != changed.rend(); ++it)
    std::memcpy(base.bytes.data() + it->first, &it->second, 4);
  return 0;
}
