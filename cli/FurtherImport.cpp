/*
 * Takes edits to tutors, egg moves and Pokédex entries from CSV or JSON, checks them, and works
 * out the bytes to write. Reading fills one map per table with complete new values for each
 * species, starting tutors and Pokédex entries from what the game holds so that whatever the input
 * omits stays as it was. Claims stop a species' table from being given twice. Bad input is noted
 * in problems_ and reading goes on, so one run can report many mistakes. plan runs after the
 * reading, compares the maps with the game's tables and returns guarded bytes without writing
 * them.
 */
#include "cli/FurtherImport.h"

#include "cli/ValueText.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace vendrel::cli {

namespace {

// The whole text must be digits: "12a", "-3", " 5" and empty text give nothing, and so does a
// number above 4294967295. Leading zeros are accepted, so "007" is 7.
std::optional<std::uint32_t> decimal(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    return std::nullopt;
  return value;
}

// Counts rows from 1 with the header as row 1, as a spreadsheet does, so the first row of data is
// row 2.
std::string rowPlace(const std::string& file, std::size_t row) {
  return file + ": row " + std::to_string(row + 1);
}

// Reads row 0, so the table must have at least one row; readCsv makes sure of it.
std::vector<std::string> headerOf(const CsvTable& table) {
  std::vector<std::string> header;
  const CsvRow row = table.row(0);
  for (std::size_t cell = 0; cell < row.size(); ++cell)
    header.emplace_back(withoutFormulaGuard(row[cell]));
  // Empty captions are dropped only from the end. One in the middle stays, because a caption's
  // index has to match its column in the rows.
  while (!header.empty() && header.back().empty())
    header.pop_back();
  return header;
}

// Gives header.size() when the caption is missing, which callers test for. The match is exact, and
// the first of two equal captions wins.
std::size_t columnOf(const std::vector<std::string>& header, std::string_view caption) {
  return static_cast<std::size_t>(std::find(header.begin(), header.end(), caption) -
                                  header.begin());
}

// A row may be shorter than the header; its missing cells read as empty.
std::string_view cellOf(const CsvRow& row, std::size_t column) {
  return column < row.size() ? withoutFormulaGuard(row[column]) : std::string_view();
}

// "Tutor07", "Tutor07 THUNDER WAVE" or "Tutor107": tutor 6 or 106, two or three digits;
// nothing for any other caption.
std::optional<int> tutorOfCaption(std::string_view caption) {
  if (caption.substr(0, 5) != "Tutor")
    return std::nullopt;
  const std::string_view rest = caption.substr(5);
  // Without a space, find gives npos and the whole rest is taken as digits. "Tutor7" fails for
  // having one digit, and "Tutor00" because tutors count from 1.
  const std::string_view digits = rest.substr(0, rest.find(' '));
  const std::optional<std::uint32_t> number = decimal(digits);
  if (!number || *number == 0 || digits.size() < 2 || digits.size() > 3)
    return std::nullopt;
  return static_cast<int>(*number) - 1;
}

} // namespace

// The callable keeps a reference to otherNames, so those names must outlive the editor.
FurtherEditor::FurtherEditor(const Game& game, const GameNames& names, const GameNames& otherNames,
                             FurtherTables read, int species)
    : FurtherEditor(
          game, names, [&otherNames]() -> const GameNames& { return otherNames; }, std::move(read),
          species) {}

// The other names come through a callable so that they need not be loaded up front: it is called
// only when the game's own names do not settle a value.
FurtherEditor::FurtherEditor(const Game& game, const GameNames& names,
                             std::function<const GameNames&()> otherNames, FurtherTables read,
                             int species)
    : game_(game), names_(names), otherNames_(std::move(otherNames)), read_(std::move(read)),
      speciesCount_(species) {}

// For CSV input, where the place is already complete text and no member needs adding.
bool FurtherEditor::claim(std::string_view table, int species, const std::string& where) {
  return addClaim(table, species, where, {});
}

// For JSON input: the species' place and the member are kept apart and joined into a pointer only
// if a problem has to be reported.
bool FurtherEditor::claimMember(std::string_view table, int species,
                                const std::string& speciesPlace, std::string_view member) {
  return addClaim(table, species, speciesPlace, member);
}

// Returns true for the first claim of a table by a species. A later one is refused with a problem
// naming both places, and the first claim stays as it was.
bool FurtherEditor::addClaim(std::string_view table, int species, const std::string& place,
                             std::string_view member) {
  // The tables claimed, by their number in the key.
  static constexpr std::array<std::string_view, 4> tables = {"tutors", "fixedTutors", "egg moves",
                                                             "Pokédex entry values"};
  const auto number =
      static_cast<std::uint64_t>(std::find(tables.begin(), tables.end(), table) - tables.begin());
  // Claims in a row from the same place share one stored text, so a species in JSON that gives
  // several tables stores its place once.
  if (claimPlaces_.empty() || claimPlaces_.back() != place)
    claimPlaces_.push_back(place);
  // The table's number fills the upper 32 bits of the key and the species the lower. Egg moves are
  // number 2, so species 25 gets 2 * 4294967296 + 25 = 8589934617. A table name missing from the
  // list above would get number 4, so new tables need an entry there.
  const auto [at, added] = claims_.try_emplace(number << 32 | static_cast<std::uint32_t>(species),
                                               Claim{claimPlaces_.size() - 1, member});
  if (!added) {
    const auto text = [&](const Claim& claim) {
      const std::string& given = claimPlaces_[claim.place];
      return claim.member.empty() ? given : jsonPointer(given, claim.member);
    };
    problems_.push_back(text(Claim{claimPlaces_.size() - 1, member}) + ": the " +
                        std::string(table) + " of species " + std::to_string(species) +
                        " are given already, at " + text(at->second));
  }
  return added;
}

// Row 0 is the header, so data starts at 1. A row whose species is invalid or already claimed is
// skipped with its problem noted; the others are counted and handed to read, even if some of their
// cells turn out to be wrong.
template <class Read>
void FurtherEditor::forEachSpeciesRow(const std::string& file, const CsvTable& table,
                                      std::size_t idColumn, std::size_t nameColumn,
                                      std::string_view claimed, Read&& read) {
  for (std::size_t index = 1; index < table.rowCount(); ++index) {
    const CsvRow row = table.row(index);
    const std::string where = rowPlace(file, index);
    const std::optional<int> species =
        speciesOfRow(cellOf(row, idColumn), cellOf(row, nameColumn), where);
    if (!species || !claim(claimed, *species, where))
      continue;
    ++rows_;
    read(row, where, *species);
  }
}

// The starting point of an edit, so that tutors the input does not mention keep their bits.
// read_.tutors must hold a value, which both callers check first.
TutorEdit FurtherEditor::tutorsAsRead(int species) const {
  TutorEdit edit;
  edit.species = species;
  for (int tutor = 0; tutor < read_.tutors->tutorCount(); ++tutor)
    edit.tutors.push_back(read_.tutors->teaches(species, tutor));
  edit.fixed = fixedTutorsOf(game_, species);
  return edit;
}

bool FurtherEditor::isFurtherFile(std::string_view fileName) {
  return fileName == tutorsFile || fileName == eggMovesFile || fileName == pokedexFile;
}

// The ID decides the species and the name only confirms it, which catches rows whose IDs have
// slipped. An empty or absent name is accepted, and so is the species' name in either set of
// names.
std::optional<int> FurtherEditor::speciesOfRow(std::string_view idText, std::string_view name,
                                               const std::string& where) {
  const std::optional<std::uint32_t> id = decimal(idText);
  if (!id || *id >= static_cast<std::uint32_t>(speciesCount_)) {
    problems_.push_back(where + ": \"" + std::string(idText) + "\" is no species ID (0 to " +
                        std::to_string(speciesCount_ - 1) + ")");
    return std::nullopt;
  }
  const auto species = static_cast<int>(*id);
  if (!name.empty() && name != speciesName(names_, species) &&
      name != speciesName(otherNames_(), species)) {
    problems_.push_back(where + ": species " + std::to_string(species) + " is " +
                        speciesName(names_, species) + ", not " + std::string(name));
    return std::nullopt;
  }
  return species;
}

// Tries the text as a number, then as a name in the game's own names, then in the other ones. Move
// 0 is refused.
std::optional<std::uint16_t> FurtherEditor::move(std::string_view text, const std::string& where) {
  std::optional<std::uint32_t> value = decimal(text);
  if (!value)
    value = names_.moves.valueOf(text);
  if (!value)
    value = otherNames_().moves.valueOf(text);
  // A move of this kind of names is one of either kind: the other names are read only else.
  const auto moveCount = [&] { return std::max(names_.moves.size(), otherNames_().moves.size()); };
  // The second bound is asked only if the first fails. If the game's names had 355 moves and the
  // others 470, 354 would pass at once, 400 only after the other names were fetched, and 470 not
  // at all.
  if (!value || *value == 0 || (*value >= names_.moves.size() && *value >= moveCount())) {
    problems_.push_back(where + ": \"" + std::string(text) + "\" is no move (1 to " +
                        std::to_string(moveCount() - 1) + ", or a move's unique name)");
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(*value);
}

// Takes a bare number, a name, or an object with a "value" member, the form in which the export
// pairs a number with its name. Only the value counts there; a name beside it is not compared.
std::optional<std::uint16_t> FurtherEditor::jsonMove(const JsonValue& value,
                                                     const std::string& where) {
  const std::optional<JsonValue> coded = value.find("value");
  const JsonValue number = coded ? *coded : value;
  // The number goes through move as text, so it meets the same limits and messages as a CSV cell.
  if (number.isUnsigned())
    return move(std::to_string(number.unsignedValue()), where);
  if (number.isString())
    return move(number.string(), where);
  problems_.push_back(where + ": is not a move (a number, a name or {\"value\": n})");
  return std::nullopt;
}

// Reads a list such as "SURF; 57", parted by semicolons with spaces around each part ignored. One
// bad part makes the whole list fail, so the caller keeps the species' moves as they were; empty
// text is a valid, empty list.
std::optional<std::vector<std::uint16_t>> FurtherEditor::fixedMoves(std::string_view text,
                                                                    const std::string& where) {
  std::vector<std::uint16_t> moves;
  for (std::size_t from = 0; from < text.size();) {
    // Without another semicolon, end is the size of the text and from then steps past it, ending
    // the loop. In "SURF;" from becomes 5, the size, so one closing semicolon adds no move.
    const std::size_t end = std::min(text.find(';', from), text.size());
    std::string_view part = text.substr(from, end - from);
    while (!part.empty() && part.front() == ' ')
      part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ')
      part.remove_suffix(1);
    const std::optional<std::uint16_t> given = move(part, where);
    if (!given)
      return std::nullopt;
    moves.push_back(*given);
    from = end + 1;
  }
  return moves;
}

void FurtherEditor::readCsv(const std::filesystem::path& file, const CsvTable& table) {
  const std::string path = file.string();
  // Must come before headerOf, which reads the first row.
  if (table.rowCount() == 0) {
    problems_.push_back(path + ": is empty, without even a header row");
    return;
  }
  const std::vector<std::string> header = headerOf(table);
  const std::string name = file.filename().string();
  // A name other than the first two is read as the Pokédex file, so callers are expected to ask
  // isFurtherFile first.
  if (name == tutorsFile)
    readTutorsCsv(path, table, header);
  else if (name == eggMovesFile)
    readEggMovesCsv(path, table, header);
  else
    readPokedexCsv(path, table, header);
}

void FurtherEditor::readTutorsCsv(const std::string& file, const CsvTable& table,
                                  const std::vector<std::string>& header) {
  if (!read_.tutors) {
    problems_.push_back(file + ": the game has no move tutors (or its tables file gives none)");
    return;
  }
  // One entry per header column, empty where the column is not a tutor, so that the row loop can
  // use the same index for both. A tutor the game does not have rejects the file before a row is
  // read.
  std::vector<std::optional<int>> tutorColumns;
  for (const std::string& caption : header) {
    const std::optional<int> tutor = tutorOfCaption(caption);
    if (tutor && *tutor >= read_.tutors->tutorCount()) {
      problems_.push_back(file + ": row 1: " + caption + ": the game has " +
                          std::to_string(read_.tutors->tutorCount()) + " tutors");
      return;
    }
    tutorColumns.push_back(tutor);
  }
  const std::size_t idColumn = columnOf(header, "ID"), nameColumn = columnOf(header, "Name"),
                    fixedColumn = columnOf(header, fixedTutorsColumn);
  if (idColumn == header.size()) {
    problems_.push_back(file + ": row 1: has no ID column");
    return;
  }
  const auto readRow = [&](const CsvRow& row, const std::string& where, int species) {
    // Tutors without a column in the file keep what the game has.
    TutorEdit edit = tutorsAsRead(species);
    for (std::size_t column = 0; column < tutorColumns.size(); ++column) {
      if (!tutorColumns[column])
        continue;
      const std::string_view cell = cellOf(row, column);
      // An empty cell is a mistake too; it does not mean 0. The bit stays as read and the other
      // cells of the row are still checked.
      if (cell != "0" && cell != "1") {
        problems_.push_back(where + ": " + header[column] + ": \"" + std::string(cell) +
                            "\" is not 0 or 1");
        continue;
      }
      edit.tutors[static_cast<std::size_t>(*tutorColumns[column])] = cell == "1";
    }
    // The column is optional. When it is present an empty cell clears the species' fixed moves,
    // while a cell that fails to parse leaves them alone.
    if (fixedColumn != header.size())
      if (const auto fixed = fixedMoves(cellOf(row, fixedColumn), where))
        edit.fixed = *fixed;
    tutors_[species] = std::move(edit);
  };
  forEachSpeciesRow(file, table, idColumn, nameColumn, "tutors", readRow);
}

void FurtherEditor::readEggMovesCsv(const std::string& file, const CsvTable& table,
                                    const std::vector<std::string>& header) {
  if (!read_.eggMoves) {
    problems_.push_back(file + ": the game's tables file gives no egg moves");
    return;
  }
  const std::size_t idColumn = columnOf(header, "ID"), nameColumn = columnOf(header, "Name"),
                    positionColumn = columnOf(header, "Position"),
                    moveColumn = columnOf(header, "Move");
  if (idColumn == header.size() || positionColumn == header.size() || moveColumn == header.size()) {
    problems_.push_back(file + ": row 1: needs the columns ID, Position and Move");
    return;
  }
  // A species' rows give its whole list, in the order of their positions.
  std::map<int, std::map<std::uint32_t, std::uint16_t>> given;
  // A species has one row per move here, so forEachSpeciesRow does not fit: it would refuse the
  // second row as a repeated claim. The rows are gathered first and each species is claimed once
  // afterwards.
  for (std::size_t index = 1; index < table.rowCount(); ++index) {
    const CsvRow row = table.row(index);
    const std::string where = rowPlace(file, index);
    const std::optional<int> species =
        speciesOfRow(cellOf(row, idColumn), cellOf(row, nameColumn), where);
    if (!species)
      continue;
    ++rows_;
    const std::optional<std::uint32_t> position = decimal(cellOf(row, positionColumn));
    if (!position || *position == 0) {
      problems_.push_back(where + ": Position: \"" + std::string(cellOf(row, positionColumn)) +
                          "\" is not a position from 1");
      continue;
    }
    const std::optional<std::uint16_t> taught = move(cellOf(row, moveColumn), where + ": Move");
    if (!taught)
      continue;
    // emplace keeps the move given first for a position and reports the second.
    if (!given[*species].emplace(*position, *taught).second)
      problems_.push_back(where + ": species " + std::to_string(*species) + " has position " +
                          std::to_string(*position) + " twice");
  }
  // Only species with at least one usable row arrive here. A species left out keeps its list, so a
  // CSV cannot empty one, whereas an empty JSON list can.
  for (const auto& [species, positions] : given) {
    if (!claim("egg moves", species, file))
      continue;
    std::vector<std::uint16_t> moves;
    for (const auto& [position, taught] : positions) {
      // The map yields positions in rising order, so each must be one more than the moves taken so
      // far. With 1, 2 and 4 the third is compared with 3 and reported, and only the first two
      // moves are stored.
      if (position != moves.size() + 1) {
        problems_.push_back(file + ": species " + std::to_string(species) +
                            ": the positions do not run 1, 2, 3, ... without a gap");
        break;
      }
      moves.push_back(taught);
    }
    eggMoves_[species] = std::move(moves);
  }
}

// Gives the species' values for editing, or null after noting why there are none. where is a
// callable so that its text is made only for a problem.
template <class Place> PokedexValues* FurtherEditor::pokedexOf(int species, const Place& where) {
  if (!read_.pokedex) {
    problems_.push_back(where() + ": the game's tables file gives no Pokédex entries");
    return nullptr;
  }
  const std::optional<int> national = pokedexEntryOf(names_.nationalDex, species);
  if (!national || static_cast<std::size_t>(*national) >= read_.pokedex->entries.size()) {
    problems_.push_back(where() + ": species " + std::to_string(species) + " has no Pokédex entry");
    return nullptr;
  }
  // try_emplace leaves an existing entry alone, so a second call returns the values with the edits
  // made so far and not a fresh copy from the game.
  auto [at, added] = pokedex_.try_emplace(
      species,
      pokedexValues(*read_.pokedex, read_.pokedex->entries[static_cast<std::size_t>(*national)]));
  return &at->second;
}

void FurtherEditor::readPokedexCsv(const std::string& file, const CsvTable& table,
                                   const std::vector<std::string>& header) {
  const std::size_t idColumn = columnOf(header, "ID"), nameColumn = columnOf(header, "Name"),
                    dexColumn = columnOf(header, "National dex");
  if (idColumn == header.size()) {
    problems_.push_back(file + ": row 1: has no ID column");
    return;
  }
  // Checked once for the header, since an entry with one page has nowhere to keep a second text.
  if (read_.pokedex && !read_.pokedex->twoPages &&
      columnOf(header, "Description 2") != header.size()) {
    problems_.push_back(file + ": row 1: Description 2: the game's entries have one page");
    return;
  }
  const auto readRow = [&](const CsvRow& row, const std::string& where, int species) {
    PokedexValues* const values = pokedexOf(species, [&] { return where; });
    if (values == nullptr)
      return;
    // The column may stay in an exported file but has to match. An empty or non-numeric cell is
    // unequal as well, and the rest of the row is still read.
    if (dexColumn != header.size() &&
        decimal(cellOf(row, dexColumn)) != static_cast<std::uint32_t>(values->national))
      problems_.push_back(where + ": National dex: the number comes from the game's own table "
                                  "and is not changed by an import");
    // Goes by caption, so columns may come in any order and be left out. A caption that matches
    // nothing is ignored.
    for (std::size_t column = 0; column < header.size(); ++column) {
      const std::string_view cell = cellOf(row, column);
      const std::string& caption = header[column];
      if (caption == "Category")
        values->category = cell;
      else if (caption == "Description")
        values->description = cell;
      else if (caption == "Description 2")
        values->secondPage = std::string(cell);
      const std::span<const Field> fields = read_.pokedex->fields();
      for (std::size_t field = 0; field < fields.size(); ++field) {
        if (fields[field].caption != caption)
          continue;
        if (const std::optional<std::uint32_t> number = decimal(cell))
          values->fields[field] = *number;
        else
          problems_.push_back(where + ": " + caption + ": \"" + std::string(cell) +
                              "\" is not a number");
      }
    }
  };
  forEachSpeciesRow(file, table, idColumn, nameColumn, "Pokédex entry values", readRow);
}

// The result tells whether the key belongs to the further tables, not whether it was valid: a
// known key with bad content still gives true, with a problem noted.
bool FurtherEditor::readJson(std::string_view key, const JsonValue& member, int species,
                             const std::string& speciesPlace) {
  if (key != "tutors" && key != "fixedTutors" && key != "eggMoves" && key != "pokedex")
    return false;
  // The member's place, put into words when a problem or a move's check needs it.
  std::string whereText;
  const auto where = [&]() -> const std::string& {
    if (whereText.empty())
      whereText = jsonPointer(speciesPlace, key);
    return whereText;
  };
  if (key == "tutors" || key == "fixedTutors") {
    if (!read_.tutors) {
      problems_.push_back(where() +
                          ": the game has no move tutors (or its tables file gives none)");
      return true;
    }
    // "tutors" and "fixedTutors" fill the same edit. Whichever comes first loads the game's
    // values, and the other must not load them again or it would undo what the first one set.
    auto [at, added] = tutors_.try_emplace(species);
    TutorEdit& edit = at->second;
    if (added)
      edit = tutorsAsRead(species);
    if (!member.isArray()) {
      problems_.push_back(where() + ": is not a list");
      return true;
    }
    // The two keys are claimed under separate names, so a species may give both, but neither of
    // them twice.
    if (!claimMember(key == "tutors" ? "tutors" : "fixedTutors", species, speciesPlace,
                     key == "tutors" ? "tutors" : "fixedTutors"))
      return true;
    if (key == "fixedTutors") {
      // The list replaces the game's fixed moves outright. An entry that is no move is reported
      // and left out.
      edit.fixed.clear();
      for (const JsonValue value : member)
        if (const std::optional<std::uint16_t> taught = jsonMove(value, where()))
          edit.fixed.push_back(*taught);
      return true;
    }
    // Tutors are matched by position alone, so a list of another length cannot be assigned and
    // leaves the bits unchanged.
    if (member.size() != edit.tutors.size()) {
      problems_.push_back(where() + ": has " + std::to_string(member.size()) +
                          " entries; the game has " + std::to_string(edit.tutors.size()) +
                          " tutors");
      return true;
    }
    for (std::size_t tutor = 0; tutor < member.size(); ++tutor) {
      if (!member[tutor].isBoolean())
        problems_.push_back(where() + "/" + std::to_string(tutor) + ": is not true or false");
      else
        edit.tutors[tutor] = member[tutor].boolean();
    }
    return true;
  }
  if (key == "eggMoves") {
    if (!read_.eggMoves) {
      problems_.push_back(where() + ": the game's tables file gives no egg moves");
      return true;
    }
    if (!member.isArray()) {
      problems_.push_back(where() + ": is not a list");
      return true;
    }
    // Claimed before the moves are read, so a repeated list neither replaces the first nor reports
    // its own moves.
    if (!claimMember("egg moves", species, speciesPlace, "eggMoves"))
      return true;
    std::vector<std::uint16_t> moves;
    for (std::size_t i = 0; i < member.size(); ++i)
      if (const auto taught = jsonMove(member[i], where() + "/" + std::to_string(i)))
        moves.push_back(*taught);
    eggMoves_[species] = std::move(moves);
    return true;
  }
  if (key != "pokedex")
    return false;
  // pokedexOf adds its own problem, so it is asked only for an object; otherwise a member of the
  // wrong type could be reported twice.
  PokedexValues* const values = member.isObject() ? pokedexOf(species, where) : nullptr;
  if (!member.isObject()) {
    problems_.push_back(where() + ": is not an object");
    return true;
  }
  if (values == nullptr || !claimMember("Pokédex entry values", species, speciesPlace, "pokedex"))
    return true;
  const std::span<const Field> fields = read_.pokedex->fields();
  for (const JsonValue value : member) {
    const std::string_view name = value.key();
    // The member's place, put into words only for a problem.
    const auto at = [&] { return where() + "/" + std::string(name); };
    // The export includes this number, so it is accepted as long as it is unchanged.
    if (name == "national") {
      if (!value.sameNumber(values->national))
        problems_.push_back(at() + ": the number comes from the game's own table and is not "
                                   "changed by an import");
    } else if (name == "category" || name == "description" ||
               (name == "description2" && values->secondPage)) {
      if (!value.isString()) {
        problems_.push_back(at() + ": is not a text");
        continue;
      }
      std::string& text = name == "category"      ? values->category
                          : name == "description" ? values->description
                                                  : *values->secondPage;
      text = value.string();
    } else {
      const auto field = std::find_if(fields.begin(), fields.end(),
                                      [&](const Field& known) { return known.key == name; });
      // Also reached by "description2" in a game with one page, which is thus reported as no
      // member. A number above 32 bits is held at 0xFFFFFFFF; a plain cast would turn 4294967296
      // into 0 and hide that it is too large.
      if (field == fields.end())
        problems_.push_back(at() + ": is no member of a Pokédex entry");
      else if (!value.isUnsigned())
        problems_.push_back(at() + ": is not a number");
      else
        values->fields[static_cast<std::size_t>(field - fields.begin())] =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(value.unsignedValue(), 0xFFFFFFFF));
    }
  }
  return true;
}

FurtherValues FurtherEditor::readValues(int species) const {
  return furtherValuesOf(game_, names_, read_, species);
}

// Lays the gathered edits over the game's values, table by table. tutorTables still points into
// this editor, so the result must not outlive it.
FurtherValues FurtherEditor::editedValues(int species) const {
  FurtherValues values = readValues(species);
  if (const auto tutors = tutors_.find(species); tutors != tutors_.end()) {
    values.tutors = tutors->second.tutors;
    values.fixedTutors = tutors->second.fixed;
  }
  if (const auto moves = eggMoves_.find(species); moves != eggMoves_.end())
    values.eggMoves = moves->second;
  if (const auto entry = pokedex_.find(species); entry != pokedex_.end())
    values.pokedex = entry->second;
  return values;
}

// Plans from the gathered edits only and changes nothing in the editor. Problems found while
// reading are not copied into the plan, so a caller has to look at those as well.
FurtherEditor::Plan FurtherEditor::plan(RomSource& rom, const FoundTables& found, bool cleanLayout,
                                        bool repoint, const RepointSpace& space,
                                        const std::vector<Extent>& takenByImport) const {
  Plan plan;
  const auto take = [&](TablePlan part) {
    plan.bytes.insert(plan.bytes.end(), part.bytes.begin(), part.bytes.end());
    plan.problems.insert(plan.problems.end(), part.problems.begin(), part.problems.end());
  };
  // Notes each species once, however many of its tables change.
  const auto changed = [&](int species) {
    if (std::find(plan.changedSpecies.begin(), plan.changedSpecies.end(), species) ==
        plan.changedSpecies.end())
      plan.changedSpecies.push_back(species);
  };

  if (read_.tutors && !tutors_.empty()) {
    std::vector<TutorEdit> edits;
    for (const auto& [species, edit] : tutors_) {
      if (edit.tutors != readValues(species).tutors)
        changed(species);
      // Edits equal to the game's values are passed on too; only the list of changed species
      // leaves them out.
      edits.push_back(edit);
    }
    take(planTutorEdits(game_, *read_.tutors, edits));
  }

  if (read_.eggMoves && !eggMoves_.empty()) {
    // The planner takes the lists of all species, so the edits are laid over a copy of the full
    // table.
    std::vector<std::vector<std::uint16_t>> edited = read_.eggMoves->moves;
    for (const auto& [species, moves] : eggMoves_) {
      if (edited[static_cast<std::size_t>(species)] != moves)
        changed(species);
      edited[static_cast<std::size_t>(species)] = moves;
    }
    const FoundTable* const table = found.find(TableKey::EggMoves);
    const EggMovesWriting writing = table != nullptr ? eggMovesWriting(*table, cleanLayout)
                                                     : EggMovesWriting{true, cleanLayout};
    take(planEggMoves(*read_.eggMoves, edited, writing));
  }

  if (read_.pokedex && !pokedex_.empty()) {
    std::vector<PokedexValues> edited;
    for (const auto& [species, values] : pokedex_) {
      const PokedexValues was = pokedexValues(
          *read_.pokedex, read_.pokedex->entries[static_cast<std::size_t>(values.national)]);
      // An entry may be in the map without differing, for example after importing an untouched
      // export. Such entries are dropped, so their texts are not planned again.
      if (was == values)
        continue;
      changed(species);
      edited.push_back(values);
    }
    TextRoom room;
    room.repoint = repoint;
    // Free space is searched for only when texts may move and a range is given. Known tables,
    // bytes this import already uses and the present Pokédex texts all count as taken; without
    // them a moved text could land on data still in use.
    if (repoint && space.range) {
      std::vector<std::pair<std::int64_t, std::int64_t>> taken = space.tables;
      for (const Extent& extent : takenByImport)
        taken.emplace_back(extent.first, extent.end);
      for (const Extent& extent : read_.pokedex->textExtents())
        taken.emplace_back(extent.first, extent.end);
      for (const auto& [first, end] :
           findFreeSpace(rom, space.range->first, space.range->second, taken))
        room.freeRuns.push_back({first, end});
    }
    // A text that does not fit comes back in needsRepoint and is turned into a problem with the
    // option that would allow the move.
    PokedexPlan texts = planPokedex(*read_.pokedex, edited, room);
    for (const std::string& name : texts.needsRepoint)
      texts.problems.push_back(name + "; --repoint moves it there");
    // Copied out before texts is moved into take, which collects only bytes and problems.
    plan.pointerBytes = texts.pointerBytes;
    take(std::move(texts));
  }
  // The tables were appended one after another, so the bytes are put in order of offset across all
  // of them at the end.
  std::sort(plan.bytes.begin(), plan.bytes.end(),
            [](const GuardedByte& a, const GuardedByte& b) { return a.offset < b.offset; });
  return plan;
}

} // namespace vendrel::cli
