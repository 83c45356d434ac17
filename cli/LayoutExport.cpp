/*
 * Builds the JSON document of a ROM whose layout is not the clean one, and supplies the names and
 * table starts that importing and comparing such a ROM need too. layoutExportJson writes the game
 * and its layout, gets the names through layoutNames and the tables through layoutStarts, then
 * reads the species one after another and turns each into an object. A record that does not read
 * becomes null, so it differs from an empty one. Errors in the game data leave as a CliError that
 * names the file.
 */
#include "cli/LayoutExport.h"

#include "cli/CliError.h"
#include "cli/ValueText.h"
#include "gamedata/FileChecksum.h"
#include "gamedata/LayoutDetection.h"
#include "gamedata/LayoutRecords.h"
#include "platform/Windows1252.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace vendrel::cli {

using Json = nlohmann::ordered_json;

namespace {

// Pads to eight upper-case digits, so 0x1A2B gives "00001A2B". With its closing zero that takes 9
// of the 16 characters.
std::string crcText(std::uint32_t crc) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

Json layoutJson(const RomLayout& layout) {
  return {{"speciesCount", layout.speciesCount},
          {"evolutionsPerSpecies", layout.evolutionsPerSpecies},
          {"learnsetFormat", learnsetFormatName(layout.learnsetFormat)},
          {"tmHmRowSize", layout.tmHmRowSize},
          {"tutorRowSize", layout.tutorRowSize},
          {"hiddenAbility", layout.hiddenAbility}};
}

// The fields of a record as JSON members; a flag as true or false.
Json recordJson(const GameNames& names, std::span<const Field> fields,
                std::span<const std::uint8_t> bytes) {
  // The ordered JSON type keeps members in the order they were added, so the document follows the
  // order of the fields.
  Json object = Json::object();
  for (const Field& field : fields) {
    const std::uint32_t value = decodeField(field, bytes);
    object[std::string(field.key)] =
        field.coding == Coding::Flag ? Json(value != 0) : valueJson(names, field, value);
  }
  return object;
}

// The caller has made sure that the evolutions were read. Slots are written from 1, the numbering
// that the import expects back.
Json evolutionsJson(const GameNames& names, const RomLayout& layout, const LayoutSpecies& species) {
  Json entries = Json::array();
  for (int slot = 0; slot < layout.evolutionsPerSpecies; ++slot) {
    // Read ahead of the fields, because valueJson takes the method along with each value of the
    // slot.
    const std::uint32_t method = layoutEvolutionValue(species, slot, evolutionFields[0]);
    Json entry = {{"slot", slot + 1}};
    for (const Field& field : evolutionFields)
      entry[std::string(field.key)] =
          valueJson(names, field, layoutEvolutionValue(species, slot, field), method);
    entries.push_back(std::move(entry));
  }
  return entries;
}

Json learnsetJson(const GameNames& names, const LayoutSpecies& species) {
  Json learnset;
  // The pointer is kept even when its list does not read. For the moves, null means that the list
  // did not read, and an empty array that it read and has no entries.
  learnset["pointer"] = species.learnsetPointer ? Json(*species.learnsetPointer) : Json(nullptr);
  if (!species.learnsetRead) {
    learnset["moves"] = nullptr;
    return learnset;
  }
  Json& moves = learnset["moves"] = Json::array();
  for (const LearnsetEntry& entry : species.learnset)
    moves.push_back(
        {{"level", entry.level}, {"move", valueJson(names, layoutMoveField, entry.move)}});
  return learnset;
}

Json speciesJson(const GameNames& names, const RomLayout& layout, const LayoutSpecies& species,
                 const std::vector<Field>& baseStats, const std::vector<Field>& tmHm,
                 const std::vector<Field>& tutor) {
  Json json;
  json["id"] = species.id;
  json["name"] = speciesName(names, species.id);
  const auto index = static_cast<std::size_t>(species.id);
  // The list of dex numbers may be shorter than the layout's species count, so the index is
  // checked before the entry is; both cases give null.
  json["nationalDex"] = index < names.nationalDex.size() && names.nationalDex[index]
                            ? Json(*names.nationalDex[index])
                            : Json(nullptr);
  json["baseStats"] =
      species.baseStats ? recordJson(names, baseStats, *species.baseStats) : Json(nullptr);
  json["evolutions"] = species.evolutions ? evolutionsJson(names, layout, species) : Json(nullptr);
  json["learnset"] = learnsetJson(names, species);
  json["tmhm"] = species.tmHm ? recordJson(names, tmHm, *species.tmHm) : Json(nullptr);
  // The member is absent when the layout has no tutor rows, and null when it has them but this
  // species' row did not read.
  if (layout.tutorRowSize > 0)
    json["tutor"] = species.tutor ? recordJson(names, tutor, *species.tutor) : Json(nullptr);
  if (!species.unreadable.empty())
    json["unreadable"] = species.unreadable;
  return json;
}

} // namespace

// The header's extern declaration lets the other sources share this constant; a const at namespace
// scope would otherwise be private to this one.
const Field layoutMoveField{"move", "Move", 0, 2, 0, 16, Coding::Move};

GameNames layoutNames(RomSource& rom, const Game& game, const RomLayout& layout,
                      const GameNames& names) {
  // Starts from the names given, so whatever is not read again below, the origins among them,
  // stays as it was.
  GameNames all = names;
  // A kind without an entry among the origins counts as not from the ROM, and its listed names are
  // kept.
  const auto fromRom = [&](std::string_view kind) {
    for (const NamesOrigin& origin : names.origins)
      if (origin.kind == kind)
        return origin.fromRom;
    return false;
  };
  // This array and counts are walked with one index, so their order has to agree: species first,
  // then moves.
  const std::pair<NamesTable, NameList*> tables[] = {
      {namesTableOf(speciesTable(TableKey::SpeciesNames), game.tables.speciesNames), &all.species},
      {namesTableOf(speciesTable(TableKey::MoveNames), game.tables.moveNames), &all.moves}};
  const std::int64_t counts[] = {layout.speciesCount, layout.moveCount};
  for (std::size_t i = 0; i < std::size(tables); ++i) {
    NamesTable table = tables[i].first;
    if (!fromRom(table.kind))
      continue;
    // The layout's count takes the place of the table's own, so that species and moves beyond it
    // get their names too.
    table.count = counts[i];
    NamesOrigin origin;
    // If the table does not read, the earlier names stay. The origin filled in here is dropped.
    if (std::optional<NameList> read = readNamesTable(rom, table, origin))
      *tables[i].second = std::move(*read);
  }
  return all;
}

LayoutTableStarts layoutStarts(OpenedRom& opened) {
  LayoutTableStarts starts = readerStarts(pointedStarts(*opened.rom, opened.game), opened.game);
  // The game's own table starts replace those that readerStarts gave, while the other members,
  // such as the tutor's, keep what was derived from the pointers.
  starts.starts = opened.game.starts;
  return starts;
}

Json layoutExportJson(OpenedRom& opened, std::uint32_t crc, const GameNames& listed, bool all) {
  const RomLayout& layout = opened.layout;
  Json document;
  const RomHeader& header = opened.game.header;
  const std::optional<std::string> dump = publishedDump(crc);
  document["game"] = {{"code", decodeWindows1252(header.gameCode)},
                      {"title", decodeWindows1252(header.title)},
                      {"version", header.version},
                      {"crc32", crcText(crc)},
                      {"publishedDump", dump ? Json(*dump) : Json(nullptr)},
                      {"layout", layoutJson(layout)}};
  GameNames names;
  try {
    names = layoutNames(*opened.rom, opened.game, layout, listed);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  // A reference into document holds only until the next member is added, since the ordered type
  // may move its members as it grows. So names is filled completely before machines is added, and
  // machines before species.
  Json& origins = document["names"] = Json::object();
  for (const NamesOrigin& origin : names.origins)
    origins[origin.kind] = origin.fromRom ? "rom" : "lists";
  const std::vector<Field> baseStats = baseStatsFieldsOf(layout);
  const std::vector<Field> tmHm = tmHmFieldsOf(layout);
  const std::vector<Field> tutor = tutorFieldsOf(layout);
  Json& machines = document["machines"] = Json::array();
  // Entry n of the move list belongs to field n of the TM/HM row. The loop stops at the shorter of
  // the two, so neither is read past its end.
  for (std::size_t machine = 0; machine < layout.tmMoves.size() && machine < tmHm.size(); ++machine)
    machines.push_back({{"key", tmHm[machine].key},
                        {"move", valueJson(names, layoutMoveField, layout.tmMoves[machine])}});
  const LayoutTableStarts starts = layoutStarts(opened);
  Json& list = document["species"] = Json::array();
  try {
    // Species are read and converted one at a time, so the document is all that piles up in
    // memory.
    for (int id = all ? 0 : 1; id < layout.speciesCount; ++id)
      list.push_back(speciesJson(names, layout, readLayoutSpecies(*opened.rom, layout, starts, id),
                                 baseStats, tmHm, tutor));
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  return document;
}

} // namespace vendrel::cli
