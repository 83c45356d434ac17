#pragma once

#include "cli/ImportPlan.h"
#include "cli/RomData.h"

#include <filesystem>
#include <vector>

namespace vendrel::cli {

// True for a tutors.csv file given to an import.
bool isTutorsSheet(const std::filesystem::path& file);

// Plans tutors.csv sheets into a ROM of another layout than the clean one: each row's flags
// written into the species' tutor row in the layout's width, its other bits kept; the plan's
// bytes join `plan`, and a byte that the documents change too is a problem, as is every
// problem of a sheet. namesFromRom: the sheets name species and moves as the ROM does.
void addLayoutTutors(OpenedRom& opened, const std::vector<std::filesystem::path>& sheets,
                     bool namesFromRom, ImportPlan& plan);

} // namespace vendrel::cli
