/*
 * Applies edited export files, CSV tables or a JSON document, to an in-memory copy of a ROM's
 * species records. original_ stays as read and edited_ receives the changes, so a new value is
 * checked against what the ROM holds and not against an earlier edit. Both readers find the
 * species through speciesOfRow, turn text into numbers through value and number, and store them
 * with the small setters or, for a whole learnset, applyLearnset. Faults are gathered by
 * addProblem while reading goes on, so edits that pass their checks land in edited_ even when
 * others fail. A caller has to look at the problems before using the result.
 */
#include "cli/ImportEdits.h"

#include "cli/ExportDocument.h"
#include "cli/ValueText.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

namespace vendrel::cli {

namespace {

using Json = nlohmann::json;

constexpr std::uint32_t noValue = 0xFFFFFFFF; // a position the ROM's learnset does not have

// Digits alone count: an empty text, a sign, a space or a decimal point makes the answer false.
// Callers rely on this before std::from_chars and std::stoi, which therefore never meet a text
// without digits.
bool isWholeNumber(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string inQuotes(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

const char* codingWhat(Coding coding) {
  switch (coding) {
  case Coding::Type:
    return "type";
  case Coding::Item:
    return "item";
  case Coding::Ability:
    return "ability";
  case Coding::GrowthRate:
    return "growth rate";
  case Coding::EggGroup:
    return "egg group";
  case Coding::BodyColour:
    return "body colour";
  case Coding::GenderRatio:
    return "gender ratio";
  case Coding::Species:
    return "species";
  case Coding::Move:
    return "move";
  case Coding::EvolutionMethod:
    return "evolution method";
  default:
    return "value";
  }
}

// Appends one key to a JSON Pointer, escaping character by character so that the tilde of an
// inserted escape is not escaped again. Key "a/b" under "/species/3" gives "/species/3/a~1b".
std::string jsonPointer(const std::string& parent, std::string_view key) {
  std::string escaped;
  for (const char c : key)
    escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return parent + "/" + escaped;
}

// Finds a field by the key the JSON document uses, while fieldByCaption does the same for the
// column headers of a CSV. The result points into the caller's span and is null when nothing
// matches.
const Field* fieldByKey(std::span<const Field> fields, std::string_view key) {
  for (const Field& field : fields)
    if (field.key == key)
      return &field;
  return nullptr;
}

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
    // The key must be followed by the end of the header or a space, so "TM01" and "TM01 Something"
    // both match while "TM011" does not.
    if (header.substr(0, field.key.size()) == field.key &&
        (header.size() == field.key.size() || header[field.key.size()] == ' '))
      return &field;
  }
  return nullptr;
}

// A window on the bytes of one slot, counted from 0: slot 2 starts at byte 2 * evolutionEntrySize.
// It dereferences the optional record, so recordRead has to have passed first. Writing through the
// span changes the species itself.
std::span<std::uint8_t> evolutionEntry(SpeciesRecord& species, int slot) {
  return std::span<std::uint8_t>(*species.evolutions)
      .subspan(static_cast<std::size_t>(slot) * evolutionEntrySize, evolutionEntrySize);
}

} // namespace

// Builds a location such as: file.csv: row 4, column "Level". Row 0 stands for no row, which is
// how places in a JSON document are given, since their pointer is already part of the text.
std::string Where::text() const {
  std::string text = *text_;
  if (row_ != 0)
    text.append(": row ").append(std::to_string(row_));
  if (column_ != nullptr)
    text.append(", column ").append(inQuotes(*column_));
  return text;
}

// The list is indexed by species id everywhere here, so record i must be species i, up to
// lastSpecies. Members are initialised in the order the class declares them: original_ must come
// before edited_, which moves the list away, and learnsetGiven_ after edited_, whose size it
// takes.
SpeciesEditor::SpeciesEditor(const GameNames& names, const Game& game,
                             std::vector<SpeciesRecord> species)
    : names_(names), game_(game), original_(species), edited_(std::move(species)),
      learnsetGiven_(edited_.size(), false) {}

// Keeps the first problemsListed messages but counts every one, so problemCount_ can be larger
// than the list.
void SpeciesEditor::addProblem(std::string problem) {
  if (problems_.size() < problemsListed)
    problems_.push_back(std::move(problem));
  ++problemCount_;
}

// Turns a text into a number or, with a list, a name into its value. Digits are read as a number
// even when a list is given, so a name made of digits alone cannot be reached by name. An empty
// result means that a problem has already been recorded, and callers need not report it again.
std::optional<std::uint32_t> SpeciesEditor::number(std::string_view text, const NameList* list,
                                                   std::uint32_t lowest, std::uint32_t highest,
                                                   std::uint32_t current, std::string_view what,
                                                   const Where& where) {
  std::optional<std::uint32_t> value;
  if (isWholeNumber(text)) {
    std::uint32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // A text such as "5000000000" does not fit 32 bits. It becomes noValue - 1 rather than
    // noValue, because noValue is passed as current for new learnset positions and would then pass
    // as unchanged below.
    value = error == std::errc() ? parsed : noValue - 1; // too large: past every range
  } else if (list != nullptr) {
    value = list->valueOf(text);
    if (!value) {
      addProblem(where.text() + ": " + inQuotes(text) + " is no " + std::string(what) +
                 " name of this game's list (or names more than one; give the number then)");
      return std::nullopt;
    }
  } else {
    addProblem(where.text() + ": " + inQuotes(text) + " is not a whole number");
    return std::nullopt;
  }
  // This has to come before the range check: a ROM may hold a value outside the range, and an
  // export that is imported unedited must not be refused for it.
  if (*value == current)
    return value; // what the ROM holds always passes
  if (*value < lowest || *value > highest) {
    addProblem(where.text() + ": " + inQuotes(text) + " is not a " + std::string(what) + " from " +
               std::to_string(lowest) + " to " + std::to_string(highest));
    return std::nullopt;
  }
  return value;
}

// Chooses the name list and the range for a field, then leaves the check to number. method matters
// for fields whose meaning depends on the evolution method; callers pass 0 for other fields.
std::optional<std::uint32_t> SpeciesEditor::value(std::string_view text, const Field& field,
                                                  std::uint32_t current, std::uint32_t method,
                                                  const Where& where) {
  // The item table's own count comes first, and the number of item names stands in when it is
  // unknown. The highest item is the count less one, so 100 items allow 0 to 99; the tests for 0
  // below keep that subtraction from wrapping round to a huge limit.
  const std::uint32_t itemCount = static_cast<std::uint32_t>(
      game_.tables.itemCount.value_or(static_cast<std::int64_t>(names_.items.size())));
  if (field.coding == Coding::EvolutionParameter) {
    // The same parameter bytes can be a level, an item or a beauty value, so the kind of the
    // method decides both the range and whether names are accepted.
    switch (evolutionParameterKind(method)) {
    case EvolutionParameterKind::Level:
      return number(text, nullptr, 1, 100, current, "level", where);
    case EvolutionParameterKind::Item:
      return number(text, &names_.items, 0, itemCount == 0 ? 0 : itemCount - 1, current, "item",
                    where);
    case EvolutionParameterKind::Beauty:
      return number(text, nullptr, 0, 255, current, "beauty value", where);
    case EvolutionParameterKind::None:
      return current; // these methods take no parameter: kept as read
    }
  }
  const NameList* const list = namesOfField(names_, field, method);
  // The limit starts as the largest value the field can store and is then narrowed. A list of 25
  // names, for instance, gives at most 24. A gender ratio keeps the full range of its field,
  // whatever the size of its list.
  std::uint32_t highest = field.largest();
  if (field.coding == Coding::Item)
    highest = std::min(highest, itemCount == 0 ? 0 : itemCount - 1);
  else if (field.coding == Coding::Species)
    highest = lastSpecies;
  else if (list != nullptr && list->size() > 0 && field.coding != Coding::GenderRatio)
    highest = std::min(highest, static_cast<std::uint32_t>(list->size() - 1));
  const bool plain =
      field.coding == Coding::Number || field.coding == Coding::Raw || field.coding == Coding::Flag;
  return number(text, list, 0, highest, current, plain ? "number" : codingWhat(field.coding),
                where);
}

// Brings a JSON value to the same checks as a CSV cell by passing it to value as text. An empty
// result has two meanings here: null, which asks for no change and records no problem, or a
// refused value, which does record one. A caller that must tell them apart has to test for null
// itself.
std::optional<std::uint32_t> SpeciesEditor::jsonValue(const Json& json, const Field& field,
                                                      std::uint32_t current, std::uint32_t method,
                                                      const Where& where) {
  if (json.is_null())
    return std::nullopt;
  // A coded value is an object in which "value" alone counts. "name" and "kind" are accepted but
  // not read, so changing just the name has no effect. An unknown member is reported, yet the
  // value is still used.
  if (json.is_object()) {
    for (const auto& [key, member] : json.items())
      if (key != "value" && key != "name" && key != "kind")
        addProblem(jsonPointer(where.text(), key) + ": is no member of a coded value");
    if (!json.contains("value")) {
      addProblem(where.text() + ": a coded value needs its \"value\"");
      return std::nullopt;
    }
    return jsonValue(json["value"], field, current, method, jsonPointer(where.text(), "value"));
  }
  if (json.is_boolean() && field.coding == Coding::Flag)
    return json.get<bool>() ? 1 : 0;
  // Numbers below 0 and those with a fraction, even 5.0, are not unsigned in the library's sense
  // and reach the message at the end. A 64-bit number too large for 32 bits is caught in number as
  // overflow.
  if (json.is_number_unsigned())
    return value(std::to_string(json.get<std::uint64_t>()), field, current, method, where);
  if (json.is_string())
    return value(json.get<std::string>(), field, current, method, where);
  // The replace handler matters: with the default one, dump throws when a string holds invalid
  // UTF-8, and the import would stop instead of reporting the value.
  addProblem(where.text() + ": " + json.dump(-1, ' ', false, Json::error_handler_t::replace) +
             " is not " + (json.is_number() ? "a whole number from 0 on" : "a number or a name"));
  return std::nullopt;
}

// Guards the optional records: call it before reading or setting a field, since the setters and
// evolutionEntry dereference without a test of their own. It passes read on, so callers can skip
// the record in the same statement.
bool SpeciesEditor::recordRead(const SpeciesRecord& species, bool read, std::string_view record,
                               const Where& where) {
  if (!read)
    addProblem(where.text() + ": the " + std::string(record) + " record of species " +
               std::to_string(species.id) + " cannot be read from the ROM, so it is not changed");
  return read;
}

// This setter and the two after it write into the edited copy without any check. The value must
// have come through value or jsonValue, and the record must be present.
void SpeciesEditor::setBaseStats(SpeciesRecord& species, const Field& field, std::uint32_t value) {
  encodeField(field, value, *species.baseStats);
}

void SpeciesEditor::setEvolution(SpeciesRecord& species, int slot, const Field& field,
                                 std::uint32_t value) {
  encodeField(field, value, evolutionEntry(species, slot));
}

void SpeciesEditor::setTmHm(SpeciesRecord& species, const Field& field, std::uint32_t value) {
  encodeField(field, value, *species.tmHm);
}

// Finds the edited record for an id, and refuses it when the name given beside the id is not the
// game's name for that species. This catches a table whose id column was sorted or shifted apart
// from the rest, which would otherwise change the wrong species. Null means the problem is
// recorded and the row should be skipped.
SpeciesRecord* SpeciesEditor::speciesOfRow(std::string_view idText,
                                           std::optional<std::string_view> name,
                                           const Where& idWhere, const Where& where) {
  // The length test comes before std::stoi, which throws when a number is too large for int.
  // Leading zeros are fine within three digits: "007" is species 7.
  if (!isWholeNumber(idText) || idText.size() > 3 || std::stoi(std::string(idText)) > lastSpecies) {
    addProblem(idWhere.text() + ": " + inQuotes(idText) + " is no species id from 0 to " +
               std::to_string(lastSpecies));
    return nullptr;
  }
  const int id = std::stoi(std::string(idText));
  const std::string expected = speciesName(names_, id);
  if (name && *name != expected) {
    addProblem(where.text() + ": the name " + inQuotes(*name) + " is not that of species " +
               std::to_string(id) + " (" + inQuotes(expected) +
               "); are the rows shifted or sorted, or the names of another game?");
    return nullptr;
  }
  return &edited_[static_cast<std::size_t>(id)];
}

// Replaces the whole learnset of a species, so the rows must describe all of it: eight rows for a
// species that had ten moves leave eight. An empty list, which a JSON document can give, empties
// the learnset. Any problem leaves the species as it was.
void SpeciesEditor::applyLearnset(SpeciesRecord& species, std::vector<LearnsetRow> rows,
                                  const Where& where) {
  const SpeciesRecord& read = original_[static_cast<std::size_t>(species.id)];
  if (!recordRead(read, read.learnsetRead, "learnset", where))
    return;
  // Rows may come in any order, as after sorting a sheet by level. Once sorted, row i must have
  // position i + 1: 3, 1, 2 is accepted, while 1, 2, 4 stops at the third row, where 3 is
  // expected.
  std::stable_sort(rows.begin(), rows.end(), [](const LearnsetRow& a, const LearnsetRow& b) {
    return a.position < b.position;
  });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].position != i + 1) {
      addProblem(Where(rows[i].file, rows[i].row).text() + ": positions of species " +
                 std::to_string(species.id) +
                 " must run from 1 without a gap or a repeat; position " + std::to_string(i + 1) +
                 (rows[i].position < i + 1 ? " is repeated" : " is missing"));
      return;
    }
  }
  // One less than longestLearnset is allowed, so a list of exactly that length is already refused.
  if (rows.size() >= static_cast<std::size_t>(longestLearnset)) {
    addProblem(where.text() + ": a learnset holds at most " + std::to_string(longestLearnset - 1) +
               " moves");
    return;
  }
  std::vector<std::uint16_t> words;
  for (const LearnsetRow& row : rows) {
    const std::size_t index = row.position - 1;
    // An empty level or move is filled from the same position in the ROM, not from the same move.
    // After a row is inserted in the middle, empty cells further down therefore take what the ROM
    // had at their new number. Past the end of the ROM's list there is nothing to take, so both
    // must be given.
    const bool known = index < read.learnset.size();
    if ((!row.level || !row.move) && !known) {
      addProblem(Where(row.file, row.row).text() + ": position " + std::to_string(row.position) +
                 " is new, so its level and move cannot be left empty");
      return;
    }
    const std::uint32_t level = row.level ? *row.level : learnsetLevel(read.learnset[index]);
    const std::uint32_t move = row.move ? *row.move : learnsetMove(read.learnset[index]);
    // The move sits in the low 9 bits and the level above it: level 5 with move 33 gives 5 * 512 +
    // 33 = 2593.
    words.push_back(static_cast<std::uint16_t>(level << 9 | move));
  }
  // Stored after the last row has passed, so a learnset is never left half replaced. The flag is
  // set even when the new words equal the old ones: it says that a learnset was given, not that it
  // differs.
  species.learnset = std::move(words);
  learnsetGiven_[static_cast<std::size_t>(species.id)] = true;
}

std::optional<SpeciesEditor::CsvKind>
SpeciesEditor::csvKind(const std::filesystem::path& file,
                       const std::vector<std::string>& header) const {
  // The exact file name decides, even when the header does not fit it; readCsv then reports the
  // columns that do not belong. Otherwise the first telling column decides, with "Slot" and
  // "Position" tried before machine and base-stats columns.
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

// Works in two stages. The header is resolved to a list of uses, and any fault in it ends the
// import of this file before a row is touched. After that each row stands alone: a bad cell or row
// is reported and the rest go on, except that learnset rows are collected and applied per species
// at the end.
void SpeciesEditor::readCsv(const std::filesystem::path& file, const CsvTable& table) {
  const std::string path = file.string();
  if (table.rows.empty()) {
    addProblem(path + ": is empty, without even a header row");
    return;
  }
  std::vector<std::string> header;
  for (const std::string& cell : table.rows.front())
    header.emplace_back(withoutFormulaGuard(cell));
  // Spreadsheets may save empty columns after the last one used: they hold nothing.
  while (!header.empty() && header.back().empty())
    header.pop_back();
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
  // uses[i] belongs to header[i]. An unknown column adds no entry and would shift those after it,
  // but it also clears headerGood, so the rows are never read with shifted columns.
  std::vector<Use> uses;
  // Column key to its place in the header, used to find repeats, missing columns and the id, name,
  // slot and position cells.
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
    // Fields are entered by key and not by header text, so "TM01" and "TM01 Something" count as
    // the same column given twice.
    const std::string key = use->field != nullptr ? std::string(use->field->key) : cell;
    if (seen.count(key) != 0) {
      addProblem(where + ": the column is there twice");
      headerGood = false;
    }
    seen[key] = index;
    uses.push_back(*use);
  }
  // Just the columns that identify a row are required. Others may be deleted from the file, and
  // what they held stays as it is in the ROM.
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
  // The 0 is a filler for kinds without this column; it is not used as a place there, because the
  // column is read for its own kind alone, where need has made sure of it.
  const std::size_t slotColumn = seen.count("Slot") != 0 ? seen.at("Slot") : 0;
  const std::size_t positionColumn = seen.count("Position") != 0 ? seen.at("Position") : 0;
  // The method first: the parameter is read by the method the row gives.
  std::vector<std::size_t> order(uses.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // With the columns ID, Name, Slot, Parameter, Method the order becomes 4, 0, 1, 2, 3. A row that
  // changes both method and parameter thus has the new method stored before its parameter is
  // checked.
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) {
    return uses[i].field != nullptr && uses[i].field->coding == Coding::EvolutionMethod;
  });
  // species and slot or position -> the row that gave them
  std::map<std::pair<int, std::uint32_t>, std::size_t> rowOfKey;
  std::map<int, std::vector<LearnsetRow>> learnsets;
  std::set<int> badLearnsets; // a move of theirs failed its check: left as they are
  for (std::size_t r = 1; r < table.rows.size(); ++r) {
    const std::vector<std::string>& row = table.rows[r];
    // A row of empty cells, as spreadsheets save after the last row used, gives nothing.
    std::size_t cells = row.size();
    // Extra empty cells at the end are dropped down to the header's width: seven cells under a
    // header of five pass if the last two are empty. A row shorter than the header is refused,
    // since its cells may have shifted.
    while (cells > header.size() && row[cells - 1].empty())
      --cells;
    if (std::all_of(row.begin(), row.end(), [](const std::string& cell) { return cell.empty(); }))
      continue;
    // Counts the rows that hold something, including those refused below. Row numbers in messages
    // are r + 1, so the header is row 1, as in a spreadsheet.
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
    // Current values are taken from here and changes go to species. A cell may therefore put back
    // the ROM's own value even after another file has changed it.
    const SpeciesRecord& read = original_[static_cast<std::size_t>(species->id)];

    // For species and TM/HM files the second part stays 0, so a species may have one row. The
    // other two kinds add the slot or position.
    std::pair<int, std::uint32_t> key{species->id, 0};
    int slot = 0;
    std::uint32_t position = 0;
    if (*kind == CsvKind::Evolutions) {
      const std::optional<std::uint32_t> given =
          number(cellAt(slotColumn), nullptr, 1, evolutionSlots, 0, "slot", where(slotColumn));
      if (!given)
        continue;
      slot = static_cast<int>(*given) - 1;
      key.second = *given;
    }
    if (*kind == CsvKind::Learnsets) {
      const std::optional<std::uint32_t> given =
          number(cellAt(positionColumn), nullptr, 1, longestLearnset, 0, "position",
                 where(positionColumn));
      if (!given)
        continue;
      position = *given;
      key.second = position;
    }
    // The first row for a key wins and later ones are refused whole. The map lives for one call,
    // so a second file may give the same species again and its values then replace those of the
    // first.
    if (const auto [found, added] = rowOfKey.emplace(key, r + 1); !added) {
      addProblem(rowWhere.text() + ": repeats what row " + std::to_string(found->second) +
                 " gives");
      continue;
    }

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
        // Compared as text: for number 25 a cell "25" passes and "025" is reported. A species
        // without a number has an empty text here, so anything typed in its cell is reported.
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
            number(text, nullptr, 0, learnsetWordFields[0].largest(),
                   known ? learnsetLevel(read.learnset[index]) : noValue, "level", where(column));
        // The mark is needed because an empty level means "keep the ROM's". Without it,
        // applyLearnset would quietly put the old level in place of the refused one. The row is
        // still collected, and its other cells are still checked. The same holds for the move.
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
          // The method comes from the edited record, which already has this row's new method if
          // one was given and accepted. The current value comes from the ROM's record instead, so
          // an unchanged parameter still passes.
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
      // The id, name, slot and position columns were used before this loop.
      default:
        break;
      }
    }
    if (*kind == CsvKind::Learnsets && species != nullptr)
      learnsets[species->id].push_back(learnsetRow);
  }
  // Learnsets wait until the last row because their rows need not stand together, and a gap in the
  // positions can be judged only when all of them are known.
  for (auto& [id, rows] : learnsets)
    if (badLearnsets.count(id) == 0)
      applyLearnset(edited_[static_cast<std::size_t>(id)], std::move(rows),
                    path + ": species " + std::to_string(id));
}

// Checks the frame of the document, then hands each entry of "species" to readJsonSpecies. A
// document of another game is reported, but its species are still read, so their problems are
// listed too. "names" and "machines" are accepted without being read, and a missing "game" is no
// problem.
void SpeciesEditor::readJson(const std::filesystem::path& file, const Json& document) {
  const std::string path = file.string();
  if (!document.is_object() || !document.contains("species") || !document["species"].is_array()) {
    addProblem(path + ": is no document of an export (an object with a \"species\" list)");
    return;
  }
  for (const auto& [key, member] : document.items()) {
    if (key == "game") {
      const RomHeader& header = game_.header;
      if (!member.is_object() || !member.contains("code") || !member.contains("version") ||
          member["code"] != header.gameCode || member["version"] != header.version)
        addProblem(path + ": /game: the document is of another game or version than the ROM (" +
                   header.gameCode + " version " + std::to_string(unsigned{header.version}) + ")");
    } else if (key != "species" && key != "names" && key != "machines") {
      addProblem(path + ": " + jsonPointer("", key) + ": is no member of an export's document");
    }
  }
  const Json& species = document["species"];
  for (std::size_t i = 0; i < species.size(); ++i) {
    ++rows_;
    readJsonSpecies(path, species[i], "/species/" + std::to_string(i));
  }
}

// Reads one species entry. Members that are absent or null leave their part of the record alone,
// so a document may be cut down to the things that change.
void SpeciesEditor::readJsonSpecies(const std::string& file, const Json& entry,
                                    const std::string& pointer) {
  const std::string at = file + ": " + pointer;
  if (!entry.is_object() || !entry.contains("id") || !entry.contains("name") ||
      !entry["name"].is_string()) {
    addProblem(at + ": a species needs its \"id\" and \"name\"");
    return;
  }
  const Json& id = entry["id"];
  // Any id that is not an unsigned number is turned into its JSON text, which speciesOfRow then
  // refuses: the string "7" keeps its quotes and -1 its sign, so neither passes as digits.
  const std::string idText = id.is_number_unsigned()
                                 ? std::to_string(id.get<std::uint64_t>())
                                 : id.dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string idAt = at + "/id", nameAt = at + "/name";
  SpeciesRecord* const species =
      speciesOfRow(idText, entry["name"].get<std::string>(), idAt, nameAt);
  if (species == nullptr)
    return;
  const SpeciesRecord& read = original_[static_cast<std::size_t>(species->id)];
  const auto where = [&](const std::string& key) {
    return file + ": " + jsonPointer(pointer, key);
  };

  for (const auto& [key, member] : entry.items()) {
    const std::string here = jsonPointer(pointer, key);
    if (key == "id" || key == "name" || key == "placeholder" || key == "unreadable" ||
        member.is_null())
      continue;
    // Unlike the CSV cell, this is compared as a JSON value: the number 25 matches, but the string
    // "25" does not.
    if (key == "nationalDex") {
      const std::size_t index = static_cast<std::size_t>(species->id);
      const bool same = index < names_.nationalDex.size() && names_.nationalDex[index] &&
                        member == *names_.nationalDex[index];
      if (!same)
        addProblem(where(key) + ": the national dex number comes from the game's own table "
                                "and is not changed by an import");
    } else if (key == "baseStats" && member.is_object()) {
      if (!recordRead(read, read.baseStats.has_value(), "base-stats", where(key)))
        continue;
      // Every field stands alone here: an unknown name or a refused value is reported, and the
      // remaining fields are still set.
      for (const auto& [name, value] : member.items()) {
        const Field* const field = fieldByKey(baseStatsFields, name);
        if (field == nullptr) {
          addProblem(file + ": " + jsonPointer(here, name) + ": is no base-stats field");
          continue;
        }
        if (const auto given = jsonValue(value, *field, baseStatsValue(read, *field), 0,
                                         file + ": " + jsonPointer(here, name)))
          setBaseStats(*species, *field, *given);
      }
    } else if (key == "evolutions" && member.is_array() && member.size() <= evolutionSlots) {
      if (!recordRead(read, read.evolutions.has_value(), "evolution", where(key)))
        continue;
      // The place in the list decides the slot, with entry 0 as slot 1. A shorter list leaves the
      // later slots unchanged instead of clearing them.
      for (std::size_t i = 0; i < member.size(); ++i) {
        const Json& slotJson = member[i];
        const std::string slotAt = here + "/" + std::to_string(i);
        if (!slotJson.is_object()) {
          addProblem(file + ": " + slotAt + ": is no evolution entry");
          continue;
        }
        const int slot = static_cast<int>(i);
        // A differing "slot" is reported, but it does not move the entry: the fields below still
        // go to the slot of its place in the list.
        if (slotJson.contains("slot") && slotJson["slot"] != slot + 1)
          addProblem(file + ": " + slotAt + "/slot: entry " + std::to_string(i) +
                     " of the list is slot " + std::to_string(slot + 1));
        for (const auto& [name, value] : slotJson.items())
          if (name != "slot" && fieldByKey(evolutionFields, name) == nullptr)
            addProblem(file + ": " + jsonPointer(slotAt, name) + ": is no evolution field");
        // Goes by the order of evolutionFields, not of the JSON object, whose members the library
        // sorts by name. The method is first in that list, so it is stored before the parameter
        // that depends on it.
        for (const Field& field : evolutionFields) {
          const std::string fieldKey(field.key);
          if (!slotJson.contains(fieldKey))
            continue;
          const std::uint32_t method = evolutionValue(*species, slot, evolutionFields[0]);
          if (const auto given =
                  jsonValue(slotJson[fieldKey], field, evolutionValue(read, slot, field), method,
                            file + ": " + jsonPointer(slotAt, fieldKey)))
            setEvolution(*species, slot, field, *given);
        }
      }
    } else if (key == "learnset" && member.is_object()) {
      for (const auto& [name, value] : member.items()) {
        const std::string memberAt = file + ": " + jsonPointer(here, name);
        if (name == "pointer") {
          // The pointer an export wrote may stay in the document, as may null; a different one is
          // reported and not used.
          if (!value.is_null() && !(read.learnsetPointer && value == *read.learnsetPointer))
            addProblem(memberAt + ": the learnset pointer is set by the import itself "
                                  "(see --repoint), not by the document");
        } else if (name == "moves") {
          if (value.is_null())
            continue;
          if (!value.is_array()) {
            addProblem(memberAt + ": is no list of moves");
            continue;
          }
          // The list order gives the positions, so there can be no gap or repeat. Each row carries
          // its JSON pointer as the file and 0 as the row, which makes later messages name the
          // place in the document.
          std::vector<LearnsetRow> rows;
          bool good = true;
          for (std::size_t i = 0; i < value.size() && good; ++i) {
            const Json& move = value[i];
            const std::string moveAt = memberAt + "/" + std::to_string(i);
            const bool known = i < read.learnset.size();
            LearnsetRow row{static_cast<std::uint32_t>(i + 1), std::nullopt, std::nullopt, moveAt,
                            0};
            if (!move.is_object()) {
              addProblem(moveAt + ": is no learnset move (an object with level and move)");
              good = false;
              break;
            }
            for (const auto& [part, partValue] : move.items()) {
              const std::string partAt = moveAt + "/" + part;
              if (part == "level")
                row.level = jsonValue(partValue, learnsetWordFields[0],
                                      known ? learnsetLevel(read.learnset[i]) : noValue, 0, partAt);
              else if (part == "move")
                row.move = jsonValue(partValue, learnsetWordFields[1],
                                     known ? learnsetMove(read.learnset[i]) : noValue, 0, partAt);
              else
                addProblem(partAt + ": is no member of a learnset move");
              // An empty result is fine for null, which keeps the ROM's value, but not for a
              // refused one. In that case good goes false, the loop ends after this move, and the
              // whole learnset is left alone.
              if ((part == "level" || part == "move") && !partValue.is_null() &&
                  !(part == "level" ? row.level : row.move))
                good = false;
            }
            rows.push_back(row);
          }
          if (good)
            applyLearnset(*species, std::move(rows), memberAt);
        } else {
          addProblem(memberAt + ": is no member of a learnset");
        }
      }
    } else if (key == "tmhm" && member.is_object()) {
      if (!recordRead(read, read.tmHm.has_value(), "TM/HM", where(key)))
        continue;
      for (const auto& [name, value] : member.items()) {
        const Field* const field = fieldByKey(tmHmFields(), name);
        if (field == nullptr) {
          addProblem(file + ": " + jsonPointer(here, name) + ": is no TM/HM field");
          continue;
        }
        if (const auto given = jsonValue(value, *field, tmHmValue(read, *field), 0,
                                         file + ": " + jsonPointer(here, name)))
          setTmHm(*species, *field, *given);
      }
    } else if (key == "baseStats" || key == "evolutions" || key == "learnset" || key == "tmhm") {
      addProblem(where(key) + ": is not what the export writes there (" +
                 (key == "evolutions" ? "a list of at most 5 entries" : "an object") + ")");
    } else {
      addProblem(where(key) + ": is no member of a species");
    }
  }
}

} // namespace vendrel::cli
