#pragma once

#include "gamedata/GameNames.h"
#include "gamedata/SpeciesRecords.h"
#include "gamedata/SpeciesTables.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::cli {

// How a sheet's rows stand to a species: one row, one row per slot of its record, or one row
// per entry of its list.
enum class SheetRows { PerSpecies, PerSlot, PerListEntry };

// What a column of a sheet holds.
enum class ColumnRole {
  Id,          // internal species number
  Name,        // species name, checked against the row's id
  NationalDex, // the game's own number, never changed by an import
  Slot,        // the row's slot of a PerSlot record, from 1
  Position,    // the row's entry of a PerListEntry list, from 1
  EntryField,  // one field of a list entry's word
  Field,       // one field of the record
};

struct SheetColumn {
  std::string_view caption;
  ColumnRole role;
  const Field* field = nullptr; // EntryField: its field; the field's key is its JSON member
  std::string_view valueWord{}; // how messages name a plain value ("level"); "" for "number"
};

// One table's sheet: the CSV file and JSON member that export writes and import reads back,
// with every column's caption and role, the record's fields and where a species keeps them.
struct Sheet {
  const SpeciesTable* table = nullptr;
  SheetRows rows = SheetRows::PerSpecies;
  // The leading columns in export order (a list's entry fields among them); the Field
  // columns follow, one per entry of fields.
  std::vector<SheetColumn> columns;
  std::span<const Field> fields{}; // CSV columns (JSON members: every field of the table)
  // For Field columns named by the field's key and a name from the game ("TM01 FOCUS PUNCH")
  // and known by that key: the caption of fields[i]. nullptr: each column is the field's
  // own caption.
  std::string (*keyedCaption)(const GameNames& names, std::size_t field) = nullptr;
  bool flagsAsBooleans = false; // JSON writes a Flag field as true or false
  int slotSize = 0;             // PerSlot: bytes of one slot of the record
  std::string_view recordName;  // "the evolution record of species N" in messages
  std::string_view diffRecord;  // the record of a field change in diff ("evolution 2")
  std::string_view diffName;    // "... reads in one ROM only" in diff
  // The leading column that only this sheet has, naming a renamed file by its header ("" when
  // a field caption does).
  std::string_view ownColumn;

  std::string_view file() const { return table->csvSheet; }
  std::string_view member() const { return table->jsonMember; }
  // PerSlot: how many slots a record has.
  int slots() const { return slotSize == 0 ? 1 : table->recordSize / slotSize; }
  // Where a species keeps this table's record; empty when it was not read (and for lists).
  std::optional<std::span<const std::uint8_t>> record(const SpeciesRecord& species) const;
  std::span<std::uint8_t> record(SpeciesRecord& species) const;
  // PerListEntry: the species' list of entry words; nullptr when it was not read.
  const std::vector<std::uint16_t>* entries(const SpeciesRecord& species) const;
  // The species' record, or list, was read.
  bool read(const SpeciesRecord& species) const;
  // The bytes of slot `slot` (0: the whole of a record without slots); the record was read.
  std::span<const std::uint8_t> slotBytes(const SpeciesRecord& species, int slot) const;
  // The value of a field of slot `slot` (0 for a record without slots); the record was read.
  std::uint32_t value(const SpeciesRecord& species, int slot, const Field& field) const;
  // Writes the value into the field of slot `slot`; false when it does not fit.
  bool set(SpeciesRecord& species, int slot, const Field& field, std::uint32_t value) const;
  // What a row key names after "species N": "base stats", "evolution slot 2".
  std::string rowKeyText(std::uint32_t part) const;
  // The caption of the Field column of fields[field].
  std::string caption(const GameNames& names, std::size_t field) const;
  // The field whose caption (or key prefix) heads a column; nullptr when none does.
  const Field* fieldOfColumn(std::string_view header) const;
  // PerListEntry: the EntryField columns, in the order of the entry's JSON members.
  std::vector<const SheetColumn*> entryColumns() const;
  // The field of the table with this JSON key; nullptr when none has it.
  const Field* fieldOfKey(std::string_view key) const;
};

// A field's value in a list's 16-bit entry word, and the word with the field set to value.
std::uint32_t entryValue(const Field& field, std::uint16_t word);
std::uint16_t withEntryValue(const Field& field, std::uint16_t word, std::uint32_t value);

// Every sheet, in the order of the registry's tables.
std::span<const Sheet> sheets();
const Sheet* sheetOfFile(std::string_view fileName);
const Sheet* sheetOfMember(std::string_view member);
// The name of a machine's column: its entry of the TM/HM list, else its key ("TM01").
std::string machineCaption(const GameNames& names, std::size_t machine);

// How many sheets there are, as a sentence writes it: "four".
std::string sheetCount();
// The sheet's place in sheets().
int sheetIndex(const Sheet& sheet);
// The sheets' file names, ", " between them and beforeLast before the last one.
std::string sheetFileList(std::string_view beforeLast);

} // namespace vendrel::cli
