#pragma once

// The header and the rows of an export's CSV sheet, read alike by the clean layout's import
// and the other layouts'.

#include "cli/CsvReader.h"
#include "cli/ImportEdits.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vendrel::cli {

// The header's cells without their formula guard, less the empty columns spreadsheets may save
// after the last one used; nullopt, the problem told to checks, for an empty file or one of far
// more columns than any sheet has.
std::optional<std::vector<std::string>> sheetHeader(const CsvTable& table, const std::string& path,
                                                    SpeciesEditor& checks);

// The Slot or Position column of a sheet that has one, by the header's columns (seen), else 0.
std::size_t keyColumnOf(const Sheet& sheet, const std::map<std::string, std::size_t>& seen);

// The order in which a row's columns are read, each Use with the field it holds (or nullptr):
// the method first, as the parameter is read by the method the row gives.
template <class Use> std::vector<std::size_t> methodFirstOrder(const std::vector<Use>& uses) {
  std::vector<std::size_t> order(uses.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) {
    return uses[i].field != nullptr && uses[i].field->coding == Coding::EvolutionMethod;
  });
  return order;
}

// Calls read(r, row) for every row after the header that has as many cells as the header (empty
// cells past it left out); a row of empty cells is passed over, one of another count told to
// checks. rows counts every row not passed over.
template <class Read>
void forEachSheetRow(const CsvTable& table, std::size_t headerSize, const std::string& path,
                     SpeciesEditor& checks, std::size_t& rows, Read&& read) {
  for (std::size_t r = 1; r < table.rowCount(); ++r) {
    const CsvRow row = table.row(r);
    // A row of empty cells, as spreadsheets save after the last row used, gives nothing.
    std::size_t cells = row.size();
    while (cells > headerSize && row[cells - 1].empty())
      --cells;
    bool blank = true;
    for (std::size_t cell = 0; cell < row.size() && blank; ++cell)
      blank = row[cell].empty();
    if (blank)
      continue;
    ++rows;
    if (cells != headerSize) {
      checks.addProblem(Where(path, r + 1).text() + ": has " + std::to_string(cells) +
                        " cells, the header " + std::to_string(headerSize));
      continue;
    }
    read(r, row);
  }
}

} // namespace vendrel::cli
