/*
 * Finds, reads and prepares the records of one species when table shapes come from a RomLayout
 * instead of being fixed. The offset functions multiply a species id by the layout's row sizes,
 * and readLayoutSpecies uses them to gather the records into a LayoutSpecies, noting each failure
 * in its unreadable list and going on. The evolution functions then work on the raw block it read,
 * and encodeLearnsetInPlace relies on the learnset it decoded to know how much room there is.
 * Nothing here writes to the ROM: the encoders change or return bytes in memory.
 */
#include "gamedata/LayoutRecords.h"

#include "gamedata/HexText.h"

namespace vendrel {

std::int64_t layoutBaseStatsOffset(const LayoutTableStarts& starts, int id) {
  return starts.starts.baseStats + std::int64_t{baseStatsSize} * id;
}
// Species blocks lie one after another, each with all its slots, so the stride between species
// depends on the layout while the stride between slots is fixed.
std::int64_t layoutEvolutionOffset(const RomLayout& layout, const LayoutTableStarts& starts, int id,
                                   int slot) {
  return starts.starts.evolutions + std::int64_t{layout.evolutionBlockBytes()} * id +
         std::int64_t{evolutionEntrySize} * slot;
}
std::int64_t layoutLearnsetPointerOffset(const LayoutTableStarts& starts, int id) {
  return starts.starts.learnsetPointers + std::int64_t{learnsetPointerSize} * id;
}
std::int64_t layoutTmHmOffset(const RomLayout& layout, const LayoutTableStarts& starts, int id) {
  return starts.starts.tmHm + std::int64_t{layout.tmHmRowSize} * id;
}
// Empty both when no start is known and when the row size is 0, so a caller can't mistake the
// table's start for the row of every species.
std::optional<std::int64_t> layoutTutorOffset(const RomLayout& layout,
                                              const LayoutTableStarts& starts, int id) {
  if (!starts.tutor || layout.tutorRowSize == 0)
    return std::nullopt;
  return *starts.tutor + std::int64_t{layout.tutorRowSize} * id;
}

std::int64_t layoutExtent(const SpeciesTable& table, const RomLayout& layout) {
  switch (table.key) {
  case TableKey::BaseStats:
  case TableKey::LearnsetPointers:
  case TableKey::SpeciesNames:
    return std::int64_t{table.recordSize} * layout.speciesCount;
  case TableKey::Evolutions:
    return std::int64_t{layout.evolutionBlockBytes()} * layout.speciesCount;
  case TableKey::TmHm:
    return std::int64_t{layout.tmHmRowSize} * layout.speciesCount;
  // One record fewer than there are species: a layout of 412 species gives 411 records.
  case TableKey::NationalDex:
    return std::int64_t{table.recordSize} * (layout.speciesCount - 1);
  case TableKey::MoveNames:
    return std::int64_t{table.recordSize} * layout.moveCount;
  case TableKey::TutorCompatibility:
    return std::int64_t{layout.tutorRowSize} * layout.speciesCount;
  // These keep the table's own extent, ability names included, even though layoutShapes answers
  // true for them.
  case TableKey::AbilityNames:
  case TableKey::TutorMoves:
  case TableKey::EggMoves:
  case TableKey::PokedexEntries:
    break;
  }
  return table.extent();
}

bool layoutShapes(const SpeciesTable& table) {
  switch (table.key) {
  case TableKey::BaseStats:
  case TableKey::Evolutions:
  case TableKey::LearnsetPointers:
  case TableKey::TmHm:
  case TableKey::SpeciesNames:
  case TableKey::MoveNames:
  case TableKey::AbilityNames:
  case TableKey::NationalDex:
  case TableKey::TutorCompatibility:
    return true;
  case TableKey::TutorMoves:
  case TableKey::EggMoves:
  case TableKey::PokedexEntries:
    break;
  }
  return false;
}

namespace {

// The bounds test comes before the buffer is made and read, so a record even partly outside the
// file yields a reason in unreadable and no bytes.
std::optional<std::vector<std::uint8_t>> readRecord(RomSource& rom, std::int64_t offset, int size,
                                                    const char* what, LayoutSpecies& species) {
  if (!rom.holds(offset, size)) {
    species.unreadable.push_back(std::string(what) + " record at " + hexText(offset) +
                                 " lies outside the file");
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  rom.read(offset, bytes);
  return bytes;
}

// The caller must have set learnsetPointer, which is dereferenced without a test.
void readLayoutLearnset(RomSource& rom, const RomLayout& layout, LayoutSpecies& species) {
  const std::uint32_t pointer = *species.learnsetPointer;
  // Both bounds are inclusive. A pointer within them can still lie past the end of a small file;
  // readLearnsetAt reports that case.
  if (pointer < cartridgeAddress || pointer > lastCartridgeAddress) {
    species.unreadable.push_back("learnset pointer " + hexText(pointer, 8) +
                                 " is no cartridge address");
    return;
  }
  const std::int64_t start = std::int64_t{pointer} - cartridgeAddress;
  // No move count is passed, so entries with moves the layout doesn't have are kept as they stand
  // and don't stop the reading.
  DecodedLearnset list = readLearnsetAt(rom, start, layout.learnsetFormat);
  // Entries read before a failure are kept too; learnsetRead tells a complete list from such a
  // partial one.
  species.learnset = std::move(list.entries);
  species.learnsetRead = list.ended;
  if (!list.ended)
    species.unreadable.push_back("learnset at " + hexText(start) + ": " + list.problem);
}

} // namespace

LayoutSpecies readLayoutSpecies(RomSource& rom, const RomLayout& layout,
                                const LayoutTableStarts& starts, int id) {
  LayoutSpecies species;
  species.id = id;
  species.baseStats =
      readRecord(rom, layoutBaseStatsOffset(starts, id), baseStatsSize, "base-stats", species);
  // Slot 0 is where the species' block starts, and the whole block is read at once.
  species.evolutions = readRecord(rom, layoutEvolutionOffset(layout, starts, id, 0),
                                  layout.evolutionBlockBytes(), "evolution", species);
  species.tmHm =
      readRecord(rom, layoutTmHmOffset(layout, starts, id), layout.tmHmRowSize, "TM/HM", species);
  // A layout without a tutor table leaves the record empty and adds no reason to unreadable,
  // unlike a row outside the file.
  if (const auto tutorAt = layoutTutorOffset(layout, starts, id))
    species.tutor = readRecord(rom, *tutorAt, layout.tutorRowSize, "tutor", species);
  const std::int64_t pointerAt = layoutLearnsetPointerOffset(starts, id);
  if (rom.holds(pointerAt, learnsetPointerSize)) {
    species.learnsetPointer = rom.readDword(pointerAt);
    readLayoutLearnset(rom, layout, species);
  } else {
    species.unreadable.push_back("learnset pointer at " + hexText(pointerAt) +
                                 " lies outside the file");
  }
  return species;
}

// The evolution record must have been read and the slot must lie inside it; neither is checked
// here.
std::uint32_t layoutEvolutionValue(const LayoutSpecies& species, int slot, const Field& field) {
  return decodeField(
      field, std::span<const std::uint8_t>(*species.evolutions)
                 .subspan(static_cast<std::size_t>(slot) * evolutionEntrySize, evolutionEntrySize));
}

std::vector<std::string> layoutEvolutionProblems(std::span<const std::uint8_t> block,
                                                 const RomLayout& layout) {
  std::vector<std::string> problems;
  // Field 2 of an evolution entry holds the species it leads to.
  const Field& targetField = evolutionFields[2];
  for (int slot = 0; slot < layout.evolutionsPerSpecies; ++slot) {
    const auto at = static_cast<std::size_t>(slot) * evolutionEntrySize;
    // A block shorter than the layout asks for is checked only as far as its whole entries go.
    if (at + evolutionEntrySize > block.size())
      break;
    const std::uint32_t target = decodeField(targetField, block.subspan(at, evolutionEntrySize));
    // Ids run from 0, so with 412 species a target of 411 passes and 412 is reported. The message
    // counts slots from 1.
    if (target >= static_cast<std::uint32_t>(layout.speciesCount))
      problems.push_back("evolution " + std::to_string(slot + 1) + " leads to species " +
                         std::to_string(target) + ", past " +
                         std::to_string(layout.speciesCount - 1));
  }
  return problems;
}

bool encodeEvolutionField(std::span<std::uint8_t> block, int slot, const Field& field,
                          std::uint32_t value) {
  const auto at = static_cast<std::size_t>(slot) * evolutionEntrySize;
  if (at + evolutionEntrySize > block.size())
    return false;
  return encodeField(field, value, block.subspan(at, evolutionEntrySize));
}

std::optional<std::vector<std::uint8_t>>
encodeLearnsetInPlace(const RomLayout& layout, const LayoutSpecies& species,
                      std::span<const LearnsetEntry> entries, std::string& why) {
  // Without the end marker the number of entries read does not tell how long the old list is, so
  // the room could not be worked out.
  if (!species.learnsetRead) {
    why = "the learnset of species " + std::to_string(species.id) + " was not read";
    return std::nullopt;
  }
  std::optional<std::vector<std::uint8_t>> bytes =
      encodeLearnset(entries, layout.learnsetFormat, layout.moveCount, why);
  if (!bytes)
    return std::nullopt;
  // The end marker takes the space of one entry. In the 3-byte format a list of 10 has 11 * 3 = 33
  // bytes: 10 new entries fit exactly, while 11 need 36 and are refused.
  const std::size_t room = (species.learnset.size() + 1) *
                           static_cast<std::size_t>(learnsetEntryBytes(layout.learnsetFormat));
  if (bytes->size() > room) {
    why = "the learnset of species " + std::to_string(species.id) + " grows from " +
          std::to_string(species.learnset.size()) + " to " + std::to_string(entries.size()) +
          " entries: it needs new space";
    return std::nullopt;
  }
  // A shorter list gives fewer bytes than the room, without padding; its marker comes earlier, so
  // readers stop before the old bytes left behind it.
  return bytes;
}

} // namespace vendrel
