/*
 * Turns the species records of one ROM into CSV text, one file per sheet of the schema.
 * layoutExportCsv gets the names, reads the wanted species into memory and makes the field lists
 * once, then writes each sheet's header and hands every species to speciesRows. The sheet's table
 * key picks the header's columns in one switch and the row's cells in another, so both must keep
 * the same order of columns.
 */
#include "cli/LayoutCsv.h"

#include "cli/CliError.h"
#include "cli/CsvWriter.h"
#include "cli/LayoutExport.h"
#include "cli/SheetSchema.h"
#include "cli/ValueText.h"
#include "gamedata/LayoutRecords.h"

#include <string>
#include <vector>

namespace vendrel::cli {

namespace {

// The fields of a layout's records, made once for every species.
struct LayoutFields {
  std::vector<Field> baseStats;
  std::vector<Field> tmHm;
  std::vector<std::string> tmHmCaptions; // "TM001 FOCUS PUNCH"
};

// Captions follow the order of the tmHm fields, so each heads its own column. A machine past the
// end of tmMoves keeps its bare key as caption.
LayoutFields layoutFields(const RomLayout& layout, const GameNames& names) {
  LayoutFields fields{baseStatsFieldsOf(layout), tmHmFieldsOf(layout), {}};
  for (std::size_t machine = 0; machine < fields.tmHm.size(); ++machine) {
    std::string caption(fields.tmHm[machine].key);
    if (machine < layout.tmMoves.size())
      caption.append(" ").append(valueCell(names, layoutMoveField, layout.tmMoves[machine]));
    fields.tmHmCaptions.push_back(std::move(caption));
  }
  return fields;
}

void header(CsvWriter& csv, const Sheet& sheet, std::span<const Field> fields) {
  for (const SheetColumn& column : sheet.columns)
    csv.cell(column.caption);
  for (const Field& field : fields)
    csv.cell(field.caption);
}

// The leading columns of a row: the species, and the row's slot or position from 1.
void leadingCells(CsvWriter& csv, const Sheet& sheet, const GameNames& names, int id,
                  std::size_t row) {
  for (const SheetColumn& column : sheet.columns) {
    switch (column.role) {
    case ColumnRole::Id:
      csv.cell(static_cast<std::uint32_t>(id));
      break;
    case ColumnRole::Name:
      csv.cell(speciesName(names, id));
      break;
    case ColumnRole::NationalDex: {
      const auto index = static_cast<std::size_t>(id);
      // An id beyond the list, or one without a number, gives an empty cell, so the later columns
      // stay in place.
      csv.cell(index < names.nationalDex.size() && names.nationalDex[index]
                   ? std::to_string(*names.nationalDex[index])
                   : std::string());
      break;
    }
    case ColumnRole::Slot:
    case ColumnRole::Position:
      csv.cell(static_cast<std::uint32_t>(row + 1));
      break;
    // These columns hold the record's own values, which the caller writes after the leading cells.
    case ColumnRole::EntryField:
    case ColumnRole::Field:
      break;
    }
  }
}

// One row of record fields; a record that was not read gives empty cells.
void recordRow(CsvWriter& csv, const Sheet& sheet, const GameNames& names, int id,
               std::span<const Field> fields,
               const std::optional<std::vector<std::uint8_t>>& bytes) {
  leadingCells(csv, sheet, names, id, 0);
  // An unread record still gets one cell per field, which keeps the row as wide as the others.
  for (const Field& field : fields)
    csv.cell(bytes ? valueCell(names, field, decodeField(field, *bytes)) : std::string());
  csv.endRow();
}

// Writes the rows one species adds to a sheet. Base stats and TM/HM give exactly one row even when
// unread, while unread evolutions or learnsets give none.
void speciesRows(CsvWriter& csv, const Sheet& sheet, const GameNames& names,
                 const RomLayout& layout, const LayoutFields& fields,
                 const LayoutSpecies& species) {
  switch (sheet.table->key) {
  case TableKey::BaseStats:
    recordRow(csv, sheet, names, species.id, fields.baseStats, species.baseStats);
    break;
  case TableKey::TmHm:
    recordRow(csv, sheet, names, species.id, fields.tmHm, species.tmHm);
    break;
  case TableKey::Evolutions:
    if (!species.evolutions)
      break;
    // Every slot gets a row, whatever it holds: with 5 slots per species, a species fills 5 rows,
    // numbered 1 to 5.
    for (int slot = 0; slot < layout.evolutionsPerSpecies; ++slot) {
      leadingCells(csv, sheet, names, species.id, static_cast<std::size_t>(slot));
      // The slot's first field is passed along with each of its cells, so evolutionFields must
      // keep that field at index 0.
      const std::uint32_t method = layoutEvolutionValue(species, slot, evolutionFields[0]);
      for (const Field& field : evolutionFields)
        csv.cell(valueCell(names, field, layoutEvolutionValue(species, slot, field), method));
      csv.endRow();
    }
    break;
  case TableKey::LearnsetPointers:
    if (!species.learnsetRead)
      break;
    // A learnset that was read but is empty adds no rows.
    for (std::size_t row = 0; row < species.learnset.size(); ++row) {
      leadingCells(csv, sheet, names, species.id, row);
      csv.cell(static_cast<std::uint32_t>(species.learnset[row].level));
      csv.cell(valueCell(names, layoutMoveField, species.learnset[row].move));
      csv.endRow();
    }
    break;
  default:
    break; // a sheet this layout does not read yet: its header only
  }
}

} // namespace

CsvFiles layoutExportCsv(OpenedRom& opened, const GameNames& listed, bool all) {
  const RomLayout& layout = opened.layout;
  // Refused layouts stop here, before any record is read; the message carries the first refusal
  // only.
  if (!layout.refusals.empty())
    throw CliError(opened.path, "its layout cannot be read: " + layout.refusals.front());
  GameNames names;
  std::vector<LayoutSpecies> species;
  // A GameDataError from the names, the table starts or any species ends the whole export as a
  // CliError with the ROM's path, so no partial set of sheets is returned.
  try {
    names = layoutNames(*opened.rom, opened.game, layout, listed);
    const LayoutTableStarts starts = layoutStarts(opened);
    // speciesCount is an exclusive bound: a count of 3 reads species 1 and 2, and species 0 as
    // well with all set.
    for (int id = all ? 0 : 1; id < layout.speciesCount; ++id)
      species.push_back(readLayoutSpecies(*opened.rom, layout, starts, id));
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  // Needs the names filled in above, since the TM/HM captions contain move names.
  const LayoutFields fields = layoutFields(layout, names);
  CsvFiles files;
  for (const Sheet& sheet : sheets()) {
    CsvWriter csv;
    switch (sheet.table->key) {
    case TableKey::BaseStats:
      header(csv, sheet, fields.baseStats);
      break;
    case TableKey::Evolutions:
      header(csv, sheet, evolutionFields);
      break;
    case TableKey::TmHm:
      // The prepared captions replace the fields' own, so the schema's columns are written alone
      // first.
      header(csv, sheet, {});
      for (const std::string& caption : fields.tmHmCaptions)
        csv.cell(caption);
      break;
    default:
      header(csv, sheet, {});
      break;
    }
    // Ends the header row, which stands even when no species adds a row below it.
    csv.endRow();
    for (const LayoutSpecies& record : species)
      speciesRows(csv, sheet, names, layout, fields, record);
    files.cells += csv.cells();
    files.sheets.push_back({std::string(sheet.file()), csv.text()});
  }
  return files;
}

} // namespace vendrel::cli
