#include "cli/CliError.h"
#include "cli/Commands.h"
#include "gamedata/GameNames.h"
#include "gamedata/HexText.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/SpeciesTables.h"
#include "gamedata/StructureSearch.h"
#include "gamedata/TablesFile.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace vendrel::cli {

namespace {

// How many aligned words of the image hold the address of each start: the game reads a table
// through such words, a stale copy has none.
std::map<std::int64_t, int> namingWords(std::span<const std::uint8_t> image,
                                        const StructureSearch& found) {
  std::map<std::uint32_t, int> byAddress;
  for (const TableSearch& search : found.tables) {
    for (const std::int64_t start : search.starts)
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
std::optional<std::int64_t> chosenStart(const TableSearch& search,
                                        const std::map<std::int64_t, int>& words) {
  if (search.starts.size() == 1)
    return search.starts.front();
  std::optional<std::int64_t> named;
  for (const std::int64_t start : search.starts) {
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

  Game located; // the starts found, as an offsets file and a tables file would give them
  std::vector<std::string> unresolved;
  for (const TableSearch& search : found.tables) {
    const SpeciesTable& table = *search.table;
    const std::optional<std::int64_t> start = chosenStart(search, words);
    if (start)
      setStart(located, table, *start);
    if (search.starts.empty())
      out << padded(table.name) << "not found: " << search.notFound << "\n";
    for (const std::int64_t candidate : search.starts) {
      out << padded(table.name) << hexText(candidate) << "  " << table.count
          << " records decode, named by " << words.at(candidate) << " words";
      if (search.starts.size() > 1)
        out << (!start ? "; ambiguous" : candidate == *start ? "; used" : "; a stale copy");
      out << "\n";
    }
    if (search.moreStarts)
      out << padded(table.name) << "more starts have its first records than were decoded\n";
    if (!start && table.offsetsColumn >= 0)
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
  out << padded("Offsets file:") << offsetsFileLine(located.starts) << "\n";
  const std::string tablesText = tablesFileText(located.tables);
  out << (tablesText.empty() ? padded("Tables file:") + "(nothing found)" : "Tables file:") << "\n";
  for (std::size_t at = 0; at < tablesText.size();) {
    const std::size_t end = tablesText.find("\r\n", at);
    out << "  " << tablesText.substr(at, end - at) << "\n";
    at = end + 2;
  }
  return 0;
}

RegisteredCommand registerLocate(CLI::App& app) {
  const auto options = std::make_shared<LocateOptions>();
  CLI::App* const command = app.add_subcommand(
      "locate", "Finds the species tables of any Generation 3 ROM by what their records hold");
  command->add_option("ROM", options->rom, "The ROM image")->required();
  return {command, [options](const DataFolders& inis, std::ostream& out, std::ostream&) {
            return runLocate(*options, inis, out);
          }};
}

} // namespace vendrel::cli
