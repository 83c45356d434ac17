/*
 * Turns a species' record bytes, level-up moves and taught moves into the rows and lists of one
 * ReportSpecies card. A card starts with reportSpeciesHead, because addReportBaseStats compares
 * the number and name it sets with the clean image's. The adders work in two modes: without an
 * earlier record they list what is there, with one they add only what differs, except that the six
 * stats go in either way. reportShowsChanges depends on the second mode, since it takes any row or
 * list entry as a change.
 */
#include "cli/ReportParts.h"

#include "cli/ValueText.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace vendrel::cli {

namespace {

// addReportStats and isShownElsewhere both rely on the stats leading baseStatsFields: a field that
// moved into the first six would become a stat and lose its own row.
constexpr std::size_t statCount = 6; // the first six base-stats fields

// Searches by key and never returns a missing field: the keys come from pairedRows, so the throw
// means that table and baseStatsFields no longer agree.
const Field& fieldNamed(std::string_view key) {
  for (const Field& field : baseStatsFields)
    if (field.key == key)
      return field;
  throw std::logic_error("no base-stats field " + std::string(key));
}

// A row that joins two fields into one value ("GRASS / POISON"), one when both say the same
// or the second says nothing.
struct PairedRow {
  const char* key;
  const char* caption;
  std::array<std::string_view, 2> fields;
  bool secondZeroIsNone; // an empty second ability or item slot is left out
};
// The types must stay first, because reportTypesText takes entry 0. Growth names its one field
// twice, so both values are equal and pairedText writes it once. Where the flag is false, a zero
// in the second field is a value like any other and is shown.
constexpr std::array<PairedRow, 5> pairedRows = {{
    {"types", "Types", {"type1", "type2"}, false},
    {"abilities", "Abilities", {"ability1", "ability2"}, true},
    {"items", "Held items", {"item1", "item2"}, true},
    {"growth", "Growth", {"growthRate", "growthRate"}, false},
    {"eggGroups", "Egg groups", {"eggGroup1", "eggGroup2"}, false},
}};

// Matches by key rather than by position, so it also works for a field list other than
// baseStatsFields as long as the keys are the same.
bool isShownElsewhere(std::string_view key) {
  for (std::size_t i = 0; i < statCount; ++i)
    if (baseStatsFields[i].key == key)
      return true;
  for (const PairedRow& row : pairedRows)
    if (row.fields[0] == key || row.fields[1] == key)
      return true;
  return false;
}

// The first value is written even when it is zero; only the second can be dropped. With the
// abilities row, 65 and 0 give one name, 65 and 65 give one name, and 65 and 34 give two joined by
// a slash.
std::string pairedText(const GameNames& names, const PairedRow& row, RecordBytes stats) {
  const Field& first = fieldNamed(row.fields[0]);
  const Field& second = fieldNamed(row.fields[1]);
  const std::uint32_t a = decodeField(first, stats), b = decodeField(second, stats);
  std::string text = valueCell(names, first, a);
  if (b != a && !(row.secondZeroIsNone && b == 0))
    text += " / " + valueCell(names, second, b);
  return text;
}

// Compares the decoded numbers in their order, not the texts, so two types that swap places count
// as a difference.
bool pairedDiffers(const PairedRow& row, RecordBytes a, RecordBytes b) {
  return std::any_of(row.fields.begin(), row.fields.end(), [&](std::string_view key) {
    const Field& field = fieldNamed(key);
    return decodeField(field, a) != decodeField(field, b);
  });
}

// The block must hold at least slot + 1 entries, as subspan does not check its bounds. With
// entries of 8 bytes, slot 2 covers bytes 16 to 23.
RecordBytes entryOf(RecordBytes block, int slot) {
  return block.subspan(static_cast<std::size_t>(slot) * evolutionEntrySize, evolutionEntrySize);
}

// "Level 16 -> IVYSAUR"; empty for an unused slot.
std::string evolutionText(const GameNames& names, RecordBytes entry) {
  const std::uint32_t method = decodeField(evolutionFields[0], entry);
  const std::uint32_t parameter = decodeField(evolutionFields[1], entry);
  const std::uint32_t target = decodeField(evolutionFields[2], entry);
  const std::uint32_t raw = decodeField(evolutionFields[3], entry);
  // All four fields must be zero for a slot to count as unused; a slot with method 0 but a target
  // or a nonzero last field is still written out.
  if (method == 0 && parameter == 0 && target == 0 && raw == 0)
    return {};
  // Texts are appended, not concatenated: GCC 12 misreads " " + text as an overlapping copy.
  std::string text = valueCell(names, evolutionFields[0], method);
  // The method is passed along because it decides how the parameter reads, for instance as a level
  // or an item; a method that takes no parameter goes straight to the arrow.
  if (evolutionParameterKind(method) != EvolutionParameterKind::None)
    text.append(" ").append(valueCell(names, evolutionFields[1], parameter, method));
  text.append(" \xE2\x86\x92 ").append(valueCell(names, evolutionFields[2], target));
  if (raw != 0)
    text.append(" (bytes 6-7: ").append(std::to_string(raw)).append(")");
  return text;
}

// Looks at every field of the entry, so a change in the last, raw one alone is enough to show the
// slot.
bool evolutionDiffers(RecordBytes a, RecordBytes b) {
  return std::any_of(evolutionFields.begin(), evolutionFields.end(), [&](const Field& field) {
    return decodeField(field, a) != decodeField(field, b);
  });
}

} // namespace

ReportSpecies reportSpeciesHead(const GameNames& names, int id) {
  ReportSpecies shown;
  shown.id = id;
  const auto index = static_cast<std::size_t>(id);
  // A species beyond the end of the dex list keeps an empty nationalDex instead of reading past
  // it.
  if (index < names.nationalDex.size())
    shown.nationalDex = names.nationalDex[index];
  shown.name = speciesName(names, id);
  return shown;
}

void addReportBaseStats(ReportSpecies& shown, const GameNames& names, const GameNames* cleanNames,
                        RecordBytes stats, std::optional<RecordBytes> was,
                        std::span<const Field> fields, const Field* alwaysShown) {
  shown.typesText = reportTypesText(names, stats);
  // The name row goes in before addReportRows runs, so a renamed species has it at the top of its
  // rows.
  if (was && cleanNames) {
    const std::string cleanName = speciesName(*cleanNames, shown.id);
    if (cleanName != shown.name)
      shown.rows.push_back({"name", "Name", cleanName, shown.name});
  }
  addReportStats(shown, stats, was);
  addReportRows(shown, names, fields, stats, was, alwaysShown);
}

std::string reportTypesText(const GameNames& names, RecordBytes stats) {
  return pairedText(names, pairedRows[0], stats);
}

void addReportStats(ReportSpecies& shown, RecordBytes stats, std::optional<RecordBytes> was) {
  for (std::size_t i = 0; i < statCount; ++i) {
    const Field& field = baseStatsFields[i];
    const int to = static_cast<int>(decodeField(field, stats));
    // Without an earlier record from copies to, which is how reportShowsChanges and the page tell
    // an unchanged stat from a changed one.
    const int from = was ? static_cast<int>(decodeField(field, *was)) : to;
    shown.stats.push_back({std::string(field.key), std::string(field.caption), from, to});
  }
}

// The joined rows are decoded through baseStatsFields, not through `fields`, so records of another
// layout must keep those fields in the same place. When comparing, alwaysShown is not used: its
// field appears only if it is in `fields` and changed.
void addReportRows(ReportSpecies& shown, const GameNames& names, std::span<const Field> fields,
                   RecordBytes stats, std::optional<RecordBytes> was, const Field* alwaysShown) {
  for (const PairedRow& row : pairedRows)
    if (!was || pairedDiffers(row, *was, stats))
      shown.rows.push_back({row.key, row.caption, pairedText(names, row, was ? *was : stats),
                            pairedText(names, row, stats)});
  if (!was) {
    if (alwaysShown != nullptr) {
      const std::string value = valueCell(names, *alwaysShown, decodeField(*alwaysShown, stats));
      shown.rows.push_back(
          {std::string(alwaysShown->key), std::string(alwaysShown->caption), value, value});
    }
    return;
  }
  // Every other base-stats field only where it changed: the page names each change.
  for (const Field& field : fields) {
    // Without this skip a changed type or stat would appear twice, once in its joined row or stat
    // line and once alone.
    if (isShownElsewhere(field.key))
      continue;
    const std::uint32_t from = decodeField(field, *was), to = decodeField(field, stats);
    if (from != to)
      shown.rows.push_back({std::string(field.key), std::string(field.caption),
                            valueCell(names, field, from), valueCell(names, field, to)});
  }
}

// Slots are compared by position, so two entries that trade places give two rows. Both blocks must
// hold `slots` entries.
void addReportEvolutions(ReportSpecies& shown, const GameNames& names, RecordBytes block, int slots,
                         std::optional<RecordBytes> was) {
  for (int slot = 0; slot < slots; ++slot) {
    const std::string to = evolutionText(names, entryOf(block, slot));
    // When comparing, a slot emptied since is still added, with an empty to, so that the lost
    // evolution shows. The number comes from the slot, not from the rows added: with slots 0 and 2
    // used, the keys are evolution-1 and evolution-3.
    if (was ? !evolutionDiffers(entryOf(*was, slot), entryOf(block, slot)) : to.empty())
      continue;
    shown.evolutions.push_back({"evolution-" + std::to_string(slot + 1),
                                "Evolution " + std::to_string(slot + 1),
                                was ? evolutionText(names, entryOf(*was, slot)) : to, to});
  }
}

// Moves that left one level for another are one change, not a removal and an addition.
void addReportLearnset(ReportSpecies& shown, const std::vector<LearnsetMove>& now,
                       const std::vector<LearnsetMove>* was) {
  if (was == nullptr) {
    for (const LearnsetMove& move : now)
      shown.learnset.push_back({"", move.move, move.level, move.level});
    return;
  }
  SpeciesChanges changes;
  diffLearnsetMoves(*was, now, changes);
  // A copy to strike moves from: whatever is left after pairing is a real addition.
  std::vector<LearnsetMove> added = changes.added;
  std::vector<ReportLearnMove> removed;
  for (const LearnsetMove& move : changes.removed) {
    const auto same = std::find_if(added.begin(), added.end(), [&](const LearnsetMove& other) {
      return other.move == move.move;
    });
    if (same != added.end()) {
      // The level is read before the erase, which invalidates `same`. Erasing lets an addition
      // pair only once: if a move is removed at levels 7 and 13, in that order, and added at 9,
      // the result is moved 7 to 9 and removed 13.
      shown.learnset.push_back({"moved", move.move, move.level, same->level});
      added.erase(same);
    } else {
      removed.push_back({"removed", move.move, move.level, move.level});
    }
  }
  for (const LearnsetMove& move : added)
    shown.learnset.push_back({"added", move.move, move.level, move.level});
  // Removals were held back so that the card lists moved, then added, then removed moves.
  shown.learnset.insert(shown.learnset.end(), removed.begin(), removed.end());
}

void addReportMoveList(ReportSpecies& shown, const std::string& key, const std::string& title,
                       const std::vector<std::string>& now, const std::vector<std::string>* was) {
  ReportMoveList list{key, title, {}, {}, {}};
  if (was == nullptr) {
    list.all = now;
    // A species that can be taught nothing gets no list at all, rather than a title with nothing
    // under it.
    if (!list.all.empty())
      shown.moveLists.push_back(std::move(list));
    return;
  }
  // Only membership counts, so a reordered list gives no change. Gained moves keep the order of
  // `now`, lost ones that of `was`, and `all` stays empty when comparing.
  for (const std::string& move : now)
    if (std::find(was->begin(), was->end(), move) == was->end())
      list.gained.push_back(move);
  for (const std::string& move : *was)
    if (std::find(now.begin(), now.end(), move) == now.end())
      list.lost.push_back(move);
  if (!list.gained.empty() || !list.lost.empty())
    shown.moveLists.push_back(std::move(list));
}

// Only the stats need their values compared, as they are present on every card. The answer means
// something only for a card built against an earlier record: without one the joined rows are
// always there and it is true.
bool reportShowsChanges(const ReportSpecies& shown) {
  const bool statsDiffer = std::any_of(shown.stats.begin(), shown.stats.end(),
                                       [](const ReportStat& stat) { return stat.from != stat.to; });
  return statsDiffer || !shown.rows.empty() || !shown.evolutions.empty() ||
         !shown.learnset.empty() || !shown.moveLists.empty();
}

} // namespace vendrel::cli
