// The export's CSV files read into the editor, each known by its name or its header, every
// cell by its row and column.

#include "cli/ImportEdits.h"

#include "cli/ShownText.h"
#include "cli/ValueText.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <map>
#include <set>

namespace vendrel::cli {

namespace {

const Field* fieldByCaption(std::span<const Field> fields, std::string_view caption) {
  for (const Field& field : fields)
    if (field.caption == caption)
      return &field;
  return nullptr;
}

// A TM/HM column: its header starts with the machine's key, "TM01" or "HM08".
const Field* machineOfHeader(std::string_view header) {
  const auto& fields = tmHmFields();
  for (int machine = 0; machine < machineCount; ++machine) {
    const Field& field = fields[static_cast<std::size_t>(machine)];
    if (header.substr(0, field.key.size()) == field.key &&
        (header.size() == field.key.size() || header[field.key.size()] == ' '))
      return &field;
  }
  return nullptr;
}

} // namespace

std::optional<SpeciesEditor::CsvKind>
SpeciesEditor::csvKind(const std::filesystem::path& file,
                       const std::vector<std::string>& header) const {
  const std::string name = file.filename().string();
  if (name == "species.csv")
    return CsvKind::Species;
  if (name == "evolutions.csv")
    return CsvKind::Evolutions;
  if (name == "learnsets.csv")
    return CsvKind::Learnsets;
  if (name == "tmhm.csv")
    return CsvKind::TmHm;
  // A renamed file is known by its header.
  const auto has = [&](std::string_view cell) {
    return std::find(header.begin(), header.end(), cell) != header.end();
  };
  if (has("Slot"))
    return CsvKind::Evolutions;
  if (has("Position"))
    return CsvKind::Learnsets;
  if (std::any_of(header.begin(), header.end(),
                  [](const std::string& cell) { return machineOfHeader(cell) != nullptr; }))
    return CsvKind::TmHm;
  if (std::any_of(header.begin(), header.end(), [](const std::string& cell) {
        return fieldByCaption(baseStatsFields, cell) != nullptr;
      }))
    return CsvKind::Species;
  return std::nullopt;
}

void SpeciesEditor::readCsv(const std::filesystem::path& file, const CsvTable& table) {
  const std::string path = file.string();
  if (table.rowCount() == 0) {
    addProblem(path + ": is empty, without even a header row");
    return;
  }
  // Spreadsheets may save empty columns after the last one used: they hold nothing.
  const CsvRow headerRow = table.row(0);
  std::size_t columns = headerRow.size();
  while (columns > 0 && withoutFormulaGuard(headerRow[columns - 1]).empty())
    --columns;
  // An export's widest file, tmhm.csv, has 60 columns; far more is no sheet of one.
  constexpr std::size_t mostColumns = 256;
  if (columns > mostColumns) {
    addProblem(path + ": row 1: has " + std::to_string(columns) +
               " columns, more than any file of an export");
    return;
  }
  std::vector<std::string> header;
  for (std::size_t column = 0; column < columns; ++column)
    header.emplace_back(withoutFormulaGuard(headerRow[column]));
  const std::optional<CsvKind> kind = csvKind(file, header);
  if (!kind) {
    addProblem(path + ": row 1: the header is none of the four CSV files of an export "
                      "(species.csv, evolutions.csv, learnsets.csv, tmhm.csv)");
    return;
  }

  // What each column holds: one of the row's own columns, or a field.
  enum class Column { Id, Name, Dex, Slot, Position, Level, Move, Field };
  struct Use {
    Column column;
    const Field* field = nullptr;
  };
  std::vector<Use> uses;
  std::map<std::string, std::size_t> seen;
  bool headerGood = true;
  for (std::size_t index = 0; index < header.size(); ++index) {
    const std::string& cell = header[index];
    const std::string where = path + ": row 1, column " + inQuotes(cell);
    std::optional<Use> use;
    if (cell == "ID")
      use = Use{Column::Id};
    else if (cell == "Name")
      use = Use{Column::Name};
    else if (*kind == CsvKind::Species && cell == "National dex")
      use = Use{Column::Dex};
    else if (*kind == CsvKind::Species && fieldByCaption(baseStatsFields, cell))
      use = Use{Column::Field, fieldByCaption(baseStatsFields, cell)};
    else if (*kind == CsvKind::Evolutions && cell == "Slot")
      use = Use{Column::Slot};
    else if (*kind == CsvKind::Evolutions &&
             fieldByCaption(std::span(evolutionFields).first(3), cell))
      use = Use{Column::Field, fieldByCaption(std::span(evolutionFields).first(3), cell)};
    else if (*kind == CsvKind::Learnsets && cell == "Position")
      use = Use{Column::Position};
    else if (*kind == CsvKind::Learnsets && cell == "Level")
      use = Use{Column::Level};
    else if (*kind == CsvKind::Learnsets && cell == "Move")
      use = Use{Column::Move};
    else if (*kind == CsvKind::TmHm && machineOfHeader(cell))
      use = Use{Column::Field, machineOfHeader(cell)};
    if (!use) {
      addProblem(where + ": is no column of " + file.filename().string());
      headerGood = false;
      continue;
    }
    const std::string key = use->field != nullptr ? std::string(use->field->key) : cell;
    if (seen.count(key) != 0) {
      addProblem(where + ": the column is there twice");
      headerGood = false;
    }
    seen[key] = index;
    uses.push_back(*use);
  }
  const auto need = [&](const char* column) {
    if (seen.count(column) == 0) {
      addProblem(path + ": row 1: the " + inQuotes(column) + " column is missing");
      headerGood = false;
    }
  };
  need("ID");
  need("Name");
  if (*kind == CsvKind::Evolutions)
    need("Slot");
  if (*kind == CsvKind::Learnsets)
    need("Position");
  if (!headerGood)
    return;

  const std::size_t idColumn = seen.at("ID"), nameColumn = seen.at("Name");
  const std::size_t slotColumn = seen.count("Slot") != 0 ? seen.at("Slot") : 0;
  const std::size_t positionColumn = seen.count("Position") != 0 ? seen.at("Position") : 0;
  // The method first: the parameter is read by the method the row gives.
  std::vector<std::size_t> order(uses.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) {
    return uses[i].field != nullptr && uses[i].field->coding == Coding::EvolutionMethod;
  });
  std::map<int, std::vector<LearnsetRow>> learnsets;
  std::set<int> badLearnsets; // a move of theirs failed its check: left as they are
  for (std::size_t r = 1; r < table.rowCount(); ++r) {
    const CsvRow row = table.row(r);
    // A row of empty cells, as spreadsheets save after the last row used, gives nothing.
    std::size_t cells = row.size();
    while (cells > header.size() && row[cells - 1].empty())
      --cells;
    bool blank = true;
    for (std::size_t cell = 0; cell < row.size() && blank; ++cell)
      blank = row[cell].empty();
    if (blank)
      continue;
    ++rows_;
    const Where rowWhere(path, r + 1);
    if (cells != header.size()) {
      addProblem(rowWhere.text() + ": has " + std::to_string(cells) + " cells, the header " +
                 std::to_string(header.size()));
      continue;
    }
    const auto cellAt = [&](std::size_t column) { return withoutFormulaGuard(row[column]); };
    const auto where = [&](std::size_t index) { return Where(path, r + 1, &header[index]); };
    SpeciesRecord* const species =
        speciesOfRow(cellAt(idColumn), cellAt(nameColumn), where(idColumn), where(nameColumn));
    if (species == nullptr)
      continue;
    const SpeciesRecord& read = original_[static_cast<std::size_t>(species->id)];

    std::uint32_t keyPart = 0;
    int slot = 0;
    std::uint32_t position = 0;
    if (*kind == CsvKind::Evolutions) {
      const std::optional<std::uint32_t> given = number(
          cellAt(slotColumn), nullptr, nullptr, 1, evolutionSlots, 0, "slot", where(slotColumn));
      if (!given)
        continue;
      slot = static_cast<int>(*given) - 1;
      keyPart = *given;
    }
    if (*kind == CsvKind::Learnsets) {
      const std::optional<std::uint32_t> given =
          number(cellAt(positionColumn), nullptr, nullptr, 1, longestLearnset, 0, "position",
                 where(positionColumn));
      if (!given)
        continue;
      position = *given;
      keyPart = position;
    }
    if (!claim(*kind, species->id, keyPart, path, r + 1))
      continue;

    LearnsetRow learnsetRow{position, std::nullopt, std::nullopt, path, r + 1};
    const std::size_t index = position - 1;
    const bool known = *kind == CsvKind::Learnsets && index < read.learnset.size();
    for (const std::size_t column : order) {
      const Use& use = uses[column];
      const std::string_view text = withoutFormulaGuard(row[column]);
      if (text.empty())
        continue; // an empty cell keeps what the ROM holds
      switch (use.column) {
      case Column::Dex: {
        const std::size_t id = static_cast<std::size_t>(species->id);
        const std::string dex = id < names_.nationalDex.size() && names_.nationalDex[id]
                                    ? std::to_string(*names_.nationalDex[id])
                                    : std::string();
        if (text != dex)
          addProblem(where(column).text() + ": the national dex number comes from the game's own "
                                            "table and is not changed by an import");
        break;
      }
      case Column::Level:
        learnsetRow.level =
            number(text, nullptr, nullptr, 0, learnsetWordFields[0].largest(),
                   known ? learnsetLevel(read.learnset[index]) : noValue, "level", where(column));
        if (!learnsetRow.level)
          badLearnsets.insert(species->id);
        break;
      case Column::Move:
        learnsetRow.move =
            value(text, learnsetWordFields[1], known ? learnsetMove(read.learnset[index]) : noValue,
                  0, where(column));
        if (!learnsetRow.move)
          badLearnsets.insert(species->id);
        break;
      case Column::Field: {
        const Field& field = *use.field;
        if (*kind == CsvKind::Species) {
          if (!recordRead(read, read.baseStats.has_value(), "base-stats", where(column)))
            break;
          if (const auto given = value(text, field, baseStatsValue(read, field), 0, where(column)))
            setBaseStats(*species, field, *given);
        } else if (*kind == CsvKind::Evolutions) {
          if (!recordRead(read, read.evolutions.has_value(), "evolution", where(column)))
            break;
          const std::uint32_t method = evolutionValue(*species, slot, evolutionFields[0]);
          if (const auto given =
                  value(text, field, evolutionValue(read, slot, field), method, where(column)))
            setEvolution(*species, slot, field, *given);
        } else {
          if (!recordRead(read, read.tmHm.has_value(), "TM/HM", where(column)))
            break;
          if (const auto given = value(text, field, tmHmValue(read, field), 0, where(column)))
            setTmHm(*species, field, *given);
        }
        break;
      }
      default:
        break;
      }
    }
    if (*kind == CsvKind::Learnsets && species != nullptr)
      learnsets[species->id].push_back(learnsetRow);
  }
  for (auto& [id, rows] : learnsets)
    if (badLearnsets.count(id) == 0)
      applyLearnset(edited_[static_cast<std::size_t>(id)], std::move(rows),
                    path + ": species " + std::to_string(id));
}

void SpeciesEditor::readGameCsv(const std::filesystem::path& file, const CsvTable& table) {
  const std::string path = file.string();
  std::map<std::string, std::string, std::less<>> cells;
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
  checkGame(path + ": row 2",
            cells["Code"] == decodeWindows1252(game_.header.gameCode) &&
                cells["Version"] == std::to_string(unsigned{game_.header.version}));
}

} // namespace vendrel::cli
