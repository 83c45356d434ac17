/*
 * Locates and reads what the four species tables hold for each species, then hands out raw
 * records, decoded fields and a list of implausible values. Offsets come from the table starts
 * plus record size times species number. Base stats, evolutions, TM/HM flags and the learnset
 * pointer are read first, and the pointer then leads to the learnset words. Data outside the file
 * leaves its member empty and adds a text to unreadable, while a failed read still throws. The
 * value functions need the record to be present, so callers check that first.
 */
#include "gamedata/SpeciesRecords.h"

#include "gamedata/HexText.h"

#include <algorithm>
#include <span>

namespace vendrel {

std::int64_t baseStatsOffset(const TableStarts& starts, int id) {
  return starts.baseStats + std::int64_t{baseStatsSize} * id;
}
// Slots count from 0 inside the species' block, so slot 0 gives the start of the block, which is
// how readSpecies uses it.
std::int64_t evolutionOffset(const TableStarts& starts, int id, int slot) {
  return starts.evolutions + std::int64_t{evolutionBlockSize} * id +
         std::int64_t{evolutionEntrySize} * slot;
}
std::int64_t learnsetPointerOffset(const TableStarts& starts, int id) {
  return starts.learnsetPointers + std::int64_t{learnsetPointerSize} * id;
}
std::int64_t tmHmOffset(const TableStarts& starts, int id) {
  return starts.tmHm + std::int64_t{tmHmSize} * id;
}

namespace {

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> readRecord(RomSource& rom, std::int64_t offset,
                                                      const char* what, SpeciesRecord& species) {
  // Asking holds first turns a record outside the file into a note on this species; read would
  // throw and end the whole run.
  if (!rom.holds(offset, N)) {
    species.unreadable.push_back(std::string(what) + " record at " + hexText(offset) +
                                 " lies outside the file");
    return std::nullopt;
  }
  std::array<std::uint8_t, N> bytes{};
  rom.read(offset, bytes);
  return bytes;
}

} // namespace

void readLearnset(RomSource& rom, SpeciesRecord& species) {
  // The caller must have set learnsetPointer; both readers of species do so just before the call.
  const std::uint32_t pointer = *species.learnsetPointer;
  // With the pointer inside this range, learnsetOffset() cannot go below 0. It may still lie past
  // the end of a shorter file, which the loop checks.
  if (pointer < cartridgeAddress || pointer > lastCartridgeAddress) {
    species.unreadable.push_back("learnset pointer " + hexText(pointer, 8) +
                                 " is no cartridge address");
    return;
  }
  const std::int64_t start = species.learnsetOffset();
  // Blocks of words up to the end marker, never past the end of the file.
  constexpr std::int64_t blockWords = 32;
  std::array<std::uint8_t, blockWords * learnsetWordSize> block{};
  species.learnset.reserve(blockWords); // most lists end inside the first block
  // Each round reads one block, so a list that ends in the first 32 words costs a single read. The
  // size limit stops a pointer into unrelated data from collecting words through the rest of the
  // file.
  for (std::int64_t offset = start; species.learnset.size() < longestLearnset;) {
    // Near the end of the file the block shrinks to the whole words left: 5 remaining bytes give 2
    // words, and the odd byte is not read.
    const std::int64_t words =
        std::min<std::int64_t>(blockWords, (rom.size() - offset) / learnsetWordSize);
    if (offset >= rom.size() || words <= 0) {
      species.unreadable.push_back(
          "learnset at " + hexText(start) +
          (offset == start ? " lies outside the file" : " runs to the end of the file unended"));
      return;
    }
    const std::span<std::uint8_t> bytes(block.data(),
                                        static_cast<std::size_t>(words * learnsetWordSize));
    rom.read(offset, bytes);
    for (std::int64_t i = 0; i < words; ++i) {
      const auto word = static_cast<std::uint16_t>(block[2 * i] | block[2 * i + 1] << 8);
      // The marker itself is not stored. This is the only exit that sets learnsetRead; the others
      // may leave words in learnset, so its contents count only when the flag is set.
      if (word == learnsetEnd) {
        species.learnsetRead = true;
        return;
      }
      species.learnset.push_back(word);
      // Leaves the inner loop at 512 words; the outer condition then fails too, and the missing
      // marker is noted below.
      if (species.learnset.size() >= longestLearnset)
        break;
    }
    offset += words * learnsetWordSize;
  }
  species.unreadable.push_back("learnset at " + hexText(start) + " has no end marker within " +
                               std::to_string(longestLearnset) + " words");
}

SpeciesRecord readSpecies(RomSource& rom, const TableStarts& starts, int id) {
  SpeciesRecord species;
  species.id = id;
  species.baseStats =
      readRecord<baseStatsSize>(rom, baseStatsOffset(starts, id), "base-stats", species);
  species.evolutions =
      readRecord<evolutionBlockSize>(rom, evolutionOffset(starts, id, 0), "evolution", species);
  species.tmHm = readRecord<tmHmSize>(rom, tmHmOffset(starts, id), "TM/HM", species);
  const std::int64_t pointerAt = learnsetPointerOffset(starts, id);
  // Without a pointer there is no learnset to look for, so learnsetPointer stays empty and
  // readLearnset is not called.
  if (rom.holds(pointerAt, learnsetPointerSize)) {
    species.learnsetPointer = rom.readDword(pointerAt);
    readLearnset(rom, species);
  } else {
    species.unreadable.push_back("learnset pointer at " + hexText(pointerAt) +
                                 " lies outside the file");
  }
  return species;
}

std::vector<SpeciesRecord> readSpeciesRange(RomSource& rom, const TableStarts& starts, int first,
                                            int last) {
  std::vector<SpeciesRecord> species;
  // An empty range has to leave here, since a negative count would become a huge size in reserve.
  if (last < first)
    return species;
  const int count = last - first + 1;
  species.reserve(static_cast<std::size_t>(count));
  struct Part {
    std::int64_t start;
    std::int64_t recordSize;
    std::vector<std::uint8_t> bytes;
  };
  // The copying loop below picks the parts by index, so their order here must match: base stats,
  // evolutions, TM/HM, pointers.
  Part parts[] = {{baseStatsOffset(starts, first), baseStatsSize, {}},
                  {evolutionOffset(starts, first, 0), evolutionBlockSize, {}},
                  {tmHmOffset(starts, first), tmHmSize, {}},
                  {learnsetPointerOffset(starts, first), learnsetPointerSize, {}}};
  // One table that does not fit is enough to send the whole range through readSpecies, which notes
  // the trouble per record. The check runs before any bulk read, so no species has been added yet.
  for (const Part& part : parts)
    if (!rom.holds(part.start, part.recordSize * count)) {
      for (int id = first; id <= last; ++id)
        species.push_back(readSpecies(rom, starts, id));
      return species;
    }
  for (Part& part : parts) {
    part.bytes.resize(static_cast<std::size_t>(part.recordSize * count));
    rom.read(part.start, part.bytes);
  }
  const auto recordOf = [&](const Part& part, int index) {
    return part.bytes.begin() + part.recordSize * index;
  };
  for (int index = 0; index < count; ++index) {
    SpeciesRecord& record = species.emplace_back();
    record.id = first + index;
    // emplace() makes the optional hold an array and returns it, and the copy then fills that
    // array completely.
    std::copy_n(recordOf(parts[0], index), baseStatsSize, record.baseStats.emplace().begin());
    std::copy_n(recordOf(parts[1], index), evolutionBlockSize, record.evolutions.emplace().begin());
    std::copy_n(recordOf(parts[2], index), tmHmSize, record.tmHm.emplace().begin());
    const auto pointer = recordOf(parts[3], index);
    record.learnsetPointer = std::uint32_t{pointer[0]} | std::uint32_t{pointer[1]} << 8 |
                             std::uint32_t{pointer[2]} << 16 | std::uint32_t{pointer[3]} << 24;
    // Learnsets lie wherever their pointers lead, so they are still read species by species.
    readLearnset(rom, record);
  }
  return species;
}

namespace {

// The bytes of the species' record of a table, as Byte or const Byte; empty when unread.
template <typename Byte, typename Species>
std::span<Byte> bytesOfRecord(Species& species, TableKey table) {
  // One body serves both recordBytes overloads: Byte is const for a const species, and an optional
  // without a value becomes an empty span.
  const auto bytes = [](auto& record) {
    return record ? std::span<Byte>(*record) : std::span<Byte>();
  };
  switch (table) {
  case TableKey::BaseStats:
    return bytes(species.baseStats);
  case TableKey::Evolutions:
    return bytes(species.evolutions);
  case TableKey::TmHm:
    return bytes(species.tmHm);
  default:
    return {};
  }
}

} // namespace

std::span<std::uint8_t> recordBytes(SpeciesRecord& species, TableKey table) {
  return bytesOfRecord<std::uint8_t>(species, table);
}

std::optional<std::span<const std::uint8_t>> recordBytes(const SpeciesRecord& species,
                                                         TableKey table) {
  const std::span<const std::uint8_t> bytes = bytesOfRecord<const std::uint8_t>(species, table);
  // A record that was read has a fixed size above 0, so an empty span can only mean an unread
  // record or a table without one.
  if (bytes.empty())
    return std::nullopt;
  return bytes;
}

const std::vector<std::uint16_t>* listEntries(const SpeciesRecord& species, TableKey table) {
  // Testing learnsetRead keeps the partial words of an unended list from passing as a real one. A
  // list that was read but has no words still gives a pointer, to an empty vector.
  if (table == TableKey::LearnsetPointers && species.learnsetRead)
    return &species.learnset;
  return nullptr;
}

std::uint32_t baseStatsValue(const SpeciesRecord& species, const Field& field) {
  // The optional is dereferenced unchecked, here and in the two functions below, so the record
  // must have been read.
  return decodeField(field, *species.baseStats);
}

std::uint32_t evolutionValue(const SpeciesRecord& species, int slot, const Field& field) {
  // A field's offset counts from the start of its slot, so the block is first cut down to that
  // slot's entry. The slot must lie from 0 to evolutionSlots - 1.
  return decodeField(
      field, std::span<const std::uint8_t>(*species.evolutions)
                 .subspan(static_cast<std::size_t>(slot) * evolutionEntrySize, evolutionEntrySize));
}

std::uint32_t tmHmValue(const SpeciesRecord& species, const Field& field) {
  return decodeField(field, *species.tmHm);
}

std::vector<std::string> baseStatsProblems(std::span<const std::uint8_t> record,
                                           std::size_t typeCount) {
  std::vector<std::string> problems;
  for (const Field& field : baseStatsFields) {
    const std::uint32_t value = decodeField(field, record);
    // Type numbers start at 0, so with a type count of 18 the value 17 passes and 18 is reported.
    if (field.coding == Coding::Type && value >= typeCount)
      problems.push_back(std::string(field.caption) + " " + std::to_string(value) +
                         " is not below the type count " + std::to_string(typeCount));
    if (field.coding == Coding::GrowthRate && value >= 6)
      problems.push_back("growth rate " + std::to_string(value) + " is not below 6");
  }
  return problems;
}

std::vector<std::string> evolutionProblems(std::span<const std::uint8_t> block) {
  std::vector<std::string> problems;
  for (int slot = 0; slot < evolutionSlots; ++slot) {
    // Relies on the third entry of evolutionFields being the target species; reordering that table
    // would make this check another value.
    const std::uint32_t target = decodeField(
        evolutionFields[2],
        block.subspan(static_cast<std::size_t>(slot) * evolutionEntrySize, evolutionEntrySize));
    // A target of 0 passes, and so does lastSpecies itself. The text counts slots from 1.
    if (target > lastSpecies)
      problems.push_back("evolution " + std::to_string(slot + 1) + " leads to species " +
                         std::to_string(target) + ", past " + std::to_string(lastSpecies));
  }
  return problems;
}

std::vector<std::string> speciesDataProblems(const SpeciesRecord& species, std::size_t typeCount) {
  // Starts with a copy of the read failures, so a missing record is already explained and its
  // value checks can be skipped.
  std::vector<std::string> problems = species.unreadable;
  if (species.baseStats) {
    const std::vector<std::string> found = baseStatsProblems(*species.baseStats, typeCount);
    problems.insert(problems.end(), found.begin(), found.end());
  }
  if (species.evolutions) {
    const std::vector<std::string> found = evolutionProblems(*species.evolutions);
    problems.insert(problems.end(), found.begin(), found.end());
  }
  return problems;
}

} // namespace vendrel
