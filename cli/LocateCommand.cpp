#include "cli/CliError.h"
#include "cli/Commands.h"
#include "gamedata/GameNames.h"
#include "gamedata/HexText.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/StructureSearch.h"
#include "gamedata/TablesFile.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

namespace vendrel::cli {

namespace {

// How many aligned words of the image hold the address of each start: the game reads a table
// through such words, a stale copy has none.
std::map<std::int64_t, int> namingWords(std::span<const std::uint8_t> image,
                                        const StructureSearch& found) {
  std::map<std::uint32_t, int> byAddress;
  for (const TableSearch& table : found.tables) {
    for (const std::int64_t start : table.starts)
      byAddress[static_cast<std::uint32_t>(cartridgeAddress + start)] = 0;
  }
  for (std::size_t at = 0; at + 4 <= image.size(); at += 4) {
    std::uint32_t word = 0;
    std::memcpy(&word, image.data() + at, sizeof word);
    if ((word >> 25) != (cartridgeAddress >> 25))
      continue;
    if (const auto entry = byAddress.find(word); entry != byAddress.end())
      ++entry->second;
  }
  std::map<std::int64_t, int> byStart;
  for (const auto& [address, count] : byAddress)
    byStart[std::int64_t{address} - cartridgeAddress] = count;
  return byStart;
}

// The start to use: the only one found, or the only one the game's words name.
std::optional<std::int64_t> chosenStart(const TableSearch& table,
                                        const std::map<std::int64_t, int>& words) {
  if (table.starts.size() == 1)
    return table.starts.front();
  std::optional<std::int64_t> named;
  for (const std::int64_t start : table.starts) {
    if (words.at(start) == 0)
      continue;
    if (named)
      return std::nullopt;
    named = start;
  }
  return named;
}

std::string padded(std::string_view name) {
  char text[24];
  std::snprintf(text, sizeof text, "%-19.*s", static_cast<int>(name.size()), name.data());
  return text;
}

} // namespace

int runLocate(const LocateOptions& options, const DataFolders& inis, std::ostream& out) {
  std::vector<std::uint8_t> image;
  StructureSearch found;
  try {
    FileRomSource rom(options.rom);
    // Base stats decode with the types of the data folder's list, as info checks them.
    const std::size_t typeCount = loadGameNames(rom, Game{}, inis, false).types.size();
    image = readWholeImage(rom);
    found = searchStructures(image, typeCount);
  } catch (const GameDataError& error) {
    throw CliError(options.rom, error.what());
  }
  const std::map<std::int64_t, int> words = namingWords(image, found);

  std::array<std::optional<std::int64_t>, searchedTableCount> chosen;
  std::vector<std::string> unresolved;
  for (const TableSearch& table : found.tables) {
    std::optional<std::int64_t>& start = chosen[static_cast<std::size_t>(table.table)];
    start = chosenStart(table, words);
    if (table.starts.empty()) {
      out << padded(table.name) << "not found: " << table.notFound << "\n";
    }
    for (const std::int64_t candidate : table.starts) {
      out << padded(table.name) << hexText(candidate) << "  " << table.records
          << " records decode, named by " << words.at(candidate) << " words";
      if (table.starts.size() > 1)
        out << (!start ? "; ambiguous" : candidate == *start ? "; used" : "; a stale copy");
      out << "\n";
    }
    if (table.moreStarts)
      out << padded(table.name) << "more starts have its first records than were decoded\n";
    if (!start && table.tablesKey.empty())
      unresolved.push_back(std::string(table.name));
  }

  if (!unresolved.empty()) {
    std::string names;
    for (const std::string& name : unresolved)
      names += (names.empty() ? "" : ", ") + name;
    throw CliError(options.rom, "no offsets-file line: " + names +
                                    " not found, or found more than once with no word of "
                                    "the game naming only one");
  }
  const auto startOf = [&](SearchedTable table) { return chosen[static_cast<std::size_t>(table)]; };
  const TableStarts starts{*startOf(SearchedTable::BaseStats), *startOf(SearchedTable::Evolutions),
                           *startOf(SearchedTable::LearnsetPointers),
                           *startOf(SearchedTable::TmHm)};
  out << padded("Offsets file:") << offsetsFileLine(starts) << "\n";
  GameTables tables;
  tables.speciesNames = startOf(SearchedTable::SpeciesNames);
  tables.moveNames = startOf(SearchedTable::MoveNames);
  tables.abilityNames = startOf(SearchedTable::AbilityNames);
  tables.nationalDex = startOf(SearchedTable::NationalDex);
  const std::string tablesText = tablesFileText(tables);
  out << (tablesText.empty() ? padded("Tables file:") + "(nothing found)" : "Tables file:") << "\n";
  for (std::size_t at = 0; at < tablesText.size();) {
    const std::size_t end = tablesText.find("\r\n", at);
    out << "  " << tablesText.substr(at, end - at) << "\n";
    at = end + 2;
  }
  return 0;
}

} // namespace vendrel::cli
