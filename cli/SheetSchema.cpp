/*
 * Builds one description per exported table and answers from it what its columns are, where a
 * species keeps the bytes and how one value is read or written. makeSheets fills the list once
 * from speciesTables(), and sheets() keeps it for the life of the program, so the pointers handed
 * out by the lookups stay valid. Values pass through slotBytes or record to decodeField and
 * encodeField, while list entries go through entryValue and withEntryValue, one 16-bit word at a
 * time.
 */
#include "cli/SheetSchema.h"

#include <array>

namespace vendrel::cli {

// A machine past the end of the loaded name list falls back to its key: with 50 names, index 49
// gives a name and index 50 the key.
std::string machineCaption(const GameNames& names, std::size_t machine) {
  return machine < names.machines.size() ? names.machines[machine]
                                         : std::string(tmHmFields()[machine].key);
}

namespace {

std::vector<Sheet> makeSheets() {
  using Role = ColumnRole;
  std::vector<Sheet> list;
  for (const SpeciesTable& table : speciesTables()) {
    // A table that names no CSV file gets no sheet, so it takes no part in what loops over
    // sheets().
    if (table.csvSheet.empty())
      continue;
    Sheet sheet;
    // The sheet keeps a pointer into the registry, not a copy, so the registry's tables must
    // outlive the list.
    sheet.table = &table;
    sheet.fields = table.fields;
    switch (table.key) {
    case TableKey::BaseStats:
      sheet.columns = {{"ID", Role::Id}, {"National dex", Role::NationalDex}, {"Name", Role::Name}};
      sheet.recordName = "base-stats";
      sheet.diffRecord = "baseStats";
      sheet.diffName = "base stats";
      break;
    case TableKey::Evolutions:
      sheet.rows = SheetRows::PerSlot;
      sheet.columns = {{"ID", Role::Id}, {"Name", Role::Name}, {"Slot", Role::Slot}};
      // Only the CSV columns are narrowed here; fieldOfKey searches table->fields and still finds
      // the fourth halfword.
      sheet.fields = table.fields.first(3); // the fourth halfword is unused: JSON only
      // A slot size other than 0 is what makes slotBytes and set cut the record into slots.
      sheet.slotSize = evolutionEntrySize;
      sheet.recordName = "evolution";
      sheet.diffRecord = "evolution";
      sheet.diffName = "evolutions";
      sheet.ownColumn = "Slot";
      break;
    case TableKey::LearnsetPointers:
      sheet.rows = SheetRows::PerListEntry;
      sheet.columns = {{"ID", Role::Id},
                       {"Name", Role::Name},
                       {"Position", Role::Position},
                       {"Level", Role::EntryField, &learnsetWordFields[0], "level"},
                       {"Move", Role::EntryField, &learnsetWordFields[1]}};
      sheet.recordName = "learnset";
      sheet.diffRecord = "learnset";
      sheet.diffName = "learnset";
      sheet.ownColumn = "Position";
      break;
    case TableKey::TmHm:
      sheet.columns = {{"ID", Role::Id}, {"Name", Role::Name}};
      sheet.fields = table.fields.first(machineCount); // the unused bits: JSON only
      sheet.keyedCaption = machineCaption;
      sheet.flagsAsBooleans = true;
      sheet.recordName = "TM/HM";
      sheet.diffRecord = "tmhm";
      sheet.diffName = "TM/HM";
      break;
    default:
      // This continues the loop over the tables, not just the switch, so the half-filled sheet is
      // never added.
      continue; // a table with a sheet but no columns here is not exported
    }
    list.push_back(std::move(sheet));
  }
  return list;
}

} // namespace

std::optional<std::span<const std::uint8_t>> Sheet::record(const SpeciesRecord& species) const {
  return recordBytes(species, table->key);
}

std::span<std::uint8_t> Sheet::record(SpeciesRecord& species) const {
  return recordBytes(species, table->key);
}

const std::vector<std::uint16_t>* Sheet::entries(const SpeciesRecord& species) const {
  return listEntries(species, table->key);
}

bool Sheet::read(const SpeciesRecord& species) const {
  // A list has no record bytes and a record has no entries, so the kind of rows decides which of
  // the two is asked.
  return rows == SheetRows::PerListEntry ? entries(species) != nullptr
                                         : record(species).has_value();
}

std::span<const std::uint8_t> Sheet::slotBytes(const SpeciesRecord& species, int slot) const {
  // The optional is opened without a test: callers check read() first, and do not call this for a
  // PerListEntry sheet.
  const std::span<const std::uint8_t> bytes = *record(species);
  if (slotSize == 0)
    return bytes;
  // Slots count from 0 here, although the Slot column counts from 1: slot 1 starts slotSize bytes
  // into the record.
  return bytes.subspan(static_cast<std::size_t>(slot) * slotSize,
                       static_cast<std::size_t>(slotSize));
}

std::uint32_t Sheet::value(const SpeciesRecord& species, int slot, const Field& field) const {
  return decodeField(field, slotBytes(species, slot));
}

bool Sheet::set(SpeciesRecord& species, int slot, const Field& field, std::uint32_t value) const {
  // The span is a view of the species' own bytes, so encodeField changes the record in place.
  std::span<std::uint8_t> bytes = record(species);
  if (slotSize != 0)
    bytes = bytes.subspan(static_cast<std::size_t>(slot) * slotSize,
                          static_cast<std::size_t>(slotSize));
  return encodeField(field, value, bytes);
}

std::string Sheet::rowKeyText(std::uint32_t part) const {
  switch (rows) {
  case SheetRows::PerSlot:
    return std::string(recordName) + " slot " + std::to_string(part);
  case SheetRows::PerListEntry:
    return std::string(recordName) + " position " + std::to_string(part);
  default:
    // A sheet with one row per species has no part to name, so part is ignored.
    return std::string(diffName);
  }
}

std::string Sheet::caption(const GameNames& names, std::size_t field) const {
  // The index is a place in fields, which for the machine sheet is also the machine's place in the
  // name list.
  return keyedCaption != nullptr ? keyedCaption(names, field) : std::string(fields[field].caption);
}

const Field* Sheet::fieldOfColumn(std::string_view header) const {
  for (const Field& field : fields) {
    if (keyedCaption == nullptr && field.caption == header)
      return &field;
    // The key must be the whole header or end at a space: "TM01" and "TM01 FOCUS PUNCH" both match
    // TM01, but "TM011" does not. The name after the space is not compared, so a header written
    // with other names is still recognised.
    if (keyedCaption != nullptr && header.substr(0, field.key.size()) == field.key &&
        (header.size() == field.key.size() || header[field.key.size()] == ' '))
      return &field;
  }
  return nullptr;
}

// The pointers lead into this sheet's own columns and hold only as long as the sheet stays where
// it is.
std::vector<const SheetColumn*> Sheet::entryColumns() const {
  std::vector<const SheetColumn*> entries;
  for (const SheetColumn& column : columns)
    if (column.role == ColumnRole::EntryField)
      entries.push_back(&column);
  return entries;
}

std::uint32_t entryValue(const Field& field, std::uint16_t word) {
  // The word is laid out low byte first, as fields are decoded from record bytes: 0x1234 becomes
  // 0x34, 0x12.
  const std::array<std::uint8_t, 2> bytes = {static_cast<std::uint8_t>(word & 0xFF),
                                             static_cast<std::uint8_t>(word >> 8)};
  return decodeField(field, bytes);
}

std::uint16_t withEntryValue(const Field& field, std::uint16_t word, std::uint32_t value) {
  std::array<std::uint8_t, 2> bytes = {static_cast<std::uint8_t>(word & 0xFF),
                                       static_cast<std::uint8_t>(word >> 8)};
  encodeField(field, value, bytes);
  // Puts the bytes back low byte first; the bits of the word that encodeField left alone come
  // through unchanged.
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

const Field* Sheet::fieldOfKey(std::string_view key) const {
  // Searches the table's whole field list rather than the narrower CSV one, so JSON members
  // without a CSV column are found.
  for (const Field& field : table->fields)
    if (field.key == key)
      return &field;
  return nullptr;
}

std::span<const Sheet> sheets() {
  // Built on the first call and not changed afterwards; sheetIndex relies on there being this one
  // list.
  static const std::vector<Sheet> list = makeSheets();
  return list;
}

const Sheet* sheetOfFile(std::string_view fileName) {
  for (const Sheet& sheet : sheets())
    if (sheet.file() == fileName)
      return &sheet;
  return nullptr;
}

const Sheet* sheetOfMember(std::string_view member) {
  for (const Sheet& sheet : sheets())
    if (sheet.member() == member)
      return &sheet;
  return nullptr;
}

std::string sheetCount() {
  static constexpr const char* words[] = {"no",  "one",   "two",   "three", "four", "five",
                                          "six", "seven", "eight", "nine",  "ten"};
  const std::size_t count = sheets().size();
  // The words cover 0 to 10; a count of 11 would be written as digits.
  return count < std::size(words) ? words[count] : std::to_string(count);
}

int sheetIndex(const Sheet& sheet) {
  // Works by address, so the sheet must be an element of sheets(); a copy of one has no index.
  return static_cast<int>(&sheet - sheets().data());
}

std::string sheetFileList(std::string_view beforeLast) {
  std::string text;
  const std::span<const Sheet> list = sheets();
  for (std::size_t i = 0; i < list.size(); ++i) {
    // With " and " as beforeLast, three files read "a, b and c" and two read "a and b"; a single
    // file gets no separator.
    if (i > 0)
      text += i + 1 == list.size() ? beforeLast : std::string_view(", ");
    text += list[i].file();
  }
  return text;
}

} // namespace vendrel::cli
