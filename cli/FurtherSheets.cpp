/*
 * Reads a game's move tutors, egg moves and Pokédex entries, then turns them into CSV sheets and
 * JSON members. A reading pass fills one set of optional tables, and a table whose reader fails
 * stays empty while its error text is kept for a warning. The writers take those tables as they
 * are and decide from each optional whether a sheet or member appears, so reading has to come
 * first. CSV and JSON share the same lookups for move text and Pokédex entries, which keeps both
 * formats in step.
 */
#include "cli/FurtherSheets.h"

#include "cli/CsvWriter.h"
#include "cli/ValueText.h"

namespace vendrel::cli {

namespace {

// Moves are formatted through this one learnset field, so egg moves and tutor moves get the same
// text as any other value of that field.
const Field& moveField() {
  return learnsetWordFields[1];
}

std::string moveCell(const GameNames& names, std::uint16_t move) {
  return valueCell(names, moveField(), move);
}

// The separator goes before each move but the first: two moves give "A; B", one gives "A", and a
// species without fixed tutors gets an empty cell.
std::string fixedTutorsCell(const GameNames& names, const Game& game, int species) {
  std::string cell;
  for (const std::uint16_t move : fixedTutorsOf(game, species))
    cell += (cell.empty() ? "" : "; ") + moveCell(names, move);
  return cell;
}

std::string tutorsCsv(const Game& game, const GameNames& names, const TutorTables& tutors,
                      const std::vector<SpeciesRecord>& species) {
  std::vector<int> ids;
  ids.reserve(species.size());
  for (const SpeciesRecord& record : species)
    ids.push_back(record.id);
  return tutorsSheet(game, names, tutors, ids);
}

// Writes one row per egg move rather than per species, so a species with none has no row.
// Positions count from 1 in the table's own order.
std::string eggMovesCsv(const GameNames& names, const EggMovesTable& eggMoves,
                        const std::vector<SpeciesRecord>& species) {
  CsvWriter csv;
  for (const char* caption : {"ID", "Name", "Position", "Move"})
    csv.cell(caption);
  csv.endRow();
  for (const SpeciesRecord& record : species) {
    // Indexed by species id with no range check: the table must hold a list, even an empty one,
    // for each record's id.
    const std::vector<std::uint16_t>& moves = eggMoves.moves[static_cast<std::size_t>(record.id)];
    for (std::size_t position = 0; position < moves.size(); ++position) {
      csv.cell(static_cast<std::uint32_t>(record.id));
      csv.cell(speciesName(names, record.id));
      csv.cell(static_cast<std::uint32_t>(position + 1));
      csv.cell(moveCell(names, moves[position]));
      csv.endRow();
    }
  }
  return csv.text();
}

// Entries are indexed by national number, not by species id. Returns null when the species has no
// number or the number lies past the table: with 387 entries, 386 is the last that is found. The
// pointer points into pokedex, so it must not outlive the table.
const PokedexEntry* entryOf(const GameNames& names, const PokedexTable& pokedex, int species) {
  const std::optional<int> national = pokedexEntryOf(names.nationalDex, species);
  if (!national || static_cast<std::size_t>(*national) >= pokedex.entries.size())
    return nullptr;
  return &pokedex.entries[static_cast<std::size_t>(*national)];
}

std::string pokedexCsv(const GameNames& names, const PokedexTable& pokedex,
                       const std::vector<SpeciesRecord>& species) {
  CsvWriter csv;
  for (const char* caption : {"ID", "Name", "National dex", "Category"})
    csv.cell(caption);
  // The first two fields stand before the description and the rest after it. The rows below repeat
  // this order by hand, so a change here needs the same change there.
  const std::span<const Field> fields = pokedex.fields();
  csv.cell(fields[0].caption);
  csv.cell(fields[1].caption);
  csv.cell("Description");
  if (pokedex.twoPages)
    csv.cell("Description 2");
  for (const Field& field : fields.subspan(2))
    csv.cell(field.caption);
  csv.endRow();
  for (const SpeciesRecord& record : species) {
    const PokedexEntry* const entry = entryOf(names, pokedex, record.id);
    if (entry == nullptr)
      continue;
    const PokedexValues values = pokedexValues(pokedex, *entry);
    csv.cell(static_cast<std::uint32_t>(record.id));
    csv.cell(speciesName(names, record.id));
    csv.cell(static_cast<std::uint32_t>(values.national));
    csv.cell(values.category);
    csv.cell(values.fields[0]);
    csv.cell(values.fields[1]);
    csv.cell(values.description);
    // The table, not the entry, decides on this column. An entry without a second page writes an
    // empty cell, or its later fields would slide one column to the left.
    if (pokedex.twoPages)
      csv.cell(values.secondPage.value_or(""));
    for (std::size_t field = 2; field < values.fields.size(); ++field)
      csv.cell(values.fields[field]);
    csv.endRow();
  }
  return csv.text();
}

} // namespace

namespace {

// Without pokedex, the Pokédex's place is checked alone and the table left out.
FurtherTables readTables(OpenedRom& opened, bool pokedex) {
  FurtherTables tables;
  // Each table has its own try, so one failure does not stop the next read. The assignment happens
  // only after the reader returns, which leaves the table empty on an error. Exceptions other than
  // GameDataError pass through to the caller.
  const auto read = [&](auto& table, std::string_view name, auto reader) {
    try {
      table = reader(*opened.rom, opened.game);
    } catch (const GameDataError& error) {
      tables.unread.push_back(std::string(name) + ": " + error.what());
    }
  };
  read(tables.tutors, "move tutors", [&opened](RomSource& rom, const Game& game) {
    return readTutors(rom, game, &opened.layout);
  });
  read(tables.eggMoves, "egg moves", readEggMoves);
  if (!pokedex)
    read(tables.pokedex, "Pokédex entries", [](RomSource& rom, const Game& game) {
      // Throws into the same catch as a full read, so a bad place is reported under the same table
      // name.
      checkPokedexPlace(rom, game);
      return std::optional<PokedexTable>();
    });
  else
    read(tables.pokedex, "Pokédex entries", readPokedex);
  return tables;
}

} // namespace

FurtherTables readFurtherTables(OpenedRom& opened) {
  return readTables(opened, true);
}

FurtherTables readFurtherTablesButPokedex(OpenedRom& opened) {
  return readTables(opened, false);
}

void warnOfUnreadTables(const OpenedRom& opened, const FurtherTables& tables, std::ostream& err) {
  for (const std::string& unread : tables.unread)
    err << "vendrel-cli: warning: " << opened.path.string() << ": " << unread << "; left out\n";
}

std::string tutorKey(const TutorTables& tutors, int tutor) {
  const std::string number = std::to_string(tutor + 1);
  // The width follows the number of tutors, not this tutor's number: tutor 0 is "Tutor01" among 99
  // and "Tutor001" among 100.
  const std::size_t digits = std::to_string(tutors.tutorCount()).size() < 3 ? 2 : 3;
  // The comparison keeps the unsigned subtraction from wrapping when the number is longer than the
  // width, as with tutor 1000.
  return "Tutor" + std::string(digits > number.size() ? digits - number.size() : 0, '0') + number;
}

std::string tutorCaption(const GameNames& names, const TutorTables& tutors, int tutor) {
  std::string key = tutorKey(tutors, tutor);
  if (!tutors.movesKnown)
    return key;
  const std::uint16_t move = tutors.moves[static_cast<std::size_t>(tutor)];
  const std::string* const name = names.moves.name(move);
  // A move with no name, or an empty one, leaves the bare key, so the caption never ends in a
  // space.
  return name != nullptr && !name->empty() ? key + " " + *name : key;
}

std::vector<std::string> taughtByTutors(const GameNames& names, const TutorTables& tutors,
                                        int species) {
  std::vector<std::string> taught;
  for (int tutor = 0; tutor < tutors.tutorCount(); ++tutor)
    if (tutors.teaches(species, tutor))
      taught.push_back(tutors.movesKnown
                           ? moveCell(names, tutors.moves[static_cast<std::size_t>(tutor)])
                           : tutorKey(tutors, tutor));
  return taught;
}

std::string tutorsSheet(const Game& game, const GameNames& names, const TutorTables& tutors,
                        std::span<const int> ids) {
  CsvWriter csv;
  csv.cell("ID");
  csv.cell("Name");
  for (int tutor = 0; tutor < tutors.tutorCount(); ++tutor)
    csv.cell(tutorCaption(names, tutors, tutor));
  csv.cell(fixedTutorsColumn);
  csv.endRow();
  for (const int id : ids) {
    csv.cell(static_cast<std::uint32_t>(id));
    csv.cell(speciesName(names, id));
    // Runs over the same tutor range as the header, so each 0 or 1 falls under its own tutor's
    // caption.
    for (int tutor = 0; tutor < tutors.tutorCount(); ++tutor)
      csv.cell(tutors.teaches(id, tutor) ? 1U : 0U);
    csv.cell(fixedTutorsCell(names, game, id));
    csv.endRow();
  }
  return csv.text();
}

// A table that was read gives a sheet even when no species has a row in it; that sheet holds the
// header alone.
std::vector<CsvFile> furtherCsv(const Game& game, const GameNames& names,
                                const FurtherTables& tables,
                                const std::vector<SpeciesRecord>& species) {
  std::vector<CsvFile> files;
  if (tables.tutors)
    files.push_back({std::string(tutorsFile), tutorsCsv(game, names, *tables.tutors, species)});
  if (tables.eggMoves)
    files.push_back({std::string(eggMovesFile), eggMovesCsv(names, *tables.eggMoves, species)});
  if (tables.pokedex)
    files.push_back({std::string(pokedexFile), pokedexCsv(names, *tables.pokedex, species)});
  return files;
}

// Expects the species' object to be open already and leaves it open for the caller to end.
void writeFurtherJson(JsonWriter& json, const Game& game, const GameNames& names,
                      const FurtherTables& tables, int species) {
  if (tables.tutors) {
    json.key("tutors");
    json.beginArray();
    for (int tutor = 0; tutor < tables.tutors->tutorCount(); ++tutor)
      json.value(tables.tutors->teaches(species, tutor));
    json.end();
    json.key("fixedTutors");
    json.beginArray();
    for (const std::uint16_t move : fixedTutorsOf(game, species))
      json.value(moveCell(names, move));
    json.end();
  }
  // The key is written either way: an empty array means the species has no egg moves, null that
  // there is no table.
  json.key("eggMoves");
  if (tables.eggMoves) {
    json.beginArray();
    for (const std::uint16_t move : tables.eggMoves->moves[static_cast<std::size_t>(species)])
      writeValueJson(json, names, moveField(), move);
    json.end();
  } else {
    json.null();
  }
  json.key("pokedex");
  const PokedexEntry* const entry =
      tables.pokedex ? entryOf(names, *tables.pokedex, species) : nullptr;
  // This return ends the whole method, so a member added after "pokedex" would be lost for species
  // without an entry.
  if (entry == nullptr) {
    json.null();
    return;
  }
  const PokedexValues values = pokedexValues(*tables.pokedex, *entry);
  json.beginObject();
  json.member("national", values.national);
  json.member("category", values.category);
  const std::span<const Field> fields = tables.pokedex->fields();
  for (std::size_t field = 0; field < fields.size(); ++field)
    json.member(fields[field].key, values.fields[field]);
  json.member("description", values.description);
  // Unlike the CSV column, the member is simply left out when the entry has no second page.
  if (values.secondPage)
    json.member("description2", *values.secondPage);
  json.end();
}

} // namespace vendrel::cli
