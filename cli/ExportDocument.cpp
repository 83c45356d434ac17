#include "cli/ExportDocument.h"

#include "cli/CsvWriter.h"
#include "cli/ValueText.h"
#include "gamedata/FileChecksum.h"
#include "platform/Windows1252.h"

#include <cstdio>

namespace vendrel::cli {

using Json = nlohmann::ordered_json;

std::string machineCaption(const GameNames& names, int machine) {
  const auto index = static_cast<std::size_t>(machine);
  return index < names.machines.size() ? names.machines[index]
                                       : std::string(tmHmFields()[index].key);
}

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

Json speciesJson(const GameNames& names, const SpeciesRecord& record) {
  Json json;
  json["id"] = record.id;
  json["name"] = speciesName(names, record.id);
  const std::optional<int> dex = nationalDex(names, record.id);
  json["nationalDex"] = dex ? Json(*dex) : Json(nullptr);
  json["placeholder"] = isPlaceholder(record.id);
  if (record.baseStats) {
    Json& stats = json["baseStats"] = Json::object();
    for (const Field& field : baseStatsFields)
      stats[std::string(field.key)] = valueJson(names, field, baseStatsValue(record, field));
  } else {
    json["baseStats"] = nullptr;
  }
  if (record.evolutions) {
    Json& entries = json["evolutions"] = Json::array();
    for (int slot = 0; slot < evolutionSlots; ++slot) {
      const std::uint32_t method = evolutionValue(record, slot, evolutionFields[0]);
      Json entry = {{"slot", slot + 1}};
      for (const Field& field : evolutionFields)
        entry[std::string(field.key)] =
            valueJson(names, field, evolutionValue(record, slot, field), method);
      entries.push_back(std::move(entry));
    }
  } else {
    json["evolutions"] = nullptr;
  }
  Json learnset;
  learnset["pointer"] = record.learnsetPointer ? Json(*record.learnsetPointer) : Json(nullptr);
  if (record.learnsetRead) {
    Json& moves = learnset["moves"] = Json::array();
    for (const std::uint16_t word : record.learnset)
      moves.push_back({{"level", learnsetLevel(word)},
                       {"move", valueJson(names, learnsetWordFields[1], learnsetMove(word))}});
  } else {
    learnset["moves"] = nullptr;
  }
  json["learnset"] = std::move(learnset);
  if (record.tmHm) {
    Json& machines = json["tmhm"] = Json::object();
    for (const Field& field : tmHmFields()) {
      const std::uint32_t value = tmHmValue(record, field);
      machines[std::string(field.key)] =
          field.coding == Coding::Flag ? Json(value != 0) : Json(value);
    }
  } else {
    json["tmhm"] = nullptr;
  }
  if (!record.unreadable.empty())
    json["unreadable"] = record.unreadable;
  return json;
}

} // namespace

Json exportJson(const OpenedRom& opened, std::uint32_t crc, const GameNames& names,
                const std::vector<SpeciesRecord>& species) {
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
                        {"name", machineCaption(names, machine)}});
  Json& list = document["species"] = Json::array();
  for (const SpeciesRecord& record : species)
    list.push_back(speciesJson(names, record));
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
  CsvWriter stats, evolutions, learnsets, tmHm;
  for (const char* header : {"ID", "National dex", "Name"})
    stats.cell(header);
  for (const Field& field : baseStatsFields)
    stats.cell(field.caption);
  stats.endRow();
  for (const char* header : {"ID", "Name", "Slot", "Method", "Parameter", "Target"})
    evolutions.cell(header);
  evolutions.endRow();
  for (const char* header : {"ID", "Name", "Position", "Level", "Move"})
    learnsets.cell(header);
  learnsets.endRow();
  tmHm.cell("ID");
  tmHm.cell("Name");
  for (int machine = 0; machine < machineCount; ++machine)
    tmHm.cell(machineCaption(names, machine));
  tmHm.endRow();

  for (const SpeciesRecord& record : species) {
    const auto id = static_cast<std::uint32_t>(record.id);
    const std::string name = speciesName(names, record.id);
    const std::optional<int> dex = nationalDex(names, record.id);
    stats.cell(id);
    stats.cell(dex ? std::to_string(*dex) : std::string());
    stats.cell(name);
    for (const Field& field : baseStatsFields)
      stats.cell(record.baseStats ? valueCell(names, field, baseStatsValue(record, field)) : "");
    stats.endRow();

    for (int slot = 0; slot < evolutionSlots && record.evolutions; ++slot) {
      const std::uint32_t method = evolutionValue(record, slot, evolutionFields[0]);
      evolutions.cell(id);
      evolutions.cell(name);
      evolutions.cell(static_cast<std::uint32_t>(slot + 1));
      for (std::size_t field = 0; field < 3; ++field)
        evolutions.cell(valueCell(names, evolutionFields[field],
                                  evolutionValue(record, slot, evolutionFields[field]), method));
      evolutions.endRow();
    }

    for (std::size_t position = 0; position < record.learnset.size() && record.learnsetRead;
         ++position) {
      const std::uint16_t word = record.learnset[position];
      learnsets.cell(id);
      learnsets.cell(name);
      learnsets.cell(static_cast<std::uint32_t>(position + 1));
      learnsets.cell(learnsetLevel(word));
      learnsets.cell(valueCell(names, learnsetWordFields[1], learnsetMove(word)));
      learnsets.endRow();
    }

    tmHm.cell(id);
    tmHm.cell(name);
    for (int machine = 0; machine < machineCount; ++machine)
      tmHm.cell(record.tmHm ? std::to_string(tmHmValue(
                                  record, tmHmFields()[static_cast<std::size_t>(machine)]))
                            : std::string());
    tmHm.endRow();
  }
  return {stats.text(), evolutions.text(), learnsets.text(), tmHm.text(),
          stats.cells() + evolutions.cells() + learnsets.cells() + tmHm.cells()};
}

} // namespace vendrel::cli
