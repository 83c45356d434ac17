// The export's CSV files read into the editor, each known by its name or its header, every
// cell by its row and column.

#include "cli/ImportEdits.h"

#include "cli/LayoutCsvImport.h"
#include "cli/SheetRows.h"
#include "cli/SheetSchema.h"
#include "cli/ShownText.h"
#include "cli/ValueText.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <map>
#include <set>

namespace vendrel::cli {

namespace {

// Whether the bytes that hold a field are alike in two records.
bool sameFieldBytes(const Field& field, std::span<const std::uint8_t> a,
                    std::span<const std::uint8_t> b) {
  // The offset counts from the start of the span, so callers pass spans that begin where the
  // field's record or slot begins and reach at least offset + size bytes. Whole bytes are
  // compared, not decoded values.
  const auto first = static_cast<std::size_t>(field.offset);
  return std::equal(a.begin() + static_cast<std::ptrdiff_t>(first),
                    a.begin() +
                        static_cast<std::ptrdiff_t>(first + static_cast<std::size_t>(field.size)),
                    b.begin() + static_cast<std::ptrdiff_t>(first));
}

} // namespace

// The file name decides first: a file with an export's name is taken as that sheet whatever its
// header holds, and readCsv then reports the columns that do not fit. A null result means neither
// the name nor the header matched.
const Sheet* SpeciesEditor::csvSheet(const std::filesystem::path& file,
                                     const std::vector<std::string>& header) const {
  if (const Sheet* const named = sheetOfFile(file.filename().string()))
    return named;
  // A renamed file is known by its header: a column only its sheet has, else a field's.
  const auto has = [&](std::string_view cell) {
    return std::find(header.begin(), header.end(), cell) != header.end();
  };
  // This pass covers every sheet before fields are looked at, so a column that marks one sheet
  // outweighs a field caption that another sheet may also accept.
  for (const Sheet& sheet : sheets())
    if (!sheet.ownColumn.empty() && has(sheet.ownColumn))
      return &sheet;
  // Sheets with an ownColumn are left out, as the pass above would have returned them. Those with
  // a keyedCaption are tried before those without, so the order of sheets() decides only within
  // each of the two groups.
  for (const bool byPrefix : {true, false})
    for (const Sheet& sheet : sheets())
      if (sheet.ownColumn.empty() && (sheet.keyedCaption != nullptr) == byPrefix &&
          std::any_of(header.begin(), header.end(), [&](const std::string& cell) {
            return sheet.fieldOfColumn(cell) != nullptr;
          }))
        return &sheet;
  return nullptr;
}

// Problems are collected, not thrown. A bad header stops the file before any row is read, while a
// bad row or cell lets the rest be checked, so one run can report many problems. runImport plans
// nothing once the editor has a problem.
void SpeciesEditor::readCsv(const std::filesystem::path& file, const CsvTable& table) {
  const std::string path = file.string();
  const std::optional<std::vector<std::string>> headerCells = sheetHeader(table, path, *this);
  if (!headerCells)
    return;
  const std::vector<std::string>& header = *headerCells;
  const Sheet* const sheet = csvSheet(file, header);
  if (sheet == nullptr) {
    addProblem(path + ": row 1: the header is none of the " + sheetCount() +
               " CSV files of an export (" + sheetFileList(", ") + ")");
    return;
  }
  const int kind = sheetIndex(*sheet);

  // What each column holds: one of the sheet's leading columns, or a field.
  struct Use {
    ColumnRole column;
    const Field* field = nullptr;
    const SheetColumn* entry = nullptr; // EntryField: its column
    std::size_t entryIndex = 0;         // among the sheet's entry columns
  };
  const std::vector<const SheetColumn*> entryColumns = sheet->entryColumns();
  std::vector<Use> uses;
  std::map<std::string, std::size_t> seen;
  bool headerGood = true;
  for (std::size_t index = 0; index < header.size(); ++index) {
    const std::string& cell = header[index];
    const std::string where = path + ": row 1, column " + inQuotes(cell);
    std::optional<Use> use;
    // For a column that is not an entry column, find returns the end, so entryIndex equals the
    // number of entry columns. Only the EntryField case may use it as an index.
    for (const SheetColumn& column : sheet->columns)
      if (column.caption == cell)
        use = Use{
            column.role, nullptr, &column,
            static_cast<std::size_t>(std::find(entryColumns.begin(), entryColumns.end(), &column) -
                                     entryColumns.begin())};
    if (!use)
      if (const Field* const field = sheet->fieldOfColumn(cell))
        use = Use{ColumnRole::Field, field};
    if (!use) {
      addProblem(where + (isOtherLayoutColumn(*sheet, cell)
                              ? ": is a column of another layout's sheet; this ROM has the clean "
                                "layout, and the sheet's layout differs: export this ROM for "
                                "sheets of its layout"
                              : ": is no column of " + file.filename().string()));
      headerGood = false;
      // The loop goes on so that further bad columns are reported too. From here uses has fewer
      // items than the header, so uses[column] is only meaningful after the headerGood check
      // below.
      continue;
    }
    // A field is known by its key and not by its caption, so two captions that lead to the same
    // field count as a column given twice. Other columns go by caption, which is how "ID" and
    // "Name" are looked up later.
    const std::string key = use->field != nullptr ? std::string(use->field->key) : cell;
    if (seen.count(key) != 0) {
      addProblem(where + ": the column is there twice");
      headerGood = false;
    }
    seen[key] = index;
    uses.push_back(*use);
  }
  const auto need = [&](std::string_view column) {
    if (seen.count(std::string(column)) == 0) {
      addProblem(path + ": row 1: the " + inQuotes(column) + " column is missing");
      headerGood = false;
    }
  };
  // Only the columns that identify a row are required. A sheet may leave out the others, and what
  // they stand for is then not edited.
  for (const SheetColumn& column : sheet->columns)
    if (column.role == ColumnRole::Id || column.role == ColumnRole::Name ||
        column.role == ColumnRole::Slot || column.role == ColumnRole::Position)
      need(column.caption);
  if (!headerGood)
    return;

  const std::size_t idColumn = seen.at("ID"), nameColumn = seen.at("Name");
  const std::size_t keyColumn = keyColumnOf(*sheet, seen);
  const std::vector<std::size_t> order = methodFirstOrder(uses);
  claims_.reserve(claims_.size() + table.rowCount());    // a key for each row, at most
  std::vector<std::pair<int, LearnsetRow>> learnsetRows; // by species, in the file's order
  if (sheet->rows == SheetRows::PerListEntry)
    learnsetRows.reserve(table.rowCount());
  std::set<int> badLearnsets; // a move of theirs failed its check: left as they are
  // A return inside this callback skips one row, not the file. Messages count rows from 1, so r =
  // 1 is reported as row 2.
  forEachSheetRow(table, header.size(), path, *this, rows_, [&](std::size_t r, const CsvRow& row) {
    const auto cellAt = [&](std::size_t column) { return withoutFormulaGuard(row[column]); };
    const auto where = [&](std::size_t index) { return Where(path, r + 1, &header[index]); };
    SpeciesRecord* const species =
        speciesOfRow(cellAt(idColumn), cellAt(nameColumn), where(idColumn), where(nameColumn));
    if (species == nullptr)
      return;
    // Two records are in play: read is the species as it came from the ROM and stays unchanged,
    // while species takes the edits.
    const SpeciesRecord& read = original_[static_cast<std::size_t>(species->id)];

    // keyPart stays 0 on a sheet with neither slots nor positions, so a second row for the same
    // species makes the same key there.
    std::uint32_t keyPart = 0;
    int slot = 0;
    std::uint32_t position = 0;
    if (sheet->rows == SheetRows::PerSlot) {
      const std::optional<std::uint32_t> given =
          number(cellAt(keyColumn), nullptr, nullptr, 1, static_cast<std::uint32_t>(sheet->slots()),
                 noValue, "slot", where(keyColumn));
      if (!given)
        return;
      // The file counts slots from 1 and the record from 0: a cell of 3 gives slot 2, whose bytes
      // start at 2 * slotSize, while keyPart stays 3.
      slot = static_cast<int>(*given) - 1;
      keyPart = *given;
    }
    if (sheet->rows == SheetRows::PerListEntry) {
      const std::optional<std::uint32_t> given =
          number(cellAt(keyColumn), nullptr, nullptr, 1, longestLearnset, noValue, "position",
                 where(keyColumn));
      if (!given)
        return;
      position = *given;
      keyPart = position;
    }
    // The key joins sheet kind, species and slot or position. claims_ belongs to the editor and
    // not to this call, so it also holds the rows of files read earlier.
    if (!claim(kind, species->id, keyPart, path, r + 1))
      return;

    // The row's record as read and as edited, its slot's bytes; found once for all its cells.
    const std::optional<std::span<const std::uint8_t>> readRecord =
        sheet->fields.empty() ? std::nullopt : sheet->record(read);
    std::span<const std::uint8_t> readSlot;
    std::span<std::uint8_t> editedSlot;
    if (readRecord) {
      const auto slotOf = [&](auto bytes) {
        return sheet->slotSize == 0 ? bytes
                                    : bytes.subspan(static_cast<std::size_t>(slot) *
                                                        static_cast<std::size_t>(sheet->slotSize),
                                                    static_cast<std::size_t>(sheet->slotSize));
      };
      readSlot = slotOf(*readRecord);
      editedSlot = slotOf(sheet->record(*species));
    }

    // The row holds a pointer to path, a local of this method, so learnset rows must be used up
    // before readCsv returns.
    LearnsetRow learnsetRow{position, {std::nullopt, std::nullopt}, &path, r + 1, false};
    // On sheets without positions this wraps round to a huge number, which is why known tests the
    // sheet's kind first. With 10 moves in the ROM, position 10 gives index 9 and is known;
    // position 11 gives index 10, a new entry with no current value.
    const std::size_t index = position - 1;
    const bool known = sheet->rows == SheetRows::PerListEntry && index < read.learnset.size();
    for (const std::size_t column : order) {
      const Use& use = uses[column];
      const std::string_view text = withoutFormulaGuard(row[column]);
      if (text.empty())
        continue; // an empty cell keeps what the ROM holds
      switch (use.column) {
      case ColumnRole::NationalDex: {
        // The comparison is of text, so "025" does not match 25 and is reported as a change.
        const std::size_t id = static_cast<std::size_t>(species->id);
        const std::string dex = id < names_.nationalDex.size() && names_.nationalDex[id]
                                    ? std::to_string(*names_.nationalDex[id])
                                    : std::string();
        if (text != dex)
          addProblem(where(column).text() + ": the national dex number comes from the game's own "
                                            "table and is not changed by an import");
        break;
      }
      case ColumnRole::EntryField: {
        const Field& field = *use.entry->field;
        // Nothing is written to the species yet, since a learnset is applied as a whole list. An
        // empty cell also leaves its value unset, so badLearnsets is what tells a failed check
        // from a cell left blank.
        std::optional<std::uint32_t>& given = learnsetRow.values[use.entryIndex];
        given = value(text, field, known ? entryValue(field, read.learnset[index]) : noValue, 0,
                      where(column), use.entry->valueWord);
        if (!given)
          badLearnsets.insert(species->id);
        break;
      }
      case ColumnRole::Field: {
        const Field& field = *use.field;
        // Without a record both slot spans are empty, so the decoding below must not be reached.
        if (!readRecord) {
          recordRead(read, false, sheet->recordName, where(column));
          break;
        }
        // The method comes from the edited slot, so a row that changes it has its other cells read
        // under the new method. This depends on order placing the method's column ahead of them.
        const std::uint32_t method =
            sheet->rows == SheetRows::PerSlot ? decodeField(sheet->fields[0], editedSlot) : 0;
        // This is the ROM's value, not the edited one. If the ROM holds 5, an earlier edit made it
        // 7 and the cell says 5, the bytes differ and 5 is written back; if the edit already
        // equals the cell, nothing is encoded.
        const std::uint32_t current = decodeField(field, readSlot);
        const std::optional<std::uint32_t> given =
            value(text, field, current, method, where(column));
        // Most cells give the value as read, into bytes that still hold it: nothing to set.
        if (given && (*given != current || !sameFieldBytes(field, readSlot, editedSlot)) &&
            decodeField(field, editedSlot) != *given)
          encodeField(field, *given, editedSlot);
        break;
      }
      default:
        break;
      }
    }
    // A row is kept even when its entry cells are all empty, so its position still reaches
    // applyLearnset.
    if (sheet->rows == SheetRows::PerListEntry)
      learnsetRows.emplace_back(species->id, learnsetRow);
  });
  // Each species' rows, species by species; a file lists a species' rows together.
  const auto bySpecies = [](const auto& a, const auto& b) { return a.first < b.first; };
  // The grouping below needs a species' rows side by side. The sort must be stable to keep them in
  // the file's order.
  if (!std::is_sorted(learnsetRows.begin(), learnsetRows.end(), bySpecies))
    std::stable_sort(learnsetRows.begin(), learnsetRows.end(), bySpecies);
  for (auto first = learnsetRows.begin(); first != learnsetRows.end();) {
    const int id = first->first;
    // last is one past the species' final row: for species 1, 1, 4 the groups are rows 0 to 1 and
    // then row 2.
    const auto last = std::find_if(first, learnsetRows.end(),
                                   [&](const auto& entry) { return entry.first != id; });
    if (badLearnsets.count(id) == 0) {
      std::vector<LearnsetRow> rows;
      rows.reserve(static_cast<std::size_t>(last - first));
      for (auto entry = first; entry != last; ++entry)
        rows.push_back(entry->second);
      applyLearnset(*sheet, edited_[static_cast<std::size_t>(id)], std::move(rows),
                    path + ": species " + std::to_string(id));
    }
    first = last;
  }
}

void SpeciesEditor::readGameCsv(const std::filesystem::path& file, const CsvTable& table) {
  const std::string path = file.string();
  std::map<std::string, std::string, std::less<>> cells;
  // With fewer than two rows cells stays empty and ends in the problem below. If a caption appears
  // twice, emplace keeps the first.
  if (table.rowCount() >= 2) {
    const CsvRow header = table.row(0), row = table.row(1);
    for (std::size_t i = 0; i < header.size() && i < row.size(); ++i)
      cells.emplace(withoutFormulaGuard(header[i]), withoutFormulaGuard(row[i]));
  }
  if (cells.count("Code") == 0 || cells.count("Version") == 0) {
    addProblem(path + ": is no game.csv of an export (a header with Code and Version, and "
                      "one row)");
    return;
  }
  // Both values are compared as text, the version in plain decimal, and both must match.
  checkGame(path + ": row 2",
            cells["Code"] == decodeWindows1252(game_.header.gameCode) &&
                cells["Version"] == std::to_string(unsigned{game_.header.version}));
}

} // namespace vendrel::cli
