/*
 * Works out what the report says about a species: stats, evolutions, learnset and move lists, in
 * full or set against the clean image's record. reportSpecies starts from a head to which each
 * step adds its part, and in a comparison returns the species only if something in it changed.
 * largestStatChanges then ranks the stats of the species that were kept, and pngDataUri gives
 * pictures the Base64 form in which the page carries them.
 */
#include "cli/ReportPage.h"

#include "cli/ExportDocument.h"
#include "cli/FurtherSheets.h"
#include "cli/ReportParts.h"
#include "cli/SheetSchema.h"
#include "cli/ValueText.h"

#include <algorithm>
#include <cstdlib>

namespace vendrel::cli {

namespace {

// Counts stats, not species: one species with six large changes can take six of the ten places.
constexpr std::size_t largestChangesShown = 10;

std::vector<LearnsetMove> learnsetMoves(const GameNames& names, const SpeciesRecord& record) {
  std::vector<LearnsetMove> moves;
  moves.reserve(record.learnset.size());
  // A word packs a level and a move. The move goes through its field's description,
  // learnsetWordFields[1], to become the text shown.
  for (const std::uint16_t word : record.learnset)
    moves.push_back(
        {learnsetLevel(word), valueCell(names, learnsetWordFields[1], learnsetMove(word))});
  return moves;
}

void addLearnset(ReportSpecies& shown, const GameNames& names, const SpeciesRecord& record,
                 const SpeciesRecord* clean) {
  if (!clean) {
    addReportLearnset(shown, learnsetMoves(names, record), nullptr);
    return;
  }
  // If either learnset did not read, the comparison leaves learnsets out, as an unread one would
  // look like moves added or removed.
  if (!clean->learnsetRead || !record.learnsetRead)
    return;
  // The clean moves are put into words with the same names as the current ones, so a move that was
  // merely renamed does not count as a change.
  const std::vector<LearnsetMove> before = learnsetMoves(names, *clean);
  addReportLearnset(shown, learnsetMoves(names, record), &before);
}

void addMoveLists(ReportSpecies& shown, const GameNames& names, const SpeciesRecord& record,
                  const SpeciesRecord* clean, const FurtherTables* further,
                  const FurtherTables* cleanFurther) {
  for (const MoveListSource& source : moveListSources()) {
    const std::vector<std::string> now = source.moves(names, record, further);
    if (!clean) {
      addReportMoveList(shown, source.key, source.title, now, nullptr);
      continue;
    }
    const std::vector<std::string> before = source.moves(names, *clean, cleanFurther);
    addReportMoveList(shown, source.key, source.title, now, &before);
  }
}

} // namespace

// The move lists in the order in which a species shows them. A source whose data is missing
// returns an empty list, so its callers need no check of their own.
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
    if (further == nullptr || !further->tutors)
      return std::vector<std::string>();
    return taughtByTutors(names, *further->tutors, record.id);
  };
  const auto eggMoves = [](const GameNames& names, const SpeciesRecord& record,
                           const FurtherTables* further) {
    std::vector<std::string> moves;
    if (further == nullptr || !further->eggMoves)
      return moves;
    // The species id is the index, without a range check, so the table must have an entry for
    // every id that is reported.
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
  ReportSpecies shown = reportSpeciesHead(names, record.id);
  // Without base stats on every side a comparison drops the species, which readReportPage then
  // counts in a note, while a plain listing still shows its head.
  if (!record.baseStats || (clean && !clean->baseStats))
    return clean ? std::nullopt : std::optional<ReportSpecies>(shown);
  const RecordBytes stats(*record.baseStats);
  const std::optional<RecordBytes> cleanStats =
      clean ? std::optional<RecordBytes>(*clean->baseStats) : std::nullopt;
  addReportBaseStats(shown, names, cleanNames, stats, cleanStats, baseStatsFields);
  // Evolutions missing on one side are left out, and the species is still compared by its other
  // parts.
  if (record.evolutions && (!clean || clean->evolutions))
    addReportEvolutions(shown, names, *record.evolutions, evolutionSlots,
                        clean ? std::optional<RecordBytes>(*clean->evolutions) : std::nullopt);
  addLearnset(shown, names, record, clean);
  addMoveLists(shown, names, record, clean, further, cleanFurther);
  // Has to come last, as it judges by what the steps above have added.
  if (!clean || reportShowsChanges(shown))
    return shown;
  return std::nullopt;
}

std::vector<ReportStatChange> largestStatChanges(const std::vector<ReportSpecies>& species) {
  std::vector<ReportStatChange> changes;
  for (const ReportSpecies& shown : species)
    for (const ReportStat& stat : shown.stats)
      if (stat.from != stat.to)
        changes.push_back({shown.id, shown.name, stat.caption, stat.from, stat.to});
  // Sorted by size whatever the direction; the stable sort keeps equal sizes in species and stat
  // order, so +20, -30, -20 becomes -30, +20, -20.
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
  // Every three bytes, or a last group of fewer, become four characters: 4 bytes need (4 + 2) / 3
  // * 4 = 8.
  uri.reserve(uri.size() + (png.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < png.size(); i += 3) {
    const std::size_t left = png.size() - i;
    const auto byte = [&](std::size_t at) {
      // Bytes past the end count as 0. The step through unsigned char matters where char is
      // signed: 0x89, the first byte of a PNG, would otherwise spread its sign over the whole
      // group.
      return at < left ? static_cast<std::uint32_t>(static_cast<unsigned char>(png[i + at])) : 0u;
    };
    const std::uint32_t group = byte(0) << 16 | byte(1) << 8 | byte(2);
    uri += digits[group >> 18 & 63];
    uri += digits[group >> 12 & 63];
    // Padding takes the place of characters that hold no input bits: the single byte 0x4D gives
    // "TQ==".
    uri += left > 1 ? digits[group >> 6 & 63] : '=';
    uri += left > 2 ? digits[group & 63] : '=';
  }
  return uri;
}

} // namespace vendrel::cli
