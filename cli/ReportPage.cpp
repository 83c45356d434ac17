#include "cli/ReportPage.h"
#include "cli/SheetSchema.h"

#include "cli/ExportDocument.h"
#include "cli/FurtherSheets.h"
#include "cli/SpeciesDiff.h"
#include "cli/ValueText.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vendrel::cli {

namespace {

constexpr std::size_t statCount = 6; // the first six base-stats fields
constexpr std::size_t largestChangesShown = 10;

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
constexpr std::array<PairedRow, 5> pairedRows = {{
    {"types", "Types", {"type1", "type2"}, false},
    {"abilities", "Abilities", {"ability1", "ability2"}, true},
    {"items", "Held items", {"item1", "item2"}, true},
    {"growth", "Growth", {"growthRate", "growthRate"}, false},
    {"eggGroups", "Egg groups", {"eggGroup1", "eggGroup2"}, false},
}};

bool isShownElsewhere(std::string_view key) {
  for (std::size_t i = 0; i < statCount; ++i)
    if (baseStatsFields[i].key == key)
      return true;
  for (const PairedRow& row : pairedRows)
    if (row.fields[0] == key || row.fields[1] == key)
      return true;
  return false;
}

std::string pairedText(const GameNames& names, const PairedRow& row, const SpeciesRecord& record) {
  const Field& first = fieldNamed(row.fields[0]);
  const Field& second = fieldNamed(row.fields[1]);
  const std::uint32_t a = baseStatsValue(record, first), b = baseStatsValue(record, second);
  std::string text = valueCell(names, first, a);
  if (b != a && !(row.secondZeroIsNone && b == 0))
    text += " / " + valueCell(names, second, b);
  return text;
}

bool pairedDiffers(const PairedRow& row, const SpeciesRecord& a, const SpeciesRecord& b) {
  return std::any_of(row.fields.begin(), row.fields.end(), [&](std::string_view key) {
    const Field& field = fieldNamed(key);
    return baseStatsValue(a, field) != baseStatsValue(b, field);
  });
}

// "Level 16 -> IVYSAUR"; empty for an unused slot.
std::string evolutionText(const GameNames& names, const SpeciesRecord& record, int slot) {
  const std::uint32_t method = evolutionValue(record, slot, evolutionFields[0]);
  const std::uint32_t parameter = evolutionValue(record, slot, evolutionFields[1]);
  const std::uint32_t target = evolutionValue(record, slot, evolutionFields[2]);
  const std::uint32_t raw = evolutionValue(record, slot, evolutionFields[3]);
  if (method == 0 && parameter == 0 && target == 0 && raw == 0)
    return {};
  std::string text = valueCell(names, evolutionFields[0], method);
  if (evolutionParameterKind(method) != EvolutionParameterKind::None)
    text += " " + valueCell(names, evolutionFields[1], parameter, method);
  text += " \xE2\x86\x92 " + valueCell(names, evolutionFields[2], target);
  if (raw != 0)
    text += " (bytes 6-7: " + std::to_string(raw) + ")";
  return text;
}

bool evolutionDiffers(const SpeciesRecord& a, const SpeciesRecord& b, int slot) {
  return std::any_of(evolutionFields.begin(), evolutionFields.end(), [&](const Field& field) {
    return evolutionValue(a, slot, field) != evolutionValue(b, slot, field);
  });
}

void addStats(ReportSpecies& shown, const SpeciesRecord& record, const SpeciesRecord* clean) {
  for (std::size_t i = 0; i < statCount; ++i) {
    const Field& field = baseStatsFields[i];
    const int to = static_cast<int>(baseStatsValue(record, field));
    const int from = clean ? static_cast<int>(baseStatsValue(*clean, field)) : to;
    shown.stats.push_back({std::string(field.key), std::string(field.caption), from, to});
  }
}

void addRows(ReportSpecies& shown, const GameNames& names, const SpeciesRecord& record,
             const SpeciesRecord* clean) {
  for (const PairedRow& row : pairedRows)
    if (!clean || pairedDiffers(row, *clean, record))
      shown.rows.push_back({row.key, row.caption, pairedText(names, row, clean ? *clean : record),
                            pairedText(names, row, record)});
  if (!clean)
    return;
  // Every other base-stats field only where it changed: the page names each change.
  for (const Field& field : baseStatsFields) {
    if (isShownElsewhere(field.key))
      continue;
    const std::uint32_t from = baseStatsValue(*clean, field), to = baseStatsValue(record, field);
    if (from != to)
      shown.rows.push_back({std::string(field.key), std::string(field.caption),
                            valueCell(names, field, from), valueCell(names, field, to)});
  }
}

void addEvolutions(ReportSpecies& shown, const GameNames& names, const SpeciesRecord& record,
                   const SpeciesRecord* clean) {
  for (int slot = 0; slot < evolutionSlots; ++slot) {
    const std::string to = evolutionText(names, record, slot);
    if (clean ? !evolutionDiffers(*clean, record, slot) : to.empty())
      continue;
    shown.evolutions.push_back({"evolution-" + std::to_string(slot + 1),
                                "Evolution " + std::to_string(slot + 1),
                                clean ? evolutionText(names, *clean, slot) : to, to});
  }
}

// Moves that left one level for another are one change, not a removal and an addition.
void addLearnset(ReportSpecies& shown, const GameNames& names, const SpeciesRecord& record,
                 const SpeciesRecord* clean) {
  if (!clean) {
    for (const std::uint16_t word : record.learnset)
      shown.learnset.push_back({"", valueCell(names, learnsetWordFields[1], learnsetMove(word)),
                                learnsetLevel(word), learnsetLevel(word)});
    return;
  }
  if (!clean->learnsetRead || !record.learnsetRead)
    return;
  const SpeciesChanges changes = diffSpecies(names, *clean, record);
  std::vector<LearnsetMove> added = changes.added;
  std::vector<ReportLearnMove> removed;
  for (const LearnsetMove& move : changes.removed) {
    const auto same = std::find_if(added.begin(), added.end(), [&](const LearnsetMove& other) {
      return other.move == move.move;
    });
    if (same != added.end()) {
      shown.learnset.push_back({"moved", move.move, move.level, same->level});
      added.erase(same);
    } else {
      removed.push_back({"removed", move.move, move.level, move.level});
    }
  }
  for (const LearnsetMove& move : added)
    shown.learnset.push_back({"added", move.move, move.level, move.level});
  shown.learnset.insert(shown.learnset.end(), removed.begin(), removed.end());
}

void addMoveLists(ReportSpecies& shown, const GameNames& names, const SpeciesRecord& record,
                  const SpeciesRecord* clean, const FurtherTables* further,
                  const FurtherTables* cleanFurther) {
  for (const MoveListSource& source : moveListSources()) {
    ReportMoveList list{source.key, source.title, {}, {}, {}};
    const std::vector<std::string> now = source.moves(names, record, further);
    if (!clean) {
      list.all = now;
      if (!list.all.empty())
        shown.moveLists.push_back(std::move(list));
      continue;
    }
    const std::vector<std::string> before = source.moves(names, *clean, cleanFurther);
    for (const std::string& move : now)
      if (std::find(before.begin(), before.end(), move) == before.end())
        list.gained.push_back(move);
    for (const std::string& move : before)
      if (std::find(now.begin(), now.end(), move) == now.end())
        list.lost.push_back(move);
    if (!list.gained.empty() || !list.lost.empty())
      shown.moveLists.push_back(std::move(list));
  }
}

} // namespace

std::vector<MoveListSource> moveListSources() {
  const auto machines = [](const GameNames& names, const SpeciesRecord& record,
                           const FurtherTables*) {
    std::vector<std::string> moves;
    if (!record.tmHm)
      return moves;
    for (int machine = 0; machine < machineCount; ++machine)
      if (tmHmValue(record, tmHmFields()[static_cast<std::size_t>(machine)]) != 0)
        moves.push_back(machineCaption(names, machine));
    return moves;
  };
  const auto tutors = [](const GameNames& names, const SpeciesRecord& record,
                         const FurtherTables* further) {
    std::vector<std::string> moves;
    if (further == nullptr || !further->tutors)
      return moves;
    for (int tutor = 0; tutor < further->tutors->tutorCount(); ++tutor)
      if (further->tutors->teaches(record.id, tutor))
        moves.push_back(valueCell(names, learnsetWordFields[1],
                                  further->tutors->moves[static_cast<std::size_t>(tutor)]));
    return moves;
  };
  const auto eggMoves = [](const GameNames& names, const SpeciesRecord& record,
                           const FurtherTables* further) {
    std::vector<std::string> moves;
    if (further == nullptr || !further->eggMoves)
      return moves;
    for (const std::uint16_t move : further->eggMoves->moves[static_cast<std::size_t>(record.id)])
      moves.push_back(valueCell(names, learnsetWordFields[1], move));
    return moves;
  };
  return {{"tmhm", "TM/HM", machines},
          {"tutors", "Move tutors", tutors},
          {"eggMoves", "Egg moves", eggMoves}};
}

std::optional<ReportSpecies> reportSpecies(const GameNames& names, const SpeciesRecord& record,
                                           const GameNames* cleanNames, const SpeciesRecord* clean,
                                           const FurtherTables* further,
                                           const FurtherTables* cleanFurther) {
  ReportSpecies shown;
  shown.id = record.id;
  const auto index = static_cast<std::size_t>(record.id);
  if (index < names.nationalDex.size())
    shown.nationalDex = names.nationalDex[index];
  shown.name = speciesName(names, record.id);
  if (!record.baseStats || (clean && !clean->baseStats))
    return clean ? std::nullopt : std::optional<ReportSpecies>(shown);
  shown.typesText = pairedText(names, pairedRows[0], record);
  if (clean && cleanNames) {
    const std::string cleanName = speciesName(*cleanNames, record.id);
    if (cleanName != shown.name)
      shown.rows.push_back({"name", "Name", cleanName, shown.name});
  }
  addStats(shown, record, clean);
  addRows(shown, names, record, clean);
  if (record.evolutions && (!clean || clean->evolutions))
    addEvolutions(shown, names, record, clean);
  addLearnset(shown, names, record, clean);
  addMoveLists(shown, names, record, clean, further, cleanFurther);
  if (!clean)
    return shown;
  const bool statsDiffer = std::any_of(shown.stats.begin(), shown.stats.end(),
                                       [](const ReportStat& stat) { return stat.from != stat.to; });
  if (!statsDiffer && shown.rows.empty() && shown.evolutions.empty() && shown.learnset.empty() &&
      shown.moveLists.empty())
    return std::nullopt;
  return shown;
}

std::vector<ReportStatChange> largestStatChanges(const std::vector<ReportSpecies>& species) {
  std::vector<ReportStatChange> changes;
  for (const ReportSpecies& shown : species)
    for (const ReportStat& stat : shown.stats)
      if (stat.from != stat.to)
        changes.push_back({shown.id, shown.name, stat.caption, stat.from, stat.to});
  std::stable_sort(changes.begin(), changes.end(),
                   [](const ReportStatChange& a, const ReportStatChange& b) {
                     return std::abs(a.to - a.from) > std::abs(b.to - b.from);
                   });
  if (changes.size() > largestChangesShown)
    changes.resize(largestChangesShown);
  return changes;
}

std::string pngDataUri(const std::string& png) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string uri = "data:image/png;base64,";
  uri.reserve(uri.size() + (png.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < png.size(); i += 3) {
    const std::size_t left = png.size() - i;
    const auto byte = [&](std::size_t at) {
      return at < left ? static_cast<std::uint32_t>(static_cast<unsigned char>(png[i + at])) : 0u;
    };
    const std::uint32_t group = byte(0) << 16 | byte(1) << 8 | byte(2);
    uri += digits[group >> 18 & 63];
    uri += digits[group >> 12 & 63];
    uri += left > 1 ? digits[group >> 6 & 63] : '=';
    uri += left > 2 ? digits[group & 63] : '=';
  }
  return uri;
}

} // namespace vendrel::cli
