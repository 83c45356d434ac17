/*
 * Builds the report card of one species from a ROM's layout records, either alone or against the
 * same species of a clean ROM. layoutReportFields prepares the fields and flag captions first, and
 * its result is passed to layoutReportSpecies, so the captions need not be rebuilt for another
 * species. A card starts as a head and gathers base stats, evolutions, learnset, machines and
 * tutors in turn. In a comparison, a section whose data is missing on either side is left out, and
 * a card without changes is dropped.
 */
#include "cli/LayoutReport.h"

#include "cli/FurtherSheets.h"
#include "cli/ReportParts.h"
#include "cli/ValueText.h"

namespace vendrel::cli {

namespace {

// Machine captions borrow this learnset field too, so a move reads the same there as in a
// learnset.
const Field& moveField() {
  return learnsetWordFields[1];
}

std::vector<LearnsetMove> learnsetMoves(const GameNames& names, const LayoutSpecies& species) {
  std::vector<LearnsetMove> moves;
  moves.reserve(species.learnset.size());
  for (const LearnsetEntry& entry : species.learnset)
    moves.push_back({entry.level, valueCell(names, moveField(), entry.move)});
  return moves;
}

// The captions of the flags a row sets.
std::vector<std::string> flagsSet(const std::vector<Field>& fields,
                                  const std::vector<std::string>& captions,
                                  const std::optional<std::vector<std::uint8_t>>& row) {
  // Relies on captions running parallel to fields. A missing row gives the same empty list as a
  // row with no flag set, so a caller that must tell them apart tests the row first.
  std::vector<std::string> set;
  if (!row)
    return set;
  for (std::size_t flag = 0; flag < fields.size(); ++flag)
    if (decodeField(fields[flag], *row) != 0)
      set.push_back(captions[flag]);
  return set;
}

void addMachines(ReportSpecies& shown, const LayoutReportFields& fields,
                 const LayoutSpecies& record, const LayoutSpecies* clean) {
  const std::vector<std::string> now = flagsSet(fields.tmHm, fields.tmHmCaptions, record.tmHm);
  if (clean == nullptr) {
    addReportMoveList(shown, "tmhm", "TM/HM", now, nullptr);
    return;
  }
  // A missing row would look like an empty one and show the machines of the other side as all
  // gained or all lost, so nothing is compared.
  if (!clean->tmHm || !record.tmHm)
    return;
  const std::vector<std::string> before = flagsSet(fields.tmHm, fields.tmHmCaptions, clean->tmHm);
  addReportMoveList(shown, "tmhm", "TM/HM", now, &before);
}

void addTutors(ReportSpecies& shown, const GameNames& names, int id, const TutorTables* tutors,
               const TutorTables* cleanTutors, bool comparing) {
  // Ids count from 0: a table of 412 rows covers ids 0 to 411, and id 412 has no row to read.
  if (tutors == nullptr || id >= tutors->speciesCount)
    return;
  const std::vector<std::string> now = taughtByTutors(names, *tutors, id);
  if (!comparing) {
    addReportMoveList(shown, "tutors", "Move tutors", now, nullptr);
    return;
  }
  if (cleanTutors == nullptr || id >= cleanTutors->speciesCount)
    return;
  const std::vector<std::string> before = taughtByTutors(names, *cleanTutors, id);
  addReportMoveList(shown, "tutors", "Move tutors", now, &before);
}

} // namespace

LayoutReportFields layoutReportFields(const RomLayout& layout, const GameNames& names) {
  // The captions start empty and are filled below in the order of tmHm, which keeps the two lists
  // parallel for flagsSet.
  LayoutReportFields fields{layout, baseStatsFieldsOf(layout), tmHmFieldsOf(layout), {}};
  for (std::size_t machine = 0; machine < fields.tmHm.size(); ++machine) {
    std::string caption(fields.tmHm[machine].key);
    // With 50 machine moves and 58 flags, flags 0 to 49 get their move's name and 50 to 57 keep
    // the bare key.
    if (machine < layout.tmMoves.size())
      caption.append(" ").append(valueCell(names, moveField(), layout.tmMoves[machine]));
    fields.tmHmCaptions.push_back(std::move(caption));
  }
  return fields;
}

std::optional<ReportSpecies>
layoutReportSpecies(const LayoutReportFields& fields, const GameNames& names,
                    const LayoutSpecies& record, const GameNames* cleanNames,
                    const LayoutSpecies* clean, const TutorTables* tutors,
                    const TutorTables* cleanTutors) {
  ReportSpecies shown = reportSpeciesHead(names, record.id);
  // Without base stats a card on its own is just the head, while a comparison gives nothing. Past
  // this point both base-stats records may be dereferenced.
  if (!record.baseStats || (clean && !clean->baseStats))
    return clean ? std::nullopt : std::optional<ReportSpecies>(shown);
  const RecordBytes stats(*record.baseStats);
  const std::optional<RecordBytes> cleanStats =
      clean ? std::optional<RecordBytes>(*clean->baseStats) : std::nullopt;
  // Points into fields.baseStats, so it is good only as long as fields is; it stays null in a
  // layout without an ability3 field.
  const Field* hidden = nullptr;
  for (const Field& field : fields.baseStats)
    if (field.key == "ability3")
      hidden = &field;
  addReportBaseStats(shown, names, cleanNames, stats, cleanStats, fields.baseStats, hidden);
  if (record.evolutions && (!clean || clean->evolutions))
    addReportEvolutions(shown, names, *record.evolutions, fields.layout.evolutionsPerSpecies,
                        clean ? std::optional<RecordBytes>(*clean->evolutions) : std::nullopt);
  if (!clean)
    addReportLearnset(shown, learnsetMoves(names, record), nullptr);
  else if (clean->learnsetRead && record.learnsetRead) {
    const std::vector<LearnsetMove> before = learnsetMoves(names, *clean);
    addReportLearnset(shown, learnsetMoves(names, record), &before);
  }
  addMachines(shown, fields, record, clean);
  addTutors(shown, names, record.id, tutors, cleanTutors, clean != nullptr);
  // Asked last, because it judges the card with all its sections added.
  if (!clean || reportShowsChanges(shown))
    return shown;
  return std::nullopt;
}

} // namespace vendrel::cli
