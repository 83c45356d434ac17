/*
 * Compares two ROMs of one table layout and lists, species by species, which values differ.
 * diffLayouts refuses ROMs whose layouts cannot be read or differ in shape, finds the names and
 * tables of both sides, and passes each pair of species reads to diffOne. Along the way it gathers
 * the file ranges of the tables and learnsets, so that the last step can compare the bytes outside
 * them. diffLayoutSpecies gives the same comparison of one species to callers that already hold
 * two reads, without looking at raw bytes.
 */
#include "cli/LayoutDiff.h"

#include "cli/CliError.h"
#include "cli/LayoutExport.h"
#include "cli/ValueText.h"
#include "gamedata/LayoutRecords.h"

#include <span>
#include <string>
#include <utility>

namespace vendrel::cli {

namespace {

using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Used here to put a move number that is already decoded into words, not to decode bytes.
const Field moveField{"move", "Move", 0, 2, 0, 16, Coding::Move};

// The shapes two ROMs must share to be compared field by field.
bool sameShapes(const RomLayout& a, const RomLayout& b) {
  // Compares shapes and not places: the tables may lie at different offsets in the two ROMs. Of
  // the TM moves just the count has to agree, so ROMs whose machines teach different moves can
  // still be compared.
  return a.speciesCount == b.speciesCount && a.evolutionsPerSpecies == b.evolutionsPerSpecies &&
         a.learnsetFormat == b.learnsetFormat && a.tmHmRowSize == b.tmHmRowSize &&
         a.tutorRowSize == b.tutorRowSize && a.hiddenAbility == b.hiddenAbility &&
         a.tmMoves.size() == b.tmMoves.size() && a.isClean() == b.isClean();
}

// Kept once for each ROM, because table offsets and names found in one need not hold for the
// other.
struct LayoutSide {
  GameNames names;
  LayoutTableStarts starts;
};

// Both values are put into words with the same names, so a differing name list does not show up as
// a changed value. methodA and methodB are the evolution methods of the two sides, and 0 for
// records that have none.
void compareRecord(const GameNames& names, std::span<const Field> fields, const std::string& record,
                   std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                   std::uint32_t methodA, std::uint32_t methodB, SpeciesChanges& changes) {
  for (const Field& field : fields) {
    // The decision rests on the decoded numbers; the texts are made just for values that differ.
    const std::uint32_t before = decodeField(field, a), after = decodeField(field, b);
    if (before != after)
      changes.fields.push_back({record, std::string(field.key), std::string(field.caption),
                                valueCell(names, field, before, methodA),
                                valueCell(names, field, after, methodB)});
  }
}

std::vector<LearnsetMove> learnsetMoves(const GameNames& names, const LayoutSpecies& species) {
  std::vector<LearnsetMove> moves;
  moves.reserve(species.learnset.size());
  for (const LearnsetEntry& entry : species.learnset)
    moves.push_back({entry.level, valueCell(names, moveField, entry.move)});
  return moves;
}

// The layout's tables in one ROM, every species' record of each.
void addTableRanges(const RomLayout& layout, const LayoutTableStarts& starts, Ranges& ranges) {
  // The record with the number count lies one past the last, so its offset serves as the exclusive
  // end of each range.
  const int count = layout.speciesCount;
  ranges.emplace_back(layoutBaseStatsOffset(starts, 0), layoutBaseStatsOffset(starts, count));
  ranges.emplace_back(layoutEvolutionOffset(layout, starts, 0, 0),
                      layoutEvolutionOffset(layout, starts, count, 0));
  ranges.emplace_back(layoutLearnsetPointerOffset(starts, 0),
                      layoutLearnsetPointerOffset(starts, count));
  ranges.emplace_back(layoutTmHmOffset(layout, starts, 0), layoutTmHmOffset(layout, starts, count));
  // A layout without tutor rows gives no offset and adds no range; the end is asked for once the
  // start is known to exist.
  if (const auto tutor = layoutTutorOffset(layout, starts, 0))
    ranges.emplace_back(*tutor, *layoutTutorOffset(layout, starts, count));
}

SpeciesChanges diffOne(const GameNames& names, const RomLayout& layout,
                       const std::vector<Field>& baseStats, const std::vector<Field>& tmHm,
                       const std::vector<Field>& tutor, const LayoutSpecies& a,
                       const LayoutSpecies& b) {
  SpeciesChanges changes;
  changes.id = a.id;
  changes.name = speciesName(names, a.id);
  // True when both sides hold the record. A record that reads on one side alone is listed as
  // unreadable; one that reads on neither side is passed over without a word.
  const auto records = [&](const auto& recordA, const auto& recordB, std::string_view what) {
    if (recordA.has_value() != recordB.has_value())
      changes.unreadable.emplace_back(what);
    return recordA && recordB;
  };
  if (records(a.baseStats, b.baseStats, "base stats"))
    compareRecord(names, baseStats, "baseStats", *a.baseStats, *b.baseStats, 0, 0, changes);
  if (records(a.evolutions, b.evolutions, "evolutions"))
    for (int slot = 0; slot < layout.evolutionsPerSpecies; ++slot) {
      // Cuts one slot out of the block: with entries of four halfwords slot 2 starts at byte 16,
      // and its changes are labelled "evolution 3".
      const auto entry = [&](const std::vector<std::uint8_t>& block) {
        return std::span<const std::uint8_t>(block).subspan(
            static_cast<std::size_t>(evolutionEntrySize) * static_cast<std::size_t>(slot),
            evolutionEntrySize);
      };
      // Each side passes its own method, because the same parameter may mean different things once
      // the method has changed.
      compareRecord(names, evolutionFields, "evolution " + std::to_string(slot + 1),
                    entry(*a.evolutions), entry(*b.evolutions),
                    layoutEvolutionValue(a, slot, evolutionFields[0]),
                    layoutEvolutionValue(b, slot, evolutionFields[0]), changes);
    }
  if (a.learnsetRead != b.learnsetRead)
    changes.unreadable.emplace_back("learnset");
  else if (a.learnsetRead)
    diffLearnsetMoves(learnsetMoves(names, a), learnsetMoves(names, b), changes);
  // Independent of the entries: a list that was moved unchanged shows up as a pointer change
  // alone. The count of differing bytes is left to diffLayouts, as it takes the ROMs themselves.
  if (a.learnsetPointer && b.learnsetPointer && *a.learnsetPointer != *b.learnsetPointer)
    changes.pointer = LearnsetPointerChange{*a.learnsetPointer, *b.learnsetPointer};
  if (records(a.tmHm, b.tmHm, "TM/HM"))
    compareRecord(names, tmHm, "tmhm", *a.tmHm, *b.tmHm, 0, 0, changes);
  if (records(a.tutor, b.tutor, "tutor"))
    compareRecord(names, tutor, "tutor", *a.tutor, *b.tutor, 0, 0, changes);
  return changes;
}

} // namespace

// The range needs both a pointer and a list that read, since its length comes from the entries.
// One entry is added for the end marker: nine entries of two bytes take 20 bytes. The sums are
// done in 64 bits, so they do not wrap.
void addLayoutListRange(const RomLayout& layout, const LayoutSpecies& species, Ranges& ranges) {
  if (!species.learnsetPointer || !species.learnsetRead)
    return;
  const std::int64_t start = std::int64_t{*species.learnsetPointer} - cartridgeAddress;
  ranges.emplace_back(start, start + std::int64_t{learnsetEntryBytes(layout.learnsetFormat)} *
                                         static_cast<std::int64_t>(species.learnset.size() + 1));
}

SpeciesChanges diffLayoutSpecies(const GameNames& names, const RomLayout& layout,
                                 const LayoutSpecies& a, const LayoutSpecies& b) {
  // Builds the field lists anew for each call. diffLayouts builds them once and calls diffOne
  // directly, because it goes through every species.
  return diffOne(names, layout, baseStatsFieldsOf(layout), tmHmFieldsOf(layout),
                 tutorFieldsOf(layout), a, b);
}

LayoutChanges diffLayouts(OpenedRom& a, OpenedRom& b, const GameNames& namesA,
                          const GameNames& namesB, bool all) {
  for (const OpenedRom* opened : {&a, &b})
    if (!opened->layout.refusals.empty())
      throw CliError(opened->path, "its layout cannot be read: " + opened->layout.refusals.front());
  if (!sameShapes(a.layout, b.layout))
    throw CliError(b.path, "has another layout (" + layoutText(b.layout) + ") than \"" +
                               a.path.string() + "\" (" + layoutText(a.layout) +
                               "); diff compares ROMs of one layout");
  const RomLayout& layout = a.layout;
  LayoutSide sides[2];
  try {
    sides[0] = {layoutNames(*a.rom, a.game, layout, namesA), layoutStarts(a)};
    sides[1] = {layoutNames(*b.rom, b.game, b.layout, namesB), layoutStarts(b)};
  } catch (const GameDataError& error) {
    throw CliError(a.path, error.what());
  }
  const std::vector<Field> baseStats = baseStatsFieldsOf(layout);
  const std::vector<Field> tmHm = tmHmFieldsOf(layout);
  const std::vector<Field> tutor = tutorFieldsOf(layout);
  NamedRomReads readsA(a), readsB(b);
  LayoutChanges result;
  Ranges tables;
  // Both ROMs' tables go into one list, as a table may lie elsewhere in the second ROM.
  addTableRanges(layout, sides[0].starts, tables);
  addTableRanges(b.layout, sides[1].starts, tables);
  // One count serves both ROMs because sameShapes has required it to be equal. Species 0 takes
  // part just with all.
  for (int id = all ? 0 : 1; id < layout.speciesCount; ++id) {
    const LayoutSpecies speciesA = readLayoutSpecies(readsA, layout, sides[0].starts, id);
    const LayoutSpecies speciesB = readLayoutSpecies(readsB, b.layout, sides[1].starts, id);
    SpeciesChanges changed =
        diffOne(sides[0].names, layout, baseStats, tmHm, tutor, speciesA, speciesB);
    // diffOne named the species from the first ROM; a different name in the second is put in front
    // of the other changes.
    const std::string nameB = speciesName(sides[1].names, id);
    if (nameB != changed.name)
      changed.fields.insert(changed.fields.begin(), {"names", "name", "Name", changed.name, nameB});
    // Holds this species' lists from both ROMs, so the bytes counted for a changed pointer cover
    // its old and its new place.
    Ranges lists;
    addLayoutListRange(layout, speciesA, lists);
    addLayoutListRange(b.layout, speciesB, lists);
    if (changed.pointer)
      changed.pointer->listBytes = differingBytes(readsA, readsB, lists);
    // Added even when nothing changed, so that bytes inside a list are not reported again as other
    // bytes.
    tables.insert(tables.end(), lists.begin(), lists.end());
    if (!changed.empty())
      result.species.push_back(std::move(changed));
  }
  // Has to come after the loop, as the ranges to leave out are complete only then. They are given
  // away here and not used again.
  result.other = diffOtherBytes(readsA, readsB, std::move(tables));
  return result;
}

} // namespace vendrel::cli
