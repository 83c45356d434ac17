/*
 * Turns species records read from a ROM into export text: one JSON document, or one CSV text per
 * sheet plus a small CSV about the game. Both formats walk the same sheet descriptions, so
 * writeSheet and writeRows branch on how a sheet lays out its rows and ask the sheet for the
 * values. A record that did not read stays visible in JSON as null; in CSV it gives a row of empty
 * cells or no row, depending on the kind of sheet. The results are returned as strings, and saving
 * them is left to the caller.
 */
#include "cli/ExportDocument.h"

#include "cli/CsvWriter.h"
#include "cli/FurtherSheets.h"
#include "cli/SheetSchema.h"
#include "cli/ValueText.h"
#include "gamedata/FileChecksum.h"
#include "platform/Windows1252.h"

#include <cstdio>

namespace vendrel::cli {

namespace {

// Eight upper-case digits with leading zeros, so 0x1A2B3 gives "0001A2B3"; with its terminator the
// text takes 9 of the 16 bytes.
std::string crcText(std::uint32_t crc) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

// An ID past the end of the table gives nothing, just as an empty entry does. A negative ID turns
// into a huge index and fails the same check.
std::optional<int> nationalDex(const GameNames& names, int id) {
  const auto index = static_cast<std::size_t>(id);
  return index < names.nationalDex.size() ? names.nationalDex[index] : std::nullopt;
}

// A sheet's member of one species: its record's fields, or its list; null when unread.
void writeSheet(JsonWriter& json, const GameNames& names, const Sheet& sheet,
                const SpeciesRecord& record) {
  // method is the raw value of the slot's first field, or 0 in a sheet without slots. It goes
  // along with each value because writeValueJson takes it to write the field.
  const auto writeField = [&](const Field& field, std::uint32_t value, std::uint32_t method) {
    if (sheet.flagsAsBooleans && field.coding == Coding::Flag)
      json.value(value != 0);
    else
      writeValueJson(json, names, field, value, method);
  };
  // The pointer and the list are written independently: a record can show its pointer and still
  // have null for its moves when the list could not be read.
  if (sheet.rows == SheetRows::PerListEntry) {
    json.beginObject();
    json.key("pointer");
    if (record.learnsetPointer)
      json.value(*record.learnsetPointer);
    else
      json.null();
    json.key("moves");
    // A null list becomes null and a list without entries becomes [], so a reader of the document
    // can tell unread from empty.
    if (const std::vector<std::uint16_t>* const entries = sheet.entries(record)) {
      json.beginArray();
      const std::vector<const SheetColumn*> columns = sheet.entryColumns();
      for (const std::uint16_t word : *entries) {
        json.beginObject();
        // One 16-bit word holds the values of several columns; entryValue takes each column's part
        // out of the same word.
        for (const SheetColumn* column : columns) {
          json.key(column->field->key);
          writeValueJson(json, names, *column->field, entryValue(*column->field, word));
        }
        json.end();
      }
      json.end();
    } else {
      json.null();
    }
    json.end();
    return;
  }
  // This test has to come before the value calls below, which take their numbers from the record.
  if (!sheet.record(record)) {
    json.null();
    return;
  }
  const std::span<const Field> fields = sheet.table->fields;
  if (sheet.rows == SheetRows::PerSlot) {
    json.beginArray();
    for (int slot = 0; slot < sheet.slots(); ++slot) {
      // Read ahead of the loop because each field of the slot, the first one included, is written
      // with it.
      const std::uint32_t method = sheet.value(record, slot, fields[0]);
      json.beginObject();
      // Slots count from 0 in the code and from 1 in the export, as in the CSV rows.
      json.member("slot", slot + 1);
      for (const Field& field : fields) {
        json.key(field.key);
        writeField(field, sheet.value(record, slot, field), method);
      }
      json.end();
    }
    json.end();
    return;
  }
  json.beginObject();
  for (const Field& field : fields) {
    json.key(field.key);
    writeField(field, sheet.value(record, 0, field), 0);
  }
  json.end();
}

// The members follow the order of sheets(). "unreadable" appears only when something failed to
// read, so its absence means no problem was recorded; the further tables add their members only
// when the caller passes them.
void writeSpecies(JsonWriter& json, const OpenedRom& opened, const GameNames& names,
                  const SpeciesRecord& record, const FurtherTables* further) {
  json.beginObject();
  json.member("id", record.id);
  json.member("name", speciesName(names, record.id));
  json.key("nationalDex");
  if (const std::optional<int> dex = nationalDex(names, record.id))
    json.value(*dex);
  else
    json.null();
  json.member("placeholder", isPlaceholder(record.id));
  for (const Sheet& sheet : sheets()) {
    json.key(sheet.member());
    writeSheet(json, names, sheet, record);
  }
  if (!record.unreadable.empty()) {
    json.key("unreadable");
    json.beginArray();
    for (const std::string& problem : record.unreadable)
      json.value(problem);
    json.end();
  }
  if (further != nullptr)
    writeFurtherJson(json, opened.game, names, *further, record.id);
  json.end();
}

// The rows of one species in a sheet.
void writeRows(CsvWriter& csv, const GameNames& names, const Sheet& sheet,
               const SpeciesRecord& record) {
  const auto id = static_cast<std::uint32_t>(record.id);
  const std::string name = speciesName(names, record.id);
  const std::optional<int> dex = nationalDex(names, record.id);
  const bool read = sheet.read(record);
  // May be null. It is dereferenced only for list sheets whose record counts as read, so
  // sheet.read must be false for such a sheet whenever this is null.
  const std::vector<std::uint16_t>* const entries = sheet.entries(record);
  // A record that does not read gives one row of empty fields, or no rows at all.
  const std::size_t rows = sheet.rows == SheetRows::PerSpecies ? 1
                           : !read                             ? 0
                           : sheet.rows == SheetRows::PerSlot
                               ? static_cast<std::size_t>(sheet.slots())
                               : entries->size();
  for (std::size_t row = 0; row < rows; ++row) {
    const int slot = sheet.rows == SheetRows::PerSlot ? static_cast<int>(row) : 0;
    // Needs all three conditions: the record must be there to ask, and a sheet may have no fields,
    // in which case fields[0] would not exist.
    const std::uint32_t method = read && !sheet.fields.empty() && sheet.rows == SheetRows::PerSlot
                                     ? sheet.value(record, slot, sheet.fields[0])
                                     : 0;
    // The cells follow the order of the header in exportCsv: first the columns, then the fields.
    // Changing one order without the other would put values under the wrong captions.
    for (const SheetColumn& column : sheet.columns) {
      switch (column.role) {
      case ColumnRole::Id:
        csv.cell(id);
        break;
      case ColumnRole::Name:
        csv.cell(name);
        break;
      case ColumnRole::NationalDex:
        csv.cell(dex ? std::to_string(*dex) : std::string());
        break;
      case ColumnRole::Slot:
      case ColumnRole::Position:
        csv.cell(static_cast<std::uint32_t>(row + 1));
        break;
      case ColumnRole::EntryField:
        csv.cell(valueCell(names, *column.field, entryValue(*column.field, (*entries)[row])));
        break;
      // No cell is written here; the values of sheet.fields come from the loop after this one.
      case ColumnRole::Field:
        break;
      }
    }
    for (const Field& field : sheet.fields) {
      const std::uint32_t value = read ? sheet.value(record, slot, field) : 0;
      // An unread record still gets one empty cell per field, which keeps the row as wide as the
      // header.
      if (!read)
        csv.cell("");
      else
        csv.cell(valueCell(names, field, value, method));
    }
    csv.endRow();
  }
}

} // namespace

std::string exportJson(const OpenedRom& opened, std::uint32_t crc, const GameNames& names,
                       const std::vector<SpeciesRecord>& species, const FurtherTables* further) {
  std::string text;
  // About 7 KB a species and its further tables: one allocation in place of a doubling run.
  text.reserve(species.size() * 8192 + 16384);
  // The writer fills text in place, so every object and array must be ended before the closing
  // newline is added. For 412 species the reserve above is 412 * 8192 + 16384 = 3391488 bytes.
  JsonWriter json(text);
  json.beginObject();
  const RomHeader& header = opened.game.header;
  json.key("game");
  json.beginObject();
  json.member("code", decodeWindows1252(header.gameCode));
  json.member("title", decodeWindows1252(header.title));
  json.member("version", std::uint32_t{header.version});
  json.member("crc32", crcText(crc));
  // Looked up by checksum alone, so a ROM with any changed byte will normally show null here.
  json.key("publishedDump");
  if (const std::optional<std::string> dump = publishedDump(crc))
    json.value(*dump);
  else
    json.null();
  json.end();
  json.key("names");
  json.beginObject();
  for (const NamesOrigin& origin : names.origins)
    json.member(origin.kind, origin.fromRom ? "rom" : "lists");
  json.end();
  json.key("machines");
  json.beginArray();
  // Lists each machine's key with its caption in this game. The index runs over tmHmFields, which
  // must therefore hold at least machineCount fields.
  for (int machine = 0; machine < machineCount; ++machine) {
    json.beginObject();
    json.member("key", tmHmFields()[static_cast<std::size_t>(machine)].key);
    json.member("name", machineCaption(names, static_cast<std::size_t>(machine)));
    json.end();
  }
  json.end();
  json.key("species");
  json.beginArray();
  for (const SpeciesRecord& record : species)
    writeSpecies(json, opened, names, record, further);
  json.end();
  json.end();
  text += '\n';
  return text;
}

// Two rows, captions and values, whose cells must stay in the same order. The title is cut at its
// first zero byte; if it has none, find gives npos and substr keeps it whole. The JSON document
// passes the title on uncut.
std::string gameCsv(const OpenedRom& opened, std::uint32_t crc) {
  const RomHeader& header = opened.game.header;
  CsvWriter game;
  for (const char* caption : {"Code", "Version", "Title", "CRC-32"})
    game.cell(caption);
  game.endRow();
  game.cell(decodeWindows1252(header.gameCode));
  game.cell(header.version);
  // The title is padded with zero bytes, which no sheet keeps.
  game.cell(decodeWindows1252(header.title.substr(0, header.title.find('\0'))));
  game.cell(crcText(crc));
  game.endRow();
  return game.text();
}

// Each sheet gets its own writer and its header even when there are no species, so the number of
// files does not depend on the data.
CsvFiles exportCsv(const GameNames& names, const std::vector<SpeciesRecord>& species) {
  CsvFiles files;
  for (const Sheet& sheet : sheets()) {
    CsvWriter csv;
    for (const SheetColumn& column : sheet.columns)
      csv.cell(column.caption);
    // Counted by index because the sheet makes a field's caption from its number and the names,
    // where the columns before it have fixed captions.
    for (std::size_t field = 0; field < sheet.fields.size(); ++field)
      csv.cell(sheet.caption(names, field));
    csv.endRow();
    for (const SpeciesRecord& record : species)
      writeRows(csv, names, sheet, record);
    files.cells += csv.cells();
    files.sheets.push_back({std::string(sheet.file()), csv.text()});
  }
  return files;
}

} // namespace vendrel::cli
