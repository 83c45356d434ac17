/*
 * Locates the species tables in a ROM image without being told their offsets. One scan looks for
 * the known first bytes of the tables; each hit is shifted back to record 0 where needed, checked
 * against neighbouring records, and then decoded in full, which sorts it into accepted or rejected
 * starts. The learnset array has no fixed bytes of its own, so it is found through pointers to
 * lists that begin with a known move. Where several starts of a table decode, the number of words
 * in the image that point at each one settles the choice, and the chosen start is written into the
 * game description.
 */
#include "gamedata/StructureSearch.h"

#include "gamedata/GameNames.h"
#include "gamedata/HexText.h"
#include "gamedata/PatternScan.h"
#include "gamedata/SpeciesRecords.h"
#include "gamedata/SpeciesTables.h"
#include "gamedata/TableFinder.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace vendrel {

namespace {

// The image in memory as a RomSource, so that the readers info uses decode the candidates.
class ImageSource : public RomSource {
public:
  // Keeps a view and not a copy, so the image must outlive this object.
  explicit ImageSource(std::span<const std::uint8_t> image) : image_(image) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(image_.size()); }
  void read(std::int64_t offset, std::span<std::uint8_t> out) override {
    // The range test has to come before memcpy, which would read past the image without complaint.
    if (!holds(offset, static_cast<std::int64_t>(out.size())))
      throw GameDataError("offset " + hexText(offset) + " lies outside the file");
    std::memcpy(out.data(), image_.data() + offset, out.size());
  }

private:
  std::span<const std::uint8_t> image_;
};

using Bytes = std::span<const std::uint8_t>;

// Starts decoded at most for one table: an image that repeats a table's first records
// thousands of times is no game, and decoding each would take long.
constexpr std::size_t mostStarts = 32;

// Tests both ends before comparing, so a hit near the end of the image gives false instead of a
// read past it.
bool bytesAt(Bytes image, std::int64_t offset, Bytes expected) {
  return offset >= 0 &&
         offset + static_cast<std::int64_t>(expected.size()) <=
             static_cast<std::int64_t>(image.size()) &&
         std::equal(expected.begin(), expected.end(), image.begin() + offset);
}

// Low byte first: the bytes 0x21 0x02 give 0x0221. There is no range check here, so callers must
// make sure that offset + 2 fits in the image.
std::uint16_t wordAt(Bytes image, std::int64_t offset) {
  return static_cast<std::uint16_t>(image[static_cast<std::size_t>(offset)] |
                                    image[static_cast<std::size_t>(offset) + 1] << 8);
}

std::uint32_t dwordAt(Bytes image, std::int64_t offset) {
  std::uint32_t value = 0;
  // Copying the bytes avoids an unaligned access through a cast pointer; the caller guarantees
  // that four bytes are left.
  std::memcpy(&value, image.data() + offset, sizeof value);
  return value; // the games and this program run little-endian
}

// Decides one candidate: the reason it is rejected, or empty.
using Decoder = std::function<std::string(std::int64_t start)>;

// The order of the tests matters: the range test must pass before decode runs, because the
// decoders index records straight from the image without checking its size. A negative start comes
// from a hit too near the beginning to have a record 0 before it, and it is dropped without a
// trace.
void addCandidate(TableSearch& search, std::int64_t start, Bytes image, const Decoder& decode,
                  std::int64_t recordSize) {
  if (start < 0)
    return;
  // Rejected starts count towards the limit as well, since they may have cost a decode too. Once
  // it is reached, later candidates only set the flag.
  if (search.starts.size() + search.rejected.size() >= mostStarts) {
    search.moreStarts = true;
    return;
  }
  // A table that ends exactly at the end of the image still passes.
  if (start + recordSize * search.table->count > static_cast<std::int64_t>(image.size())) {
    search.rejected.push_back({start, "its " + std::to_string(search.table->count) +
                                          " records run past the end of the file"});
    return;
  }
  std::string reason = decode(start);
  if (reason.empty())
    search.starts.push_back(start);
  else
    search.rejected.push_back({start, std::move(reason)});
}

// Reports the first problem only, prefixed with the species; an empty result means the record
// passed, and the decoders rely on that to carry on.
std::string firstProblem(const std::vector<std::string>& problems, int id) {
  return problems.empty() ? std::string()
                          : "species " + std::to_string(id) + ": " + problems.front();
}

// Species 1 to 3 from HP to Sp. Defense, then types Grass (12) and Poison (3): the numbers of
// every release, whatever its language.
constexpr std::array<std::array<std::uint8_t, 8>, 3> firstBaseStats = {{
    {45, 49, 49, 45, 65, 65, 12, 3},
    {60, 62, 63, 60, 80, 80, 12, 3},
    {80, 82, 83, 80, 100, 100, 12, 3},
}};

// The pattern matches species 1, so record 0 lies one record before the hit. Species 2 and 3 are
// compared first because that costs a few bytes, while a decode walks the whole table.
void findBaseStats(TableSearch& search, Bytes image, const PatternHits& hits,
                   std::size_t typeCount) {
  // Stops at the first species with a problem, so a false candidate usually costs few records. The
  // subspan stays inside the image because addCandidate has already tested the table's full
  // extent.
  const Decoder decode = [&](std::int64_t start) {
    for (int id = 0; id < speciesCount; ++id) {
      const Bytes record = image.subspan(
          static_cast<std::size_t>(start + std::int64_t{baseStatsSize} * id), baseStatsSize);
      if (std::string problem = firstProblem(baseStatsProblems(record, typeCount), id);
          !problem.empty())
        return problem;
    }
    return std::string();
  };
  for (const std::int64_t hit : hits.starts) {
    if (bytesAt(image, hit + baseStatsSize, firstBaseStats[1]) &&
        bytesAt(image, hit + std::int64_t{2} * baseStatsSize, firstBaseStats[2]))
      addCandidate(search, hit - baseStatsSize, image, decode, baseStatsSize);
  }
}

constexpr std::uint16_t levelMethod = 4;

// The first evolution entry of the block at offset: a level evolution to target.
bool levelEvolutionAt(Bytes image, std::int64_t offset, int target) {
  // The size test comes first because a pattern hit vouches only for its own bytes, not for the
  // blocks that follow it. The target species is the third halfword of the entry, at byte 4.
  return offset + evolutionEntrySize <= static_cast<std::int64_t>(image.size()) &&
         wordAt(image, offset) == levelMethod && wordAt(image, offset + 4) == target;
}

void findEvolutions(TableSearch& search, Bytes image, const PatternHits& hits) {
  const Decoder decode = [&](std::int64_t start) {
    for (int id = 0; id < speciesCount; ++id) {
      // Only the id and the evolution block are filled in, so the check judges this table alone
      // and needs none of the others to be found.
      SpeciesRecord species;
      species.id = id;
      std::array<std::uint8_t, evolutionBlockSize> block{};
      std::memcpy(block.data(), image.data() + start + std::int64_t{evolutionBlockSize} * id,
                  block.size());
      species.evolutions = block;
      if (std::string problem = firstProblem(speciesDataProblems(species, 0), id); !problem.empty())
        return problem;
    }
    return std::string();
  };
  // Species 2 and 4 evolve by level into the species after them.
  for (const std::int64_t hit : hits.starts) {
    // The hit is the block of species 1, so species 2 is one block further and species 4 three
    // blocks further, at hit + 40 and hit + 120. Record 0 is one block before the hit.
    if (levelEvolutionAt(image, hit + evolutionBlockSize, 3) &&
        levelEvolutionAt(image, hit + std::int64_t{3} * evolutionBlockSize, 5))
      addCandidate(search, hit - evolutionBlockSize, image, decode, evolutionBlockSize);
  }
}

// Bits 58-63 of a TM/HM row, which no machine uses.
constexpr std::uint64_t unusedMachineBits = std::uint64_t{0x3F} << 58;

std::uint64_t rowAt(Bytes image, std::int64_t offset) {
  std::uint64_t row = 0;
  std::memcpy(&row, image.data() + offset, sizeof row);
  return row;
}

// Unlike the base stats and evolution patterns, this one includes the zero row of species 0, so a
// hit is already the start of the table.
void findTmHm(TableSearch& search, Bytes image, const PatternHits& hits) {
  const Decoder decode = [&](std::int64_t start) {
    for (int id = 0; id < speciesCount; ++id) {
      if ((rowAt(image, start + std::int64_t{tmHmSize} * id) & unusedMachineBits) != 0)
        return "species " + std::to_string(id) + ": bits 58-63 are not zero";
    }
    return std::string();
  };
  for (const std::int64_t hit : hits.starts)
    addCandidate(search, hit, image, decode, tmHmSize);
  // The slower scan below runs only if the known rows led to no candidate at all; even a rejected
  // one prevents it, and its reason is then what gets reported.
  if (!search.starts.empty() || !search.rejected.empty())
    return;
  // A game whose first species learn other machines: any aligned table whose row 0 is zero and
  // whose next rows hold machines.
  const std::int64_t last = static_cast<std::int64_t>(image.size()) - std::int64_t{4} * tmHmSize;
  for (std::int64_t at = 0; at <= last; at += 4) {
    if (rowAt(image, at) != 0)
      continue;
    bool rows = true;
    // Zero rows are refused here because long runs of zero bytes would otherwise pass as tables
    // and use up the candidate limit.
    for (int id = 1; id <= 3 && rows; ++id) {
      const std::uint64_t row = rowAt(image, at + std::int64_t{tmHmSize} * id);
      rows = row != 0 && (row & unusedMachineBits) == 0;
    }
    if (rows)
      addCandidate(search, at, image, decode, tmHmSize);
  }
}

// Level 1 Tackle: the first word of the learnsets of species 1 and 2.
constexpr std::uint16_t levelOneTackle = 0x0221;

// Marks the halfwords of the image where a list starting with level 1 Tackle may begin, in
// 65536 bits that stay in the processor's nearest cache: the pointer pass then reads the image
// only behind the few pointers that may lead to such a list.
class TackleFilter {
public:
  // If the scan stopped before listing every Tackle word, the missing ones would look absent, so
  // all bits are set and the filter lets everything through. The result stays right and only the
  // speed is lost.
  explicit TackleFilter(const PatternHits& tackles) : bits_(bitCount / 64, 0) {
    if (tackles.more)
      std::fill(bits_.begin(), bits_.end(), ~std::uint64_t{0});
    for (const std::int64_t start : tackles.starts)
      bits_[slot(start) / 64] |= std::uint64_t{1} << (slot(start) % 64);
  }
  bool mayStartAt(std::int64_t offset) const {
    // A set bit means maybe, since different offsets can share it, so the caller still compares
    // the word itself. A clear bit is a certain no.
    return (bits_[slot(offset) / 64] >> (slot(offset) % 64) & 1) != 0;
  }

private:
  // 65536 bits take 8 KiB.
  static constexpr std::size_t bitCount = std::size_t{1} << 16;
  static std::size_t slot(std::int64_t offset) {
    // Halfword numbers wrap at 65536, so offsets 128 KiB apart share a bit: 0x100 and 0x20100 both
    // give slot 0x80.
    return static_cast<std::size_t>(offset >> 1) % bitCount;
  }
  std::vector<std::uint64_t> bits_;
};

void findLearnsetPointers(TableSearch& search, Bytes image, const PatternHits& tackles) {
  ImageSource rom(image);
  // Follows the pointer of each species and reads its whole list, so an array is accepted only if
  // all its pointers lead to readable learnsets.
  const Decoder decode = [&](std::int64_t start) {
    for (int id = 0; id < speciesCount; ++id) {
      SpeciesRecord species;
      species.id = id;
      species.learnsetPointer = dwordAt(image, start + std::int64_t{learnsetPointerSize} * id);
      readLearnset(rom, species);
      if (std::string problem = firstProblem(species.unreadable, id); !problem.empty())
        return problem;
    }
    return std::string();
  };
  const TackleFilter filter(tackles);
  const auto size = static_cast<std::int64_t>(image.size());
  const auto listsWithTackle = [&](std::uint32_t pointer) {
    // The subtraction is done in 64 bits so that a pointer below the cartridge gives a negative
    // offset, which the next test refuses, instead of wrapping round to a large one.
    const std::int64_t offset = std::int64_t{pointer} - cartridgeAddress;
    return offset >= 0 && offset + learnsetWordSize <= size && filter.mayStartAt(offset) &&
           wordAt(image, offset) == levelOneTackle;
  };
  // One pass over the aligned words: entry 1 and entry 2 of the array each name such a list.
  for (std::int64_t at = 0; at + std::int64_t{2} * learnsetPointerSize <= size;
       at += learnsetPointerSize) {
    const std::uint32_t pointer = dwordAt(image, at);
    // Shifting by 25 compares the 32 MiB window the pointer falls in, a cheap test that discards
    // most words which are not cartridge pointers before the filter is asked.
    if ((pointer >> 25) != (cartridgeAddress >> 25) || !listsWithTackle(pointer))
      continue;
    // The word at this position is entry 1, so the array begins one pointer earlier. At position 0
    // that start is negative and addCandidate drops it.
    if (listsWithTackle(dwordAt(image, at + learnsetPointerSize)))
      addCandidate(search, at - learnsetPointerSize, image, decode, learnsetPointerSize);
  }
}

// The name tables and the national dex decode as info reads them from the game: each proposed
// start is kept when its names read, else refused with the reason.
void decodeNames(TableSearch& search, Bytes image) {
  const TableKey key = search.table->key;
  ImageSource rom(image);
  const std::vector<std::int64_t> proposed = std::move(search.starts);
  // A moved-from vector has an unspecified content, so it is cleared before starts are added
  // again.
  search.starts.clear();
  for (const std::int64_t start : proposed) {
    NamesOrigin origin;
    const bool read =
        key == TableKey::NationalDex
            ? !readNationalDex(rom, start, origin).empty()
            : readNamesTable(rom, namesTableOf(speciesTable(key), start), origin).has_value();
    if (read)
      search.starts.push_back(start);
    else
      search.rejected.push_back({start, origin.note});
  }
}

void proposeNationalDex(TableSearch& search, Bytes image, const PatternHits& hits) {
  // Species 1 to 251 keep their numbers in the national dex.
  constexpr int sameNumbers = 251;
  for (const std::int64_t hit : hits.starts) {
    // A table cut by the end of the file is proposed, and refused when decoded.
    bool same = true;
    const auto size = static_cast<std::int64_t>(image.size());
    // The pattern has already matched species 1 to 6, so the comparison resumes at 7. The table
    // has no entry for species 0: species 7 is read at hit + 12 and ends at hit + 14, which is the
    // bound tested.
    for (int id = 7; id <= sameNumbers && same && hit + std::int64_t{2} * id <= size; ++id)
      same = wordAt(image, hit + std::int64_t{2} * (id - 1)) == id;
    if (same)
      search.starts.push_back(hit);
  }
}

// Explains an empty result and leaves the text empty when a start was found. It needs the final
// starts and rejections, so it comes after the searches. With rejections, the first one stands for
// them all.
void setNotFound(TableSearch& search, std::string_view pattern, std::string_view remark = {}) {
  if (!search.starts.empty())
    return;
  if (search.rejected.empty())
    search.notFound = "no " + std::string(pattern) + " in the file" + std::string(remark);
  else
    search.notFound = "no start whose every record decodes (" + hexText(search.rejected[0].start) +
                      ": " + search.rejected[0].reason + ")";
}

} // namespace

std::vector<std::uint8_t> readWholeImage(RomSource& rom) {
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (rom.size() > largestImage)
    throw GameDataError("is larger than a cartridge of 32 MiB");
  std::vector<std::uint8_t> image(static_cast<std::size_t>(rom.size()));
  constexpr std::int64_t block = std::int64_t{4} << 20;
  // The last block is cut to what remains: a 10 MiB file is read as 4, 4 and 2 MiB.
  for (std::int64_t at = 0; at < rom.size(); at += block)
    rom.read(at,
             std::span(image).subspan(static_cast<std::size_t>(at),
                                      static_cast<std::size_t>(std::min(block, rom.size() - at))));
  return image;
}

StructureSearch searchStructures(std::span<const std::uint8_t> image, std::size_t typeCount) {
  StructureSearch result;
  for (const TableKey key : searchedTables) {
    TableSearch& search = result.tables.emplace_back();
    search.table = &speciesTable(key);
  }
  // Uses the key's enum value as an index, which works only while searchedTables lists the first
  // keys of TableKey in the same order without gaps.
  const auto entry = [&](TableKey key) -> TableSearch& {
    return result.tables.at(static_cast<std::size_t>(key));
  };
  // These references are taken after the loop has added all entries, since a growing vector could
  // move them.
  TableSearch& baseStats = entry(TableKey::BaseStats);
  TableSearch& evolutions = entry(TableKey::Evolutions);
  TableSearch& learnsets = entry(TableKey::LearnsetPointers);
  TableSearch& tmHm = entry(TableKey::TmHm);
  TableSearch& speciesNames = entry(TableKey::SpeciesNames);
  TableSearch& moveNames = entry(TableKey::MoveNames);
  TableSearch& abilityNames = entry(TableKey::AbilityNames);
  TableSearch& nationalDex = entry(TableKey::NationalDex);

  // The first records of each table, as every release holds them.
  // Species 1 evolves at level 16 into species 2.
  constexpr std::array<std::uint8_t, 6> firstEvolution = {levelMethod, 0, 16, 0, 2, 0};
  // Row 0 is zero; rows 1 to 3 are FireRed's, which Ruby and Sapphire share.
  std::array<std::uint8_t, std::size_t{4} * tmHmSize> firstRows{};
  constexpr std::uint64_t rows[] = {0x00E41E0884350720, 0x00E41E0884350720, 0x00E41E0886354730};
  // Copied in behind row 0, which stays zero. The little-endian copy gives the rows the byte order
  // they have in the image.
  std::memcpy(firstRows.data() + tmHmSize, rows, sizeof rows);
  // "??????????", "-" padded with end bytes, "-------": record 0 of each name table.
  constexpr std::array<std::uint8_t, 11> noSpecies = {0xAC, 0xAC, 0xAC, 0xAC, 0xAC, 0xAC,
                                                      0xAC, 0xAC, 0xAC, 0xAC, 0xFF};
  constexpr std::array<std::uint8_t, 8> noMove = {0xAE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  constexpr std::array<std::uint8_t, 8> noAbility = {0xAE, 0xAE, 0xAE, 0xAE,
                                                     0xAE, 0xAE, 0xAE, 0xFF};
  constexpr std::array<std::uint8_t, 12> firstDexNumbers = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
  constexpr std::array<std::uint8_t, 2> tackle = {levelOneTackle & 0xFF, levelOneTackle >> 8};
  const BytePattern patterns[] = {
      {firstBaseStats[0], 0, 1, mostStarts},
      {firstEvolution, 2, 2, mostStarts},
      {firstRows, tmHmSize, 4, mostStarts},
      {noSpecies, 0, 1, mostStarts},
      {noMove, 0, 1, mostStarts},
      {noAbility, 0, 1, mostStarts},
      {firstDexNumbers, 2, 2, mostStarts},
      {tackle, 0, 2, std::size_t{1} << 16},
  };
  // The hits are used by position from here on, so hits[k] belongs to patterns[k]; a pattern
  // inserted in the middle shifts all the indexes below.
  const std::vector<PatternHits> hits = findPatterns(image, patterns);
  // Must follow the order of the first seven patterns. The learnsets are left out because the
  // eighth pattern finds Tackle words and not table starts, so its overflow says nothing about the
  // number of tables.
  TableSearch* const searches[] = {&baseStats, &evolutions,   &tmHm,       &speciesNames,
                                   &moveNames, &abilityNames, &nationalDex};
  for (std::size_t k = 0; k < std::size(searches); ++k)
    searches[k]->moreStarts = hits[k].more;

  // Record 0 of a name table is the pattern itself, so the hits serve as starts without a shift.
  speciesNames.starts = hits[3].starts;
  moveNames.starts = hits[4].starts;
  abilityNames.starts = hits[5].starts;
  proposeNationalDex(nationalDex, image, hits[6]);
  decodeNames(speciesNames, image);
  decodeNames(moveNames, image);
  decodeNames(abilityNames, image);
  decodeNames(nationalDex, image);

  findBaseStats(baseStats, image, hits[0], typeCount);
  findEvolutions(evolutions, image, hits[1]);
  findTmHm(tmHm, image, hits[2]);
  findLearnsetPointers(learnsets, image, hits[7]);

  setNotFound(baseStats, "record of species 1 to 3 at a 28-byte stride");
  setNotFound(evolutions, "evolution block of species 1 at a 40-byte stride");
  setNotFound(tmHm, "table of 8-byte machine rows");
  setNotFound(learnsets, "array of pointers whose entries 1 and 2 lead to level 1 Tackle");
  setNotFound(speciesNames, "11-byte name record of ten 0xAC and an 0xFF",
              "; the Japanese releases use 6-byte names, which are not searched");
  setNotFound(moveNames, "13-byte name record of 0xAE and seven 0xFF");
  setNotFound(abilityNames, "13-byte name record of seven 0xAE and an 0xFF");
  setNotFound(nationalDex, "table of 16-bit numbers mapping species 1 to 251 to themselves");
  return result;
}

namespace {

std::string startsText(const LocatedTable& located) {
  std::string text;
  for (std::size_t i = 0; i < located.search.starts.size(); ++i)
    text += (i == 0 ? "" : " and ") + hexText(located.search.starts[i]);
  return text;
}

} // namespace

// Three steps that depend on each other: find the starts, count the words that point at them in
// one pass over the image, then choose a start for each table. Counting them together saves a pass
// for each candidate.
LocatedTables locateTables(std::span<const std::uint8_t> image, std::size_t typeCount) {
  LocatedTables result;
  // An image too short for a header keeps the default one, and the search still runs.
  if (static_cast<std::int64_t>(image.size()) >= romHeaderSize) {
    HeaderFieldBytes header{};
    std::copy_n(image.begin() + headerFieldsOffset, header.size(), header.begin());
    result.game.header = parseRomHeader(header);
  }
  StructureSearch found = searchStructures(image, typeCount);

  // The words of the image naming each start found, counted as the finder counts them.
  std::vector<std::uint32_t> addresses;
  for (const TableSearch& search : found.tables)
    for (const std::int64_t start : search.starts)
      addresses.push_back(static_cast<std::uint32_t>(cartridgeAddress + start));
  // Sorted for the binary search below, with duplicates removed so that each address has a single
  // counter.
  std::sort(addresses.begin(), addresses.end());
  addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
  std::vector<int> counts(addresses.size(), 0);
  // Drops the one to three bytes behind the last full word: a size of 0x1003 becomes 0x1000.
  addNamingWords(image.first(image.size() & ~std::size_t{3}), addresses, counts);

  for (TableSearch& search : found.tables) {
    LocatedTable& located = result.tables.emplace_back();
    std::vector<TableCandidate> candidates;
    for (const std::int64_t start : search.starts) {
      const auto address = static_cast<std::uint32_t>(cartridgeAddress + start);
      // The address was collected from these same starts, so lower_bound lands exactly on it and
      // the index is valid.
      const int words = counts[static_cast<std::size_t>(
          std::lower_bound(addresses.begin(), addresses.end(), address) - addresses.begin())];
      located.namingWords.push_back(words);
      candidates.push_back({start, {"its structure"}, true, "", words});
    }
    // Moved only now because the loop above still reads its starts; from here on the result must
    // be used and not search.
    located.search = std::move(search);
    // Without candidates the table keeps NotFound and no start, and the search's own text tells
    // why.
    if (candidates.empty())
      continue;
    // A start found alone is the table whether or not a word names it: its records decode.
    if (candidates.size() == 1) {
      located.how = LocatedHow::Only;
      located.start = candidates.front().start;
    } else {
      const NamedStarts named = namedStarts(candidates);
      located.how = named.verdict == NamedVerdict::One       ? LocatedHow::Named
                    : named.verdict == NamedVerdict::Several ? LocatedHow::Several
                                                             : LocatedHow::Unnamed;
      if (named.verdict == NamedVerdict::One)
        located.start = named.named.front();
    }
    // Reached with a start only for Only and Named, so an undecided table leaves the game
    // description as it was.
    if (located.start)
      setStart(result.game, *located.search.table, *located.start);
  }
  return result;
}

std::vector<std::string> LocatedTables::unresolved() const {
  std::vector<std::string> reasons;
  for (const LocatedTable& located : tables) {
    // A negative column marks a table that the offsets file does not hold, so its absence is not
    // reported here.
    if (located.start || located.search.table->offsetsColumn < 0)
      continue;
    const std::string name(located.search.table->name);
    if (located.how == LocatedHow::Several)
      reasons.push_back(name + " found at " + startsText(located) +
                        ", and the game's words name more than one of them");
    else if (located.how == LocatedHow::Unnamed)
      reasons.push_back(name + " found at " + startsText(located) +
                        ", and no word of the game names any of them");
    else
      reasons.push_back(name + " not found: " + located.search.notFound);
  }
  return reasons;
}

std::string offsetsFileLine(const TableStarts& starts) {
  // The order is that of the columns in the offsets file, and offsetsFileSteps is indexed
  // alongside it, so the two must change together.
  const std::int64_t values[] = {starts.baseStats, starts.evolutions, starts.learnsetPointers,
                                 starts.tmHm};
  std::string line;
  for (std::size_t i = 0; i < std::size(values); ++i) {
    if (i != 0)
      line += ',';
    line += dataFileNumber(values[i] + offsetsFileSteps[i]);
  }
  return line;
}

} // namespace vendrel
