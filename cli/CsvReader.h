#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::cli {

class CsvTable;

// One row of a CsvTable, its cells read in place.
class CsvRow {
public:
  CsvRow(const CsvTable& table, std::uint32_t first, std::uint32_t end)
      : table_(&table), first_(first), end_(end) {}
  std::size_t size() const { return end_ - first_; }
  std::string_view operator[](std::size_t cell) const;

private:
  const CsvTable* table_;
  std::uint32_t first_, end_; // the row's cells in the table
};

// A CSV file as rows of cells, the header first. Blank lines are skipped; cells keep their
// spaces. The cells lie end to end in one text, so a large file costs little beyond its bytes.
class CsvTable {
public:
  std::size_t rowCount() const { return rowEnds_.size(); }
  CsvRow row(std::size_t index) const {
    return {*this, index == 0 ? 0 : rowEnds_[index - 1], rowEnds_[index]};
  }
  std::string_view cell(std::uint32_t index) const {
    const std::uint32_t start = index == 0 ? 0 : cellEnds_[index - 1];
    return std::string_view(cells_).substr(start, cellEnds_[index] - start);
  }

  // Room for the cells of text, so that they are not moved while the table grows.
  void reserve(std::string_view text);
  void addCell(std::string_view cell);
  void endRow() { rowEnds_.push_back(static_cast<std::uint32_t>(cellEnds_.size())); }

private:
  std::string cells_; // the cells' bytes, in their first used_ bytes
  std::size_t used_ = 0;
  std::vector<std::uint32_t> cellEnds_; // the end of each cell in cells_
  std::vector<std::uint32_t> rowEnds_;  // the end of each row in cellEnds_
};

inline std::string_view CsvRow::operator[](std::size_t cell) const {
  return table_->cell(first_ + static_cast<std::uint32_t>(cell));
}

// Parses RFC 4180 text (comma, double quotes, CR LF or LF line ends, a UTF-8 byte-order mark
// in front) with libcsv. Throws CliError naming the file and the row when a quote is left
// open or stands inside an unquoted cell, and naming what the file is when it is UTF-16, not
// UTF-8, or separated by semicolons, as spreadsheets save "CSV" in some places.
CsvTable parseCsv(const std::filesystem::path& file, std::string_view text);

// Reads the whole file and parses it; throws CliError when it cannot be read.
CsvTable readCsvFile(const std::filesystem::path& file);

// Takes away the apostrophe the export puts in front of a cell that would start a formula.
inline std::string_view withoutFormulaGuard(std::string_view cell) {
  if (cell.size() >= 2 && cell[0] == '\'' &&
      std::string_view("=+-@\t\r").find(cell[1]) != std::string_view::npos)
    cell.remove_prefix(1);
  return cell;
}

} // namespace vendrel::cli
