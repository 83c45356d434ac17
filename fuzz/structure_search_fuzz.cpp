// A small image laid out as a release holds its species tables, changed by the input: each
// 8-byte record sets an aligned word (raw, or a cartridge address inside or just past the
// image), copies 4 KiB from one place to another (a stale copy of a table's first records) or
// sets one byte; input left over after the records cuts the image short. The search never
// throws, uses only starts whose records lie inside the image, counts the words naming each
// start as a plain loop does, and uses a start exactly as the finder's rule says.

#include "fuzz/FuzzCheck.h"
#include "gamedata/StructureSearch.h"
#include "gamedata/TableFinder.h"
#include "tests/fixture/SpeciesRomRelease.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

using namespace vendrel;

// Every table of FireRed's shape packed into 384 KiB, so that one input costs little.
std::vector<std::uint8_t> baseImage() {
  testing::ReleaseLayout layout;
  layout.gameCode = "BPRF";
  layout.size = 0x60000;
  layout.tables = {0x10000, 0x13000, 0x18000, 0x19000, 0x30000};
  layout.names.speciesNames = 0x1A000;
  layout.names.moveNames = 0x1C000;
  layout.names.abilityNames = 0x1E000;
  layout.names.nationalDex = 0x1F000;
  layout.names.items = 0x20000;
  return testing::releaseImage(layout).bytes;
}

std::uint32_t wordAt(const std::uint8_t* data) {
  return std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
         std::uint32_t{data[3]} << 24;
}

void mutate(std::vector<std::uint8_t>& bytes, const std::uint8_t* data, std::size_t size) {
  const auto imageSize = static_cast<std::uint32_t>(bytes.size());
  constexpr std::uint32_t block = 0x1000;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    const std::uint32_t offset = (wordAt(data + at) >> 2) % imageSize;
    const std::uint32_t value = wordAt(data + at + 4);
    switch (data[at] & 3) {
    case 0:
      std::memcpy(bytes.data() + (offset & ~3u), &value, 4); // little-endian test machines
      break;
    case 1: {
      const std::uint32_t address = cartridgeAddress + value % (imageSize + 0x1000);
      std::memcpy(bytes.data() + (offset & ~3u), &address, 4);
      break;
    }
    case 2: {
      const std::uint32_t from = std::min(offset, imageSize - block);
      const std::uint32_t to = std::min(value % imageSize, imageSize - block);
      std::memmove(bytes.data() + to, bytes.data() + from, block);
      break;
    }
    default:
      bytes[offset] = static_cast<std::uint8_t>(value);
    }
  }
  if (at < size)
    bytes.resize(bytes.size() * data[at] / 256);
}

// The aligned words naming each start, counted plainly in one loop over the image.
std::map<std::int64_t, int> plainCounts(const std::vector<std::uint8_t>& bytes,
                                        const LocatedTables& located) {
  std::map<std::uint32_t, int> byAddress;
  for (const LocatedTable& table : located.tables)
    for (const std::int64_t start : table.search.starts)
      byAddress[static_cast<std::uint32_t>(cartridgeAddress + start)] = 0;
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    const std::uint32_t word = wordAt(bytes.data() + at);
    if (word >> 24 != 8 && word >> 24 != 9)
      continue;
    if (const auto entry = byAddress.find(word); entry != byAddress.end())
      ++entry->second;
  }
  std::map<std::int64_t, int> byStart;
  for (const auto& [address, count] : byAddress)
    byStart[std::int64_t{address} - cartridgeAddress] = count;
  return byStart;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::uint8_t> base = baseImage();
  std::vector<std::uint8_t> bytes = base;
  mutate(bytes, data, size);
  LocatedTables located;
  try {
    located = locateTables(bytes, 18);
  } catch (const GameDataError&) {
    FUZZ_REQUIRE(false);
  }
  FUZZ_REQUIRE(located.tables.size() == searchedTables.size());
  const std::map<std::int64_t, int> counts = plainCounts(bytes, located);
  int unresolvedFour = 0;
  for (const LocatedTable& table : located.tables) {
    const TableSearch& search = table.search;
    FUZZ_REQUIRE(table.namingWords.size() == search.starts.size());
    std::size_t named = 0;
    for (std::size_t i = 0; i < search.starts.size(); ++i) {
      const std::int64_t start = search.starts[i];
      FUZZ_REQUIRE(start >= 0 && start + search.table->extent() <= std::int64_t(bytes.size()));
      FUZZ_REQUIRE(table.namingWords[i] == counts.at(start));
      named += table.namingWords[i] > 0 ? 1 : 0;
    }
    switch (table.how) {
    case LocatedHow::Only:
      FUZZ_REQUIRE(search.starts.size() == 1 && table.start == search.starts.front());
      break;
    case LocatedHow::Named: {
      FUZZ_REQUIRE(search.starts.size() > 1 && named == 1 && table.start.has_value());
      const auto used = std::find(search.starts.begin(), search.starts.end(), *table.start);
      FUZZ_REQUIRE(used != search.starts.end() &&
                   table.namingWords[static_cast<std::size_t>(used - search.starts.begin())] > 0);
      break;
    }
    case LocatedHow::Several:
      FUZZ_REQUIRE(search.starts.size() > 1 && named > 1 && !table.start);
      break;
    case LocatedHow::Unnamed:
      FUZZ_REQUIRE(search.starts.size() > 1 && named == 0 && !table.start);
      break;
    case LocatedHow::NotFound:
      FUZZ_REQUIRE(search.starts.empty() && !table.start && !search.notFound.empty());
      break;
    }
    if (!table.start && search.table->offsetsColumn >= 0)
      ++unresolvedFour;
  }
  FUZZ_REQUIRE(located.unresolved().size() == static_cast<std::size_t>(unresolvedFour));
  if (unresolvedFour == 0)
    FUZZ_REQUIRE(!offsetsFileLine(located.game.starts).empty());
  (void)tablesFileText(located.game.tables);
  return 0;
}
