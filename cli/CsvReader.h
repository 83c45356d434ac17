#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::cli {

// A CSV file as rows of cells, the header first. Blank lines are skipped; cells keep their
// spaces. The cells lie end to end in one text, so a large file costs little beyond its bytes.
class CsvTable {
public:
  std::size_t rowCount() const { return rowEnds_.size(); }
  std::vector<std::string_view> row(std::size_t index) const;

  void addCell(std::string_view cell);
  void endRow() { rowEnds_.push_back(static_cast<std::uint32_t>(cellEnds_.size())); }

private:
  std::string cells_;
  std::vector<std::uint32_t> cellEnds_; // the end of each cell in cells_
  std::vector<std::uint32_t> rowEnds_;  // the end of each row in cellEnds_
};

// Parses RFC 4180 text (comma, double quotes, CR LF or LF line ends, a UTF-8 byte-order mark
// in front) with libcsv. Throws CliError naming the file and the row when a quote is left
// open or stands inside an unquoted cell, and naming what the file is when it is UTF-16, not
// UTF-8, or separated by semicolons, as spreadsheets save "CSV" in some places.
CsvTable parseCsv(const std::filesystem::path& file, std::string_view text);

// Reads the whole file and parses it; throws CliError when it cannot be read.
CsvTable readCsvFile(const std::filesystem::path& file);

// Takes away the apostrophe the export puts in front of a cell that would start a formula.
std::string_view withoutFormulaGuard(std::string_view cell);

} // namespace vendrel::cli
