/*
 * Compares what two ROMs hold for a species in the tutor, egg move and Pokédex tables, and lists
 * the differences as text. Tables are read first, the second ROM beside the first so that Pokédex
 * entries with equal bytes get marked. furtherAlike then settles unchanged species cheaply from
 * raw data and those marks; for the others furtherValuesOf decodes the values and furtherChanges
 * compares them. A table that is missing or unreadable leaves an empty optional, which each step
 * tests before use.
 */
#include "cli/FurtherDiff.h"

#include "cli/ValueText.h"

#include <algorithm>

namespace vendrel::cli {

namespace {

// The separator is added only once there is text before it. An empty list reads "none", so that a
// change from or to no egg moves does not show as a blank.
std::string movesText(const GameNames& names, const std::vector<std::uint16_t>& moves) {
  std::string text;
  for (const std::uint16_t move : moves)
    text += (text.empty() ? "" : ", ") + valueCell(names, learnsetWordFields[1], move);
  return text.empty() ? "none" : text;
}

// A line break is shown as a backslash and an n, which keeps a text of several lines on one line
// of the diff. The quotes make empty texts and spaces at the ends visible.
std::string shownText(const std::string& text) {
  std::string shown = "\"";
  for (const char c : text)
    shown += c == '\n' ? std::string("\\n") : std::string(1, c);
  return shown + "\"";
}

} // namespace

// Each part stays empty when its table is absent. The species must be a valid index, since the egg
// move lists are indexed without a check.
FurtherValues furtherValuesOf(const Game& game, const GameNames& names, const FurtherTables& tables,
                              int species) {
  FurtherValues values;
  if (tables.tutors) {
    // Points into the caller's tables, which therefore have to outlive the returned values.
    values.tutorTables = &*tables.tutors;
    values.tutors.emplace();
    for (int tutor = 0; tutor < tables.tutors->tutorCount(); ++tutor)
      values.tutors->push_back(tables.tutors->teaches(species, tutor));
    values.fixedTutors = fixedTutorsOf(game, species);
  }
  if (tables.eggMoves)
    values.eggMoves = tables.eggMoves->moves[static_cast<std::size_t>(species)];
  if (tables.pokedex) {
    values.pokedexFields = tables.pokedex->fields();
    // Pokédex entries are ordered by national number, not by species, so the species is translated
    // first. A number past the last entry leaves the species without one.
    const std::optional<int> national = pokedexEntryOf(names.nationalDex, species);
    if (national && static_cast<std::size_t>(*national) < tables.pokedex->entries.size())
      values.pokedex = pokedexValues(*tables.pokedex,
                                     tables.pokedex->entries[static_cast<std::size_t>(*national)]);
  }
  return values;
}

namespace {

// As readFurtherTables names the table in unread.
constexpr std::string_view pokedexTableName = "Pokédex entries";

// known and knownTables come together or are both null; knownTables is looked at only after known
// has been tested.
DiffTables readTables(OpenedRom& opened, OpenedRom* known, const DiffTables* knownTables) {
  DiffTables read;
  // The tutors and egg moves; a Pokédex outside the file is named in unread there.
  read.tables = readFurtherTablesButPokedex(opened);
  // Kept apart from the try block below: this failure is already listed in unread, so it returns
  // quietly, while a failure further down adds its own message.
  try {
    checkPokedexPlace(*opened.rom, opened.game);
  } catch (const GameDataError&) {
    return read;
  }
  try {
    // If the other ROM's Pokédex could not be read there is nothing to compare with, and this one
    // is read on its own.
    if (known != nullptr && knownTables->pokedex) {
      NamedRomReads knownReads(*known); // a failing read names the other file
      read.pokedex =
          readPokedexPlacesBeside(*opened.rom, opened.game, knownReads, *knownTables->pokedex);
    } else {
      read.pokedex = readPokedexPlaces(*opened.rom, opened.game);
    }
  } catch (const GameDataError& error) {
    read.tables.unread.push_back(std::string(pokedexTableName) + ": " + error.what());
  }
  return read;
}

// The species' entry in the table, or nothing.
std::optional<int> entryOf(const GameNames& names, const PokedexPlaces& pokedex, int species) {
  const std::optional<int> national = pokedexEntryOf(names.nationalDex, species);
  // Only the entry count is known at this point, as the entries themselves have not been decoded.
  if (!national || *national >= pokedex.count)
    return std::nullopt;
  return national;
}

} // namespace

DiffTables readDiffTables(OpenedRom& opened) {
  return readTables(opened, nullptr, nullptr);
}

DiffTables readDiffTablesBeside(OpenedRom& opened, OpenedRom& known,
                                const DiffTables& knownTables) {
  return readTables(opened, &known, &knownTables);
}

// The tables passed on hold no Pokédex, so the first call fills in tutors and egg moves only. The
// species' single entry is then read from the file, which is why opened is not const and why a
// failing read can surface here.
FurtherValues furtherValuesOf(OpenedRom& opened, const GameNames& names, const DiffTables& tables,
                              int species) {
  FurtherValues values = furtherValuesOf(opened.game, names, tables.tables, species);
  if (tables.pokedex) {
    values.pokedexFields = pokedexFields(tables.pokedex->entrySize);
    if (const std::optional<int> national = entryOf(names, *tables.pokedex, species)) {
      NamedRomReads reads(opened);
      values.pokedex = pokedexValues(tables.pokedex->entrySize,
                                     readPokedexEntry(reads, *tables.pokedex, *national));
    }
  }
  return values;
}

bool furtherAlike(const Game& gameA, const Game& gameB, const GameNames& names, const DiffTables& a,
                  const DiffTables& b, int species) {
  const auto index = static_cast<std::size_t>(species);
  const FurtherTables& tablesA = a.tables;
  const FurtherTables& tablesB = b.tables;
  // A table present in only one ROM ends the comparison. This also makes it valid to dereference
  // b's tables below after testing only a's.
  if (tablesA.tutors.has_value() != tablesB.tutors.has_value() ||
      tablesA.eggMoves.has_value() != tablesB.eggMoves.has_value() ||
      a.pokedex.has_value() != b.pokedex.has_value())
    return false;
  // The number of tutors is compared before the bits, since equal rows would mean little if the
  // games had different tutors. Fixed tutors come from the game and are compared on their own.
  if (tablesA.tutors &&
      (tablesA.tutors->moves.size() != tablesB.tutors->moves.size() ||
       !std::ranges::equal(tablesA.tutors->row(species), tablesB.tutors->row(species)) ||
       fixedTutorsOf(gameA, species) != fixedTutorsOf(gameB, species)))
    return false;
  if (tablesA.eggMoves && tablesA.eggMoves->moves.at(index) != tablesB.eggMoves->moves.at(index))
    return false;
  if (!a.pokedex)
    return true;
  // Entries of different sizes have different layouts, so the species is left to the comparison of
  // decoded values.
  if (a.pokedex->entrySize != b.pokedex->entrySize)
    return false;
  const std::optional<int> entryA = entryOf(names, *a.pokedex, species);
  const std::optional<int> entryB = entryOf(names, *b.pokedex, species);
  // A species without an entry in both games is alike; with an entry in just one it is not.
  if (!entryA || !entryB)
    return entryA.has_value() == entryB.has_value();
  // The marks belong to b and are indexed by its entry number. An entry beyond the end of the
  // marks counts as different, which only costs a full comparison.
  const std::vector<bool>& asKnown = b.pokedex->asKnown;
  return static_cast<std::size_t>(*entryB) < asKnown.size() &&
         asKnown[static_cast<std::size_t>(*entryB)];
}

// Only parts present on both sides are compared, so a table or entry that one side lacks gives no
// change here.
std::vector<FieldChange> furtherChanges(const GameNames& names, const FurtherValues& a,
                                        const FurtherValues& b) {
  std::vector<FieldChange> changes;
  if (a.tutors && b.tutors)
    for (std::size_t tutor = 0; tutor < a.tutors->size() && tutor < b.tutors->size(); ++tutor)
      if ((*a.tutors)[tutor] != (*b.tutors)[tutor]) {
        const std::string key = tutorKey(*a.tutorTables, static_cast<int>(tutor));
        changes.push_back(
            {"tutors", key, key, (*a.tutors)[tutor] ? "1" : "0", (*b.tutors)[tutor] ? "1" : "0"});
      }
  if (a.eggMoves && b.eggMoves && *a.eggMoves != *b.eggMoves)
    changes.push_back({"eggMoves", "eggMoves", "egg moves", movesText(names, *a.eggMoves),
                       movesText(names, *b.eggMoves)});
  if (!a.pokedex || !b.pokedex || *a.pokedex == *b.pokedex)
    return changes;
  const PokedexValues& was = *a.pokedex;
  const PokedexValues& now = *b.pokedex;
  if (was.category != now.category)
    changes.push_back(
        {"pokedex", "category", "Category", shownText(was.category), shownText(now.category)});
  // Values are paired by position and named by a's field list, so both entries are expected to
  // share a layout.
  for (std::size_t field = 0; field < was.fields.size() && field < now.fields.size(); ++field)
    if (was.fields[field] != now.fields[field])
      changes.push_back({"pokedex", std::string(a.pokedexFields[field].key),
                         std::string(a.pokedexFields[field].caption),
                         std::to_string(was.fields[field]), std::to_string(now.fields[field])});
  if (was.description != now.description)
    changes.push_back({"pokedex", "description", "Description", shownText(was.description),
                       shownText(now.description)});
  // Entries with a single page hold no second text; it is shown as an empty pair of quotes.
  if (was.secondPage != now.secondPage)
    changes.push_back({"pokedex", "description2", "Description 2",
                       shownText(was.secondPage.value_or("")),
                       shownText(now.secondPage.value_or(""))});
  return changes;
}

// The ranges come in table order, neither sorted nor merged.
std::vector<std::pair<std::int64_t, std::int64_t>> furtherRanges(const DiffTables& read) {
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  const FurtherTables& tables = read.tables;
  if (tables.tutors) {
    // The list of tutor moves is included only when its place is known. It takes two bytes a
    // tutor, so 24 tutors cover 48 bytes from movesStart.
    if (tables.tutors->movesKnown)
      ranges.emplace_back(tables.tutors->movesStart,
                          tables.tutors->movesStart +
                              2 * std::int64_t{tables.tutors->tutorCount()});
    // The offset of the row after the last species serves as the end of the tutor bits.
    ranges.emplace_back(tables.tutors->bitsStart,
                        tables.tutors->bitsOffset(tables.tutors->speciesCount));
  }
  // length counts 16-bit words, hence the doubling.
  if (tables.eggMoves)
    ranges.emplace_back(tables.eggMoves->start,
                        tables.eggMoves->start + 2 * std::int64_t{tables.eggMoves->length});
  if (read.pokedex) {
    // The entries only point to their texts, so each stretch of text needs a range beside that of
    // the table.
    ranges.emplace_back(read.pokedex->start, read.pokedex->end());
    for (const Extent& text : read.pokedex->textExtents())
      ranges.emplace_back(text.first, text.end);
  }
  return ranges;
}

} // namespace vendrel::cli
