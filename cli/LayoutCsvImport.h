#pragma once

#include "cli/CsvReader.h"
#include "cli/ImportEdits.h"
#include "cli/LayoutImport.h"
#include "cli/SheetSchema.h"

#include <filesystem>
#include <string_view>

namespace vendrel::cli {

// Whether a header cell of a clean sheet is a column that only the sheets of other layouts
// have: an evolution's "Bytes 6-7", the "Hidden ability", a TM/HM column "TM001".
bool isOtherLayoutColumn(const Sheet& sheet, std::string_view caption);

// Reads the CSV sheets that the export writes for a ROM of another layout than the clean one
// into its edits: the base stats with the hidden ability, as many evolution slots as the layout
// has with their fourth halfword, learnsets as level/move rows in the layout's ranges, and one
// TM/HM column per entry of the TM move list ("TM001 <move>", known by its key). Each cell is
// checked as the clean sheets' are (ranges, names, rows given twice), through `checks`, which
// keeps every problem; a sheet of the clean layout is refused as one of another layout.
class LayoutSheetReader {
public:
  // checks: made with the layout's names and its species count.
  LayoutSheetReader(LayoutEdits& edits, SpeciesEditor& checks, const GameNames& names)
      : edits_(edits), checks_(checks), names_(names) {}

  void read(const std::filesystem::path& file, const CsvTable& table);
  std::size_t rows() const { return rows_; }

private:
  LayoutEdits& edits_;
  SpeciesEditor& checks_;
  const GameNames& names_;
  std::size_t rows_ = 0;
};

} // namespace vendrel::cli
