#include "cli/SheetRows.h"

namespace vendrel::cli {

std::optional<std::vector<std::string>> sheetHeader(const CsvTable& table, const std::string& path,
                                                    SpeciesEditor& checks) {
  if (table.rowCount() == 0) {
    checks.addProblem(path + ": is empty, without even a header row");
    return std::nullopt;
  }
  // Spreadsheets may save empty columns after the last one used: they hold nothing.
  const CsvRow headerRow = table.row(0);
  std::size_t columns = headerRow.size();
  while (columns > 0 && withoutFormulaGuard(headerRow[columns - 1]).empty())
    --columns;
  // The widest sheet, tmhm.csv of another layout's 16-byte rows, has 130 columns; far more is
  // no sheet.
  constexpr std::size_t mostColumns = 256;
  if (columns > mostColumns) {
    checks.addProblem(path + ": row 1: has " + std::to_string(columns) +
                      " columns, more than any file of an export");
    return std::nullopt;
  }
  std::vector<std::string> header;
  for (std::size_t column = 0; column < columns; ++column)
    header.emplace_back(withoutFormulaGuard(headerRow[column]));
  return header;
}

std::size_t keyColumnOf(const Sheet& sheet, const std::map<std::string, std::size_t>& seen) {
  std::size_t keyColumn = 0;
  for (const SheetColumn& column : sheet.columns)
    if (column.role == ColumnRole::Slot || column.role == ColumnRole::Position)
      keyColumn = seen.at(std::string(column.caption));
  return keyColumn;
}

} // namespace vendrel::cli
