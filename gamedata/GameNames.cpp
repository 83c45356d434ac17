/*
 * Builds the set of names that decoded values are shown with. loadListNames fills the lists from
 * text files in the data folder; romNames then copies that set, puts the ROM's own species, move,
 * ability and item names over it where a table passes the checks of readNamesTable, and adds the
 * national dex numbers. A refused ROM table leaves the file's list in place and its reason in an
 * origin's note, while an unreadable list file throws GameDataError. The origins stand in a fixed
 * order, the four names tables and then the national dex, and romNames relies on that order when
 * it takes names over from another ROM.
 */
#include "gamedata/GameNames.h"

#include "gamedata/CharacterTable.h"
#include "gamedata/HexText.h"
#include "gamedata/ListFiles.h"
#include "gamedata/SpeciesTables.h"
#include "platform/RoutineFailure.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>

namespace vendrel {

// The pointer leads into this object, so it must not be used after the GameNames is destroyed or
// assigned over.
const NameList* GameNames::forCoding(Coding coding) const {
  switch (coding) {
  case Coding::Type:
    return &types;
  case Coding::Item:
    return &items;
  case Coding::Ability:
    return &abilities;
  case Coding::GrowthRate:
    return &growthRates;
  case Coding::EggGroup:
    return &eggGroups;
  case Coding::BodyColour:
    return &bodyColours;
  case Coding::GenderRatio:
    return &genderRatios;
  case Coding::Species:
    return &species;
  case Coding::Move:
    return &moves;
  case Coding::EvolutionMethod:
    return &methods;
  // These codings are spelled out without a default label, so that a compiler can warn when a new
  // coding is added and left out here.
  case Coding::Number:
  case Coding::Raw:
  case Coding::Flag:
  case Coding::EvolutionParameter:
    return nullptr;
  }
  return nullptr;
}

namespace {

// Turns a RoutineFailure into a GameDataError that names the file, since the caller reads many
// lists and could not tell which one failed. Other exceptions pass through unchanged.
std::vector<std::string> readList(const DataFolders& inisFolder, std::string_view name) {
  const std::filesystem::path file = inisFolder.file(name);
  try {
    return readListFile(file);
  } catch (const RoutineFailure& failure) {
    throw GameDataError("the list file \"" + file.string() + "\" cannot be read (" +
                        failure.what() + ")");
  }
}

// Puts `firstValue` nameless places in front, so that an entry's index is the value it names. With
// firstValue 1, as for pokemon.ini, the first entry names species 1 and species 0 has no name.
NameList fromEntries(std::vector<std::string> entries, std::size_t firstValue = 0) {
  std::vector<std::optional<std::string>> names(firstValue);
  names.reserve(firstValue + entries.size());
  for (std::string& entry : entries)
    names.emplace_back(std::move(entry));
  return NameList(std::move(names));
}

// The window's item and target lists lay values out as chooser entries: entries 0..255 are
// the values 0..255, entry 256 stands for none, entry n from 257 on is the value n + 1.
NameList fromChooserEntries(const std::vector<std::string>& entries) {
  std::vector<std::optional<std::string>> names;
  for (std::size_t entry = 0; entry < entries.size(); ++entry) {
    // At this point names holds 256 places (0..255). Growing it to 258 leaves 256 and 257 without
    // a name and drops the text of the entry, so the next one, entry 257, lands on value 258.
    if (entry == 256)
      names.resize(258);
    else
      names.push_back(entries[entry]);
  }
  return NameList(std::move(names));
}

// The bytes of a names table: the last record ends with its name.
std::int64_t namesTableBytes(const NamesTable& table) {
  // The bytes after the last name are not needed, so a table may end the file without them. Three
  // records of 10 bytes with 4-byte names take 30 - 6 = 24 bytes.
  return table.count * table.recordSize - (table.recordSize - table.nameSize);
}

} // namespace

// The result points at the name and expectFirst text of `table` instead of copying them, so that
// text must outlive it. Record 0 is value 0 in these tables.
NamesTable namesTableOf(const SpeciesTable& table, std::optional<std::int64_t> start) {
  return {table.name.data(),
          start,
          table.count,
          table.recordSize,
          table.nameSize,
          0,
          table.expectFirst.empty() ? nullptr : table.expectFirst.data()};
}

std::optional<NameList> readNamesTable(RomSource& rom, const NamesTable& table,
                                       NamesOrigin& origin) {
  origin.kind = table.kind;
  if (!table.start) {
    origin.note = "the game's tables file gives no table";
    return std::nullopt;
  }
  origin.start = *table.start;
  // A missing item count arrives here as 0. Stopping now also keeps the size computed below from
  // being zero or negative.
  if (table.count <= 0) {
    origin.note = "the game's tables file gives no count for the table";
    return std::nullopt;
  }
  if (!rom.holds(*table.start,
                 table.count * table.recordSize - (table.recordSize - table.nameSize))) {
    origin.note = "the table at " + hexText(*table.start) + " lies outside the file";
    return std::nullopt;
  }
  // The whole table in one read; each name is its record's first bytes, checked here and
  // decoded when the list is first looked at.
  const auto size = static_cast<std::size_t>(namesTableBytes(table));
  const auto all = std::make_unique_for_overwrite<std::uint8_t[]>(size); // the read fills it
  rom.read(*table.start, std::span(all.get(), size));
  const auto nameSize = static_cast<std::size_t>(table.nameSize);
  std::vector<std::uint8_t> text;
  text.reserve(static_cast<std::size_t>(table.count) * nameSize);
  for (std::int64_t record = 0; record < table.count; ++record) {
    const std::span<const std::uint8_t> bytes(all.get() + record * table.recordSize, nameSize);
    const bool first = record == 0;
    // The record that holds value 1: the second one when firstValue is 0, the first one when it is
    // 1. Entry 0 is exempt from this stricter test and has to match expectFirst instead, if that
    // is given.
    const bool firstReal = record + table.firstValue == 1;
    // No name begins with a blank: a start a byte early reads the padding of the record before.
    const bool startsBlank = bytes[0] == 0x00;
    // This cheap test runs on all records up to the first bad one; decoding is kept for the one or
    // two records that need their text compared. A record that begins with the end byte passes
    // here as an empty name.
    bool names = std::ranges::find(bytes, gameTextEnd) != bytes.end() && !startsBlank;
    if (names && (firstReal || (first && table.expectFirst != nullptr))) {
      const GameText name = decodeGameText(bytes);
      names = !(firstReal && (name.unknownBytes > 0 || name.text.empty())) &&
              !(first && table.expectFirst != nullptr && name.text != table.expectFirst);
    }
    // One bad record refuses the whole table, so a list does not mix ROM names with names from the
    // file.
    if (!names) {
      origin.note = "the table at " + hexText(*table.start) + " reads no names (record " +
                    std::to_string(record + table.firstValue) + ")";
      return std::nullopt;
    }
    // Keeps just the name part, so the names lie nameSize bytes apart in `text` whatever the
    // record size was.
    text.insert(text.end(), bytes.begin(), bytes.end());
  }
  origin.fromRom = true;
  return NameList::ofGameText(std::move(text), nameSize,
                              static_cast<std::size_t>(table.firstValue));
}

std::vector<std::optional<int>> readNationalDex(RomSource& rom, std::optional<std::int64_t> start,
                                                NamesOrigin& origin) {
  origin.kind = "national dex";
  if (!start) {
    origin.note = "the game's tables file gives no table";
    return {};
  }
  origin.start = *start;
  constexpr std::int64_t entries = lastSpecies; // species 1 to 411
  if (!rom.holds(*start, entries * 2)) {
    origin.note = "the table at " + hexText(*start) + " lies outside the file";
    return {};
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entries * 2));
  rom.read(*start, bytes);
  // The empty place for species 0 makes the index equal to the species number: the table's entry i
  // is pushed as number i + 1.
  std::vector<std::optional<int>> numbers(1); // species 0 has none
  for (std::int64_t i = 0; i < entries; ++i) {
    const int number =
        bytes[static_cast<std::size_t>(2 * i)] | bytes[static_cast<std::size_t>(2 * i + 1)] << 8;
    // A zero is refused for species 1 but accepted for later ones. One number above lastSpecies
    // discards the whole table, and the numbers gathered so far with it.
    if (number > lastSpecies || (i == 0 && number == 0)) {
      origin.note = "the table at " + hexText(*start) + " holds no national dex numbers";
      return {};
    }
    numbers.push_back(number);
  }
  origin.fromRom = true;
  return numbers;
}

GameNames loadListNames(const DataFolders& inisFolder) {
  GameNames names;
  names.types = fromEntries(readList(inisFolder, "types.ini"));
  names.methods = fromEntries(readList(inisFolder, "evos.ini"));
  names.growthRates = fromEntries(readList(inisFolder, "growth.ini"));
  names.eggGroups = fromEntries(readList(inisFolder, "egggroups.ini"));
  names.bodyColours = fromEntries(readList(inisFolder, "colours.ini"));
  names.machines = readList(inisFolder, "tms.ini");
  // One place for each value of a byte. The values between the three named ones stay empty,
  // because they have no fixed name.
  std::vector<std::optional<std::string>> genders(256);
  genders[0] = "Male only";
  genders[254] = "Female only";
  genders[255] = "Genderless";
  names.genderRatios = NameList(std::move(genders));
  names.species = fromEntries(readList(inisFolder, "pokemon.ini"), 1);
  names.moves = fromEntries(readList(inisFolder, "attacken.ini"));
  names.abilities = fromEntries(readList(inisFolder, "abilities.ini"));
  names.items = fromChooserEntries(readList(inisFolder, "items.ini"));
  return names;
}

namespace {

// The order must match `targets` and `knownTargets` in romNames, which pair tables and lists by
// index.
std::array<NamesTable, 4> romNamesTables(const Game& game) {
  const GameTables& tables = game.tables;
  return {
      namesTableOf(speciesTable(TableKey::SpeciesNames), tables.speciesNames),
      namesTableOf(speciesTable(TableKey::MoveNames), tables.moveNames),
      namesTableOf(speciesTable(TableKey::AbilityNames), tables.abilityNames),
      NamesTable{"item names", tables.items, tables.itemCount.value_or(0), itemRecordSize,
                 itemNameSize, 0, nullptr},
  };
}

// Compares expectFirst by its text, since two equal expectations may have different addresses, and
// tests for null first because a string_view cannot be made from a null pointer. The kind is left
// out, as it does not affect what is read.
bool sameTable(const NamesTable& a, const NamesTable& b) {
  return a.start == b.start && a.count == b.count && a.recordSize == b.recordSize &&
         a.nameSize == b.nameSize && a.firstValue == b.firstValue &&
         (a.expectFirst == nullptr) == (b.expectFirst == nullptr) &&
         (a.expectFirst == nullptr || std::string_view(a.expectFirst) == b.expectFirst);
}

// The table holds in `rom` the very bytes it holds in `knownRom`.
bool sameBytes(RomSource& rom, RomSource& knownRom, const NamesTable& table) {
  // False here is no error: romNames then reads the table in the ordinary way, and readNamesTable
  // finds the reason for a refusal.
  if (!table.start || table.count <= 0 || !rom.holds(*table.start, namesTableBytes(table)) ||
      !knownRom.holds(*table.start, namesTableBytes(table)))
    return false;
  const auto size = static_cast<std::size_t>(namesTableBytes(table));
  const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size); // the reads fill them
  const auto known = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  rom.read(*table.start, std::span(bytes.get(), size));
  knownRom.read(*table.start, std::span(known.get(), size));
  return std::memcmp(bytes.get(), known.get(), size) == 0;
}

// withRomNames, taking a table's names from `known` (read from knownRom with knownGame) when
// both games place it alike and its bytes are the same in both files.
GameNames romNames(RomSource& rom, const Game& game, const GameNames& lists, bool fromRom,
                   RomSource* knownRom, const Game* knownGame, const GameNames* known) {
  GameNames names = lists;
  // The lists may come from an earlier call and carry its origins. Without this the new ones would
  // be appended behind them and index i would no longer mean table i.
  names.origins.clear();
  const std::array<NamesTable, 4> romTables = romNamesTables(game);
  NameList* const targets[] = {&names.species, &names.moves, &names.abilities, &names.items};
  for (std::size_t i = 0; i < romTables.size(); ++i) {
    NamesOrigin origin;
    std::optional<NameList> read;
    if (!fromRom) {
      origin.kind = romTables[i].kind;
      // The tests run from cheap to costly, with the byte comparison last. The size test covers a
      // `known` that came straight from loadListNames and has no origins, and the fromRom test
      // keeps names that came from a list file from being passed on as ROM names.
      origin.note = "--names lists";
    } else if (known != nullptr && known->origins.size() > i && known->origins[i].fromRom &&
               sameTable(romTables[i], romNamesTables(*knownGame)[i]) &&
               sameBytes(rom, *knownRom, romTables[i])) {
      const NameList* const knownTargets[] = {&known->species, &known->moves, &known->abilities,
                                              &known->items};
      read = *knownTargets[i];
      // The start in the copied origin is right for this ROM too, because sameTable required equal
      // starts.
      origin = known->origins[i];
    } else {
      read = readNamesTable(rom, romTables[i], origin);
    }
    if (read)
      *targets[i] = std::move(*read);
    names.origins.push_back(origin);
  }
  NamesOrigin dexOrigin;
  // The dex numbers are read from this ROM even when fromRom is false, as no list file supplies
  // them.
  names.nationalDex = readNationalDex(rom, game.tables.nationalDex, dexOrigin);
  names.origins.push_back(dexOrigin);
  return names;
}

} // namespace

GameNames withRomNames(RomSource& rom, const Game& game, const GameNames& lists, bool fromRom) {
  return romNames(rom, game, lists, fromRom, nullptr, nullptr, nullptr);
}

GameNames withRomNamesBeside(RomSource& rom, const Game& game, const GameNames& lists, bool fromRom,
                             RomSource& knownRom, const Game& knownGame, const GameNames& known) {
  return romNames(rom, game, lists, fromRom, &knownRom, &knownGame, &known);
}

GameNames loadGameNames(RomSource& rom, const Game& game, const DataFolders& inisFolder,
                        bool fromRom) {
  return withRomNames(rom, game, loadListNames(inisFolder), fromRom);
}

} // namespace vendrel
