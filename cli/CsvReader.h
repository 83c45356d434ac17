#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::cli {

// A CSV file as rows of cells, the header first. Blank lines are skipped; cells keep their
// spaces.
struct CsvTable {
  std::vector<std::vector<std::string>> rows;
};

// Parses RFC 4180 text (comma, double quotes, CR LF or LF line ends, a UTF-8 byte-order mark
// in front) with libcsv. Throws CliError naming the file and the row when a quote is left
// open or stands inside an unquoted cell.
CsvTable parseCsv(const std::filesystem::path& file, std::string_view text);

// Reads the whole file and parses it; throws CliError when it cannot be read.
CsvTable readCsvFile(const std::filesystem::path& file);

// Takes away the apostrophe the export puts in front of a cell that would start a formula.
std::string_view withoutFormulaGuard(std::string_view cell);

} // namespace vendrel::cli
