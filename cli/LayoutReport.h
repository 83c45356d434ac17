#pragma once

#include "cli/ReportPage.h"
#include "gamedata/GameNames.h"
#include "gamedata/LayoutRecords.h"
#include "gamedata/MoveTutors.h"

#include <optional>
#include <string>
#include <vector>

namespace vendrel::cli {

// What the page needs of a layout other than the clean one, made once for every species: its
// base-stats fields (the hidden ability among them), the TM/HM flags with their captions
// ("TM001 FOCUS PUNCH").
struct LayoutReportFields {
  RomLayout layout;
  std::vector<Field> baseStats, tmHm;
  std::vector<std::string> tmHmCaptions;
};
LayoutReportFields layoutReportFields(const RomLayout& layout, const GameNames& names);

// The card of a species of the layout, as reportSpecies makes it of a clean record: with
// `clean` (the same layout), only what differs; nothing when nothing shown differs. tutors,
// cleanTutors: each ROM's tutor rows in the layout's width, when read.
std::optional<ReportSpecies>
layoutReportSpecies(const LayoutReportFields& fields, const GameNames& names,
                    const LayoutSpecies& record, const GameNames* cleanNames,
                    const LayoutSpecies* clean, const TutorTables* tutors = nullptr,
                    const TutorTables* cleanTutors = nullptr);

} // namespace vendrel::cli
