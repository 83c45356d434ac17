#pragma once

#include "cli/ReportPage.h"
#include "cli/SpeciesDiff.h"
#include "gamedata/RecordLayout.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vendrel::cli {

// The parts of a species' card made from its bytes, for the clean layout's records and the
// other layouts' alike. Each takes the record as it is now and, when comparing, as it was: then
// only what differs is added.
using RecordBytes = std::span<const std::uint8_t>;

// A card's start: the species' number, national dex number and name.
ReportSpecies reportSpeciesHead(const GameNames& names, int id);

// What the base stats show: the types, the name where the clean image's differs (cleanNames,
// when comparing), the six stats and the rows of `fields` as addReportRows adds them.
void addReportBaseStats(ReportSpecies& shown, const GameNames& names, const GameNames* cleanNames,
                        RecordBytes stats, std::optional<RecordBytes> was,
                        std::span<const Field> fields, const Field* alwaysShown = nullptr);

// The types as one text ("GRASS / POISON"), as the filter matches them.
std::string reportTypesText(const GameNames& names, RecordBytes stats);

// The six stats; without a record to compare with, each from equals its to.
void addReportStats(ReportSpecies& shown, RecordBytes stats, std::optional<RecordBytes> was);

// The joined rows (types, abilities, items, growth, egg groups); when comparing, those that
// differ and every other field of `fields` that differs. `alwaysShown`: a field beside the joined
// rows that is shown without a record to compare with too (the hidden ability).
void addReportRows(ReportSpecies& shown, const GameNames& names, std::span<const Field> fields,
                   RecordBytes stats, std::optional<RecordBytes> was,
                   const Field* alwaysShown = nullptr);

// One row per used evolution slot of the block (slots of 8 bytes); when comparing, per slot
// that differs.
void addReportEvolutions(ReportSpecies& shown, const GameNames& names, RecordBytes block, int slots,
                         std::optional<RecordBytes> was);

// The whole learnset, or when comparing the moves added, removed and moved to another level.
void addReportLearnset(ReportSpecies& shown, const std::vector<LearnsetMove>& now,
                       const std::vector<LearnsetMove>* was);

// A list of taught moves; when comparing, the moves gained and lost (nothing when none).
void addReportMoveList(ReportSpecies& shown, const std::string& key, const std::string& title,
                       const std::vector<std::string>& now, const std::vector<std::string>* was);

// True when anything of the card differs from the record compared with.
bool reportShowsChanges(const ReportSpecies& shown);

} // namespace vendrel::cli
