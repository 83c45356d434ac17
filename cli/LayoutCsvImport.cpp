// The CSV sheets of another layout than the clean one read into its edits, each known by its
// name or its header, every cell by its row and column, with the clean sheets' checks.

#include "cli/LayoutCsvImport.h"

#include "cli/LayoutExport.h"
#include "cli/LayoutImportChecks.h"
#include "cli/SheetRows.h"
#include "cli/ShownText.h"
#include "gamedata/RomLayout.h"

#include <algorithm>
#include <map>
#include <set>

namespace vendrel::cli {

namespace {

// "TM001" ... : a machine's key of another layout, with its number.
std::optional<int> layoutMachineNumber(std::string_view caption) {
  // The key is the text before the first space. Without a space find gives npos and substr keeps
  // the whole caption, so "TM001" and "TM001 FOCUS PUNCH" both give "TM001". A key of two digits
  // such as "TM01" has four characters and is no machine of these sheets.
  const std::string_view key = caption.substr(0, caption.find(' '));
  if (key.size() != 5 || key.substr(0, 2) != "TM" ||
      key.substr(2).find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  // stoi cannot throw here: exactly three digits are left, so the number lies from 0 to 999.
  return std::stoi(std::string(key.substr(2)));
}

// The record fields of a sheet in the layout, as its export writes them.
std::vector<Field> layoutFieldsOf(const Sheet& sheet, const RomLayout& layout) {
  // The learnsets fall to the default and have no record fields. Their level and move columns are
  // known through the sheet's leading columns instead.
  switch (sheet.table->key) {
  case TableKey::BaseStats:
    return baseStatsFieldsOf(layout);
  case TableKey::Evolutions:
    return {evolutionFields.begin(), evolutionFields.end()};
  case TableKey::TmHm:
    return tmHmFieldsOf(layout);
  default:
    return {};
  }
}

// The field a header cell names: a TM/HM column by its key ("TM001 FOCUS PUNCH"), the others
// by their caption.
const Field* fieldOfColumn(const Sheet& sheet, const std::vector<Field>& fields,
                           std::string_view header) {
  for (const Field& field : fields) {
    if (sheet.table->key != TableKey::TmHm && field.caption == header)
      return &field;
    // The key must end the header or be followed by a space, so "TM0010" is not taken for "TM001".
    // The move's name after the space is not compared: a sheet stays readable when its names
    // differ from this ROM's.
    if (sheet.table->key == TableKey::TmHm && header.substr(0, field.key.size()) == field.key &&
        (header.size() == field.key.size() || header[field.key.size()] == ' '))
      return &field;
  }
  return nullptr;
}

// The sheet of a file: by its name, else by a column only its sheet has, else by a field's.
const Sheet* sheetOf(const std::filesystem::path& file, const std::vector<std::string>& header,
                     const RomLayout& layout) {
  // A known file name decides even when the header belongs to another sheet; the strange columns
  // are then reported one by one in read.
  if (const Sheet* const named = sheetOfFile(file.filename().string()))
    return named;
  for (const Sheet& sheet : sheets())
    if (!sheet.ownColumn.empty() &&
        std::find(header.begin(), header.end(), sheet.ownColumn) != header.end())
      return &sheet;
  // Sheets with a column of their own were settled by the loop above, so they are passed over
  // here. One matching field is enough, and the first sheet that has it wins.
  for (const Sheet& sheet : sheets()) {
    if (!sheet.ownColumn.empty())
      continue;
    const std::vector<Field> fields = layoutFieldsOf(sheet, layout);
    for (const std::string& cell : header)
      if (fieldOfColumn(sheet, fields, cell) != nullptr)
        return &sheet;
  }
  return nullptr;
}

// The bytes of evolution slot `slot` of a block, or the whole record of the other sheets.
std::span<std::uint8_t> slotBytes(std::vector<std::uint8_t>& record, const Sheet& sheet, int slot) {
  // The slot counts from 0. With entries of four halfwords slot 2 covers bytes 16 to 23. The
  // result points into the record, so writing through it changes the record itself; subspan does
  // no range check, and the caller has to keep the slot below the layout's count.
  std::span<std::uint8_t> bytes(record);
  return sheet.rows == SheetRows::PerSlot
             ? bytes.subspan(static_cast<std::size_t>(slot) * evolutionEntrySize,
                             evolutionEntrySize)
             : bytes;
}

// Where a species keeps the sheet's record in the layout; nullptr for the learnsets.
std::optional<std::vector<std::uint8_t>>* recordOf(LayoutSpecies& species, const Sheet& sheet) {
  // The pointer tells two cases apart: nullptr means that the sheet has no such record, a pointer
  // to an empty optional that the species' record did not read. Callers have to test both before
  // they use the bytes.
  switch (sheet.table->key) {
  case TableKey::BaseStats:
    return &species.baseStats;
  case TableKey::Evolutions:
    return &species.evolutions;
  case TableKey::TmHm:
    return &species.tmHm;
  default:
    return nullptr;
  }
}

} // namespace

// Looks at the caption alone and not at the layout, so it can explain a column that the ROM at
// hand has no field for.
bool isOtherLayoutColumn(const Sheet& sheet, std::string_view caption) {
  switch (sheet.table->key) {
  case TableKey::BaseStats:
    return caption == "Hidden ability";
  case TableKey::Evolutions:
    return caption == evolutionFields[3].caption;
  case TableKey::TmHm:
    return layoutMachineNumber(caption).has_value();
  default:
    return false;
  }
}

// Works in two passes. The header is judged as a whole first, so one run reports each bad column,
// and any header problem ends the read before a row is touched. Then the rows go into the edited
// copies of the species, except for learnset rows, which are gathered and handed on at the end.
void LayoutSheetReader::read(const std::filesystem::path& file, const CsvTable& table) {
  const RomLayout& layout = edits_.layout();
  const std::string path = file.string();
  const std::string differs = "the sheet is of the clean layout, and this ROM's layout differs (" +
                              layoutText(layout) + "); export this ROM for sheets of its layout";
  const std::optional<std::vector<std::string>> headerCells = sheetHeader(table, path, checks_);
  if (!headerCells)
    return;
  const std::vector<std::string>& header = *headerCells;
  const Sheet* const sheet = sheetOf(file, header, layout);
  if (sheet == nullptr) {
    checks_.addProblem(path + ": row 1: the header is none of the " + sheetCount() +
                       " CSV files of an export (" + sheetFileList(", ") + ")");
    return;
  }
  // Part of what a row claims below: a species may have a row in each kind of sheet, and the kind
  // keeps those claims apart.
  const int kind = sheetIndex(*sheet);
  const std::vector<Field> fields = layoutFieldsOf(*sheet, layout);

  // What each column holds: one of the sheet's leading columns, or a field.
  struct Use {
    ColumnRole column;
    const Field* field = nullptr;
    std::size_t entryIndex = 0; // EntryField: 0 the level, 1 the move
  };
  // uses[i] has to describe header column i. A column that is refused adds nothing and shifts the
  // later ones, which does no harm because headerGood then stops the read before uses is indexed.
  std::vector<Use> uses;
  std::map<std::string, std::size_t> seen;
  bool headerGood = true;
  for (std::size_t index = 0; index < header.size(); ++index) {
    const std::string& cell = header[index];
    const std::string where = path + ": row 1, column " + inQuotes(cell);
    std::optional<Use> use;
    // Counts the entry columns that stand earlier in the sheet's schema, so an entry column gets
    // its index from there and not from its place in the file: a file with move before level still
    // fills values[0] with the level.
    std::size_t entries = 0;
    for (const SheetColumn& column : sheet->columns) {
      if (column.caption == cell)
        use = Use{column.role, nullptr, entries};
      entries += column.role == ColumnRole::EntryField ? 1 : 0;
    }
    if (!use)
      if (const Field* const field = fieldOfColumn(*sheet, fields, cell))
        use = Use{ColumnRole::Field, field};
    if (!use) {
      // The tests run from the most exact message to the plainest. If the layout has 120 machine
      // columns, "TM121" is a machine's key that names no field, and it is reported as past the
      // list instead of as an unknown column.
      const std::optional<int> machine = layoutMachineNumber(cell);
      if (sheet->table->key == TableKey::TmHm && !layout.tmMoves.empty() && machine)
        checks_.addProblem(where + ": is past the " + std::to_string(fields.size()) +
                           " entries of this ROM's TM move list");
      else if (sheet->fieldOfColumn(cell) != nullptr)
        checks_.addProblem(where + ": " + differs);
      else if (isOtherLayoutColumn(*sheet, cell))
        checks_.addProblem(where +
                           ": is a column of another layout's sheet, and this ROM's "
                           "layout differs (" +
                           layoutText(layout) + "); export this ROM for sheets of its layout");
      else
        checks_.addProblem(where + ": is no column of " + file.filename().string());
      headerGood = false;
      continue;
    }
    // Fields are filed by key and leading columns by caption. Two headers "TM001 A" and "TM001 B"
    // therefore count as the same column given twice, though their texts differ.
    const std::string key = use->field != nullptr ? std::string(use->field->key) : cell;
    if (seen.count(key) != 0) {
      checks_.addProblem(where + ": the column is there twice");
      headerGood = false;
    }
    seen[key] = index;
    uses.push_back(*use);
  }
  // Just the columns that say which record a row means are required. A field column may be left
  // out, and its values then stay as the ROM has them.
  for (const SheetColumn& column : sheet->columns)
    if ((column.role == ColumnRole::Id || column.role == ColumnRole::Name ||
         column.role == ColumnRole::Slot || column.role == ColumnRole::Position) &&
        seen.count(std::string(column.caption)) == 0) {
      checks_.addProblem(path + ": row 1: the " + inQuotes(column.caption) + " column is missing");
      headerGood = false;
    }
  // The export of every other layout writes each evolution's fourth halfword.
  if (sheet->table->key == TableKey::Evolutions && headerGood &&
      seen.count(std::string(evolutionFields[3].key)) == 0) {
    checks_.addProblem(path + ": row 1: without a " + inQuotes(evolutionFields[3].caption) +
                       " column " + differs);
    headerGood = false;
  }
  if (!headerGood)
    return;

  const std::size_t idColumn = seen.at("ID"), nameColumn = seen.at("Name");
  const std::size_t keyColumn = keyColumnOf(*sheet, seen);
  // The method's column has to come before the other fields of its evolution slot, because their
  // check below asks for the method as it stands in the edited bytes.
  const std::vector<std::size_t> order = methodFirstOrder(uses);
  LayoutChecks layoutChecks(edits_, checks_);
  const std::uint32_t highestLevel = layoutChecks.highestLevel();
  std::map<int, std::vector<SpeciesEditor::LearnsetRow>> learnsets;
  std::set<int> badLearnsets; // a value of theirs failed its check: left as they are
  forEachSheetRow(
      table, header.size(), path, checks_, rows_, [&](std::size_t r, const CsvRow& row) {
        const auto cellAt = [&](std::size_t column) { return withoutFormulaGuard(row[column]); };
        const auto where = [&](std::size_t index) { return Where(path, r + 1, &header[index]); };
        const std::optional<int> id = checks_.speciesIdOfRow(cellAt(idColumn), cellAt(nameColumn),
                                                             where(idColumn), where(nameColumn));
        if (!id)
          return;
        // Stays 0 on sheets with one row per species. Slots and positions start at 1.
        std::uint32_t keyPart = 0;
        // A slot runs from 1 to the layout's count, a learnset position from 1 to longestLearnset.
        // A row without a good key is dropped whole, as there is no telling which entry it means.
        if (sheet->rows != SheetRows::PerSpecies) {
          const bool slots = sheet->rows == SheetRows::PerSlot;
          const std::optional<std::uint32_t> given = checks_.number(
              cellAt(keyColumn), nullptr, nullptr, 1,
              slots ? static_cast<std::uint32_t>(layout.evolutionsPerSpecies) : longestLearnset,
              SpeciesEditor::noValue, slots ? "slot" : "position", where(keyColumn));
          if (!given)
            return;
          keyPart = *given;
        }
        // The claim comes before any edit, so a second row for the same species and slot cannot
        // overwrite what the first one set.
        if (!checks_.claim(kind, *id, keyPart, path, r + 1))
          return;
        LayoutEdited& species = edits_.species(*id);
        // On a per-species sheet keyPart is 0, so slot becomes -1 and index wraps to the largest
        // size_t. Neither is used there: slotBytes looks at slot just for per-slot sheets, and
        // known tests the kind of sheet first.
        const int slot = static_cast<int>(keyPart) - 1;
        // The row keeps the address of path, a local of this method, so the gathered rows must not
        // outlive the call.
        SpeciesEditor::LearnsetRow learnsetRow{
            keyPart, {std::nullopt, std::nullopt}, &path, r + 1, false};
        const std::size_t index = keyPart - 1;
        // A position within the list as read has a present value to check against. With ten
        // entries read, position 10 is known, while position 11 is a new entry and is checked with
        // noValue.
        const bool known = sheet->rows == SheetRows::PerListEntry && species.read.learnsetRead &&
                           index < species.read.learnset.size();
        for (const std::size_t column : order) {
          const Use& use = uses[column];
          const std::string_view text = cellAt(column);
          if (text.empty())
            continue; // an empty cell keeps what the ROM holds
          switch (use.column) {
          case ColumnRole::NationalDex:
            checks_.nationalDexKept(*id, text, where(column));
            break;
          case ColumnRole::EntryField: {
            std::optional<std::uint32_t>& given = learnsetRow.values[use.entryIndex];
            if (use.entryIndex == 0)
              given = checks_.number(text, nullptr, nullptr, 0, highestLevel,
                                     known ? species.read.learnset[index].level
                                           : SpeciesEditor::noValue,
                                     "level", where(column));
            else
              given =
                  checks_.value(text, layoutMoveField,
                                known ? species.read.learnset[index].move : SpeciesEditor::noValue,
                                0, where(column));
            // One bad cell marks the species' whole list, since applying the remaining rows would
            // leave a learnset with a hole in it.
            if (!given)
              badLearnsets.insert(*id);
            break;
          }
          case ColumnRole::Field: {
            // Two copies are at work: the value given is checked against the one as read, and
            // written to the edited one.
            std::optional<std::vector<std::uint8_t>>* const read = recordOf(species.read, *sheet);
            std::optional<std::vector<std::uint8_t>>* const edited =
                recordOf(species.edited, *sheet);
            // The null test comes first because *read and *edited would otherwise go through a
            // null pointer. Behind it they ask whether each optional holds a record.
            if (!checks_.recordRead(*id, read != nullptr && *read && *edited, sheet->recordName,
                                    where(column)))
              break;
            const Field& field = *use.field;
            const std::span<std::uint8_t> now = slotBytes(**edited, *sheet, slot);
            // Taken from the edited bytes and not from those read: if this row changes the method,
            // its other cells are checked under the new one.
            const std::uint32_t method =
                sheet->rows == SheetRows::PerSlot ? decodeField(evolutionFields[0], now) : 0;
            if (const auto given =
                    checks_.value(text, field, decodeField(field, slotBytes(**read, *sheet, slot)),
                                  method, where(column)))
              encodeField(field, *given, now);
            break;
          }
          default:
            break;
          }
        }
        // The row is kept even when it had a bad cell; badLearnsets decides below whether the list
        // is used.
        if (sheet->rows == SheetRows::PerListEntry)
          learnsets[*id].push_back(learnsetRow);
      });
  // A learnset is applied after the last row, because the rows of one species may stand anywhere
  // in the sheet and in any order.
  for (auto& [id, rows] : learnsets)
    if (badLearnsets.count(id) == 0)
      layoutChecks.applyLearnset(id, std::move(rows), path + ": species " + std::to_string(id));
}

} // namespace vendrel::cli
