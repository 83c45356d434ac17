#include "cli/ExportDocument.h"

#include "cli/CsvWriter.h"
#include "cli/FurtherSheets.h"
#include "cli/SheetSchema.h"
#include "cli/ValueText.h"
#include "gamedata/FileChecksum.h"
#include "platform/Windows1252.h"

#include <cstdio>

namespace vendrel::cli {

using Json = nlohmann::ordered_json;

namespace {

std::string crcText(std::uint32_t crc) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

std::optional<int> nationalDex(const GameNames& names, int id) {
  const auto index = static_cast<std::size_t>(id);
  return index < names.nationalDex.size() ? names.nationalDex[index] : std::nullopt;
}

// A sheet's member of one species: its record's fields, or its list; null when unread.
Json sheetJson(const GameNames& names, const Sheet& sheet, const SpeciesRecord& record) {
  const auto fieldJson = [&](const Field& field, std::uint32_t value, std::uint32_t method) {
    return sheet.flagsAsBooleans && field.coding == Coding::Flag
               ? Json(value != 0)
               : valueJson(names, field, value, method);
  };
  if (sheet.rows == SheetRows::PerListEntry) {
    Json learnset;
    learnset["pointer"] = record.learnsetPointer ? Json(*record.learnsetPointer) : Json(nullptr);
    if (const std::vector<std::uint16_t>* const entries = sheet.entries(record)) {
      Json& moves = learnset["moves"] = Json::array();
      const std::vector<const SheetColumn*> columns = sheet.entryColumns();
      for (const std::uint16_t word : *entries) {
        Json entry = Json::object();
        for (const SheetColumn* column : columns)
          entry[std::string(column->field->key)] =
              valueJson(names, *column->field, entryValue(*column->field, word));
        moves.push_back(std::move(entry));
      }
    } else {
      learnset["moves"] = nullptr;
    }
    return learnset;
  }
  if (!sheet.record(record))
    return nullptr;
  const std::span<const Field> fields = sheet.table->fields;
  if (sheet.rows == SheetRows::PerSlot) {
    Json entries = Json::array();
    for (int slot = 0; slot < sheet.slots(); ++slot) {
      const std::uint32_t method = sheet.value(record, slot, fields[0]);
      Json entry = {{"slot", slot + 1}};
      for (const Field& field : fields)
        entry[std::string(field.key)] = fieldJson(field, sheet.value(record, slot, field), method);
      entries.push_back(std::move(entry));
    }
    return entries;
  }
  Json object = Json::object();
  for (const Field& field : fields)
    object[std::string(field.key)] = fieldJson(field, sheet.value(record, 0, field), 0);
  return object;
}

Json speciesJson(const GameNames& names, const SpeciesRecord& record) {
  Json json;
  json["id"] = record.id;
  json["name"] = speciesName(names, record.id);
  const std::optional<int> dex = nationalDex(names, record.id);
  json["nationalDex"] = dex ? Json(*dex) : Json(nullptr);
  json["placeholder"] = isPlaceholder(record.id);
  for (const Sheet& sheet : sheets())
    json[std::string(sheet.member())] = sheetJson(names, sheet, record);
  if (!record.unreadable.empty())
    json["unreadable"] = record.unreadable;
  return json;
}

// The rows of one species in a sheet.
void writeRows(CsvWriter& csv, const GameNames& names, const Sheet& sheet,
               const SpeciesRecord& record) {
  const auto id = static_cast<std::uint32_t>(record.id);
  const std::string name = speciesName(names, record.id);
  const std::optional<int> dex = nationalDex(names, record.id);
  const bool read = sheet.read(record);
  const std::vector<std::uint16_t>* const entries = sheet.entries(record);
  // A record that does not read gives one row of empty fields, or no rows at all.
  const std::size_t rows = sheet.rows == SheetRows::PerSpecies ? 1
                           : !read                             ? 0
                           : sheet.rows == SheetRows::PerSlot
                               ? static_cast<std::size_t>(sheet.slots())
                               : entries->size();
  for (std::size_t row = 0; row < rows; ++row) {
    const int slot = sheet.rows == SheetRows::PerSlot ? static_cast<int>(row) : 0;
    const std::uint32_t method = read && !sheet.fields.empty() && sheet.rows == SheetRows::PerSlot
                                     ? sheet.value(record, slot, sheet.fields[0])
                                     : 0;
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
      case ColumnRole::Field:
        break;
      }
    }
    for (const Field& field : sheet.fields) {
      const std::uint32_t value = read ? sheet.value(record, slot, field) : 0;
      if (!read)
        csv.cell("");
      else
        csv.cell(valueCell(names, field, value, method));
    }
    csv.endRow();
  }
}

} // namespace

Json exportJson(const OpenedRom& opened, std::uint32_t crc, const GameNames& names,
                const std::vector<SpeciesRecord>& species, const FurtherTables* further) {
  Json document;
  const RomHeader& header = opened.game.header;
  const std::optional<std::string> dump = publishedDump(crc);
  document["game"] = {{"code", decodeWindows1252(header.gameCode)},
                      {"title", decodeWindows1252(header.title)},
                      {"version", header.version},
                      {"crc32", crcText(crc)},
                      {"publishedDump", dump ? Json(*dump) : Json(nullptr)}};
  Json& origins = document["names"] = Json::object();
  for (const NamesOrigin& origin : names.origins)
    origins[origin.kind] = origin.fromRom ? "rom" : "lists";
  Json& machines = document["machines"] = Json::array();
  for (int machine = 0; machine < machineCount; ++machine)
    machines.push_back({{"key", tmHmFields()[static_cast<std::size_t>(machine)].key},
                        {"name", machineCaption(names, static_cast<std::size_t>(machine))}});
  Json& list = document["species"] = Json::array();
  for (const SpeciesRecord& record : species) {
    list.push_back(speciesJson(names, record));
    if (further != nullptr)
      addFurtherJson(list.back(), opened.game, names, *further, record.id);
  }
  return document;
}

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

CsvFiles exportCsv(const GameNames& names, const std::vector<SpeciesRecord>& species) {
  CsvFiles files;
  for (const Sheet& sheet : sheets()) {
    CsvWriter csv;
    for (const SheetColumn& column : sheet.columns)
      csv.cell(column.caption);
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
