#pragma once

#include "cli/ExportDocument.h"
#include "cli/RomData.h"
#include "gamedata/GameNames.h"

#include <ostream>

namespace vendrel::cli {

// The CSV sheets of a ROM of another layout than the clean one, one per sheet in the order of
// the sheets: every field of the base stats (the hidden ability among them), as many evolution
// slots as the layout has with every halfword of each, the learnsets as level/move rows in
// whatever format the ROM keeps them, and one TM/HM column per entry of the TM move list
// ("TM001 <move>"); then tutors.csv with the tutor rows in the layout's width (a tutor table
// that cannot be read is named on err and left out). From species 1 (0 with `all`). Throws
// CliError naming the file when the layout cannot be read.
CsvFiles layoutExportCsv(OpenedRom& opened, const GameNames& names, bool all, std::ostream& err);

} // namespace vendrel::cli
