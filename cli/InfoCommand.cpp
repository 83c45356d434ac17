/*
 * Prints a report on one ROM: its header, the files and layout it is read with, where its tables
 * were found, its checksum and whether its data decodes. Opening the ROM also feeds the checksum;
 * the later steps work from that opened ROM and print label and value pairs in a fixed order.
 * Problems found in the data are part of the report and do not stop it, while a GameDataError
 * thrown during the report becomes a CliError naming the ROM.
 */
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/LocatedGame.h"
#include "cli/RomData.h"
#include "gamedata/FileChecksum.h"
#include "gamedata/HexText.h"
#include "gamedata/LayoutDetection.h"
#include "gamedata/TableFinder.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <cstdio>

#include <CLI/CLI.hpp>
#include <memory>
#include <tuple>
#include <utility>

namespace vendrel::cli {

namespace {

// Control characters and DEL become dots, so header bytes cannot break the line. The cast matters
// where char is signed: bytes from 0x80 up would be negative there, test as below 0x20 and turn
// into dots too.
std::string printable(const std::string& bytes) {
  std::string shown;
  for (const char c : decodeWindows1252(bytes))
    shown.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '.' : c);
  return shown;
}

// Zeros fill the front to eight digits: 0x1A2B gives "00001A2B".
std::string crcText(std::uint32_t crc) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

// The check of the tutor, egg-move and Pokédex tables at the starts the game reads: that they
// decode (tutor row 0 is 0, Pokédex entry 0 has no size, every move below the move count), or
// the first that does not and why.
std::string furtherTablesCheck(OpenedRom& opened, std::size_t typeCount) {
  std::string checked;
  for (const TableKey key : {TableKey::TutorMoves, TableKey::TutorCompatibility, TableKey::EggMoves,
                             TableKey::PokedexEntries}) {
    const SpeciesTable& table = speciesTable(key);
    const std::optional<std::int64_t> start = givenStart(table, opened.game);
    // A table passed over here is not named in the result; when all four are, the result is "none
    // given".
    if (!start || !tableShape(table, opened.game))
      continue;
    const std::string problem = tableProblem(*opened.rom, table, opened.game, *start, typeCount);
    if (!problem.empty())
      return std::string(table.name) + " at " + hexText(*start) + ": " + problem;
    checked += (checked.empty() ? "" : ", ") + std::string(table.name);
  }
  return checked.empty() ? "none given" : "decode (" + checked + ")";
}

// The label padded to 19 characters (UTF-8 ones counted once), with at least one space.
void line(std::ostream& out, const char* label, const std::string& value) {
  const std::string_view text(label);
  // UTF-8 continuation bytes have the top bits 10 and are not counted. "File:" gets 14 spaces;
  // "Pokédex:" is 9 bytes but 8 characters and gets 11, so the values line up.
  const auto characters = static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
  out << text << std::string(characters < 19 ? 19 - characters : 1, ' ') << value << "\n";
}

// The problems of every species of a layout other than the clean one, read in its shapes: one
// count and the first, as for the clean records.
std::pair<std::size_t, std::string> layoutProblems(OpenedRom& opened) {
  LayoutTableStarts starts = readerStarts(pointedStarts(*opened.rom, opened.game), opened.game);
  // Has to follow the line above, which assigns the whole struct and would overwrite it.
  starts.starts = opened.game.starts;
  std::size_t count = 0;
  std::string first;
  for (int id = 1; id < opened.layout.speciesCount; ++id) {
    const LayoutSpecies species = readLayoutSpecies(*opened.rom, opened.layout, starts, id);
    std::vector<std::string> problems = species.unreadable;
    if (species.evolutions)
      for (std::string& problem : layoutEvolutionProblems(*species.evolutions, opened.layout))
        problems.push_back(std::move(problem));
    if (!problems.empty() && first.empty())
      first = "species " + std::to_string(id) + ": " + problems.front();
    // Counts problems, not species: one species can add several.
    count += problems.size();
  }
  return {count, first};
}

} // namespace

int runInfo(const InfoOptions& options, const DataFolders& inis, std::ostream& out) {
  // One pass over the file counts the words naming each table and gives the checksum.
  std::uint32_t crc = 0;
  // Each call folds one block into the sum so far, so crc holds the whole file's checksum only
  // once openRom has returned.
  OpenedRom opened = openRom(options.rom, inis, [&crc](std::span<const std::uint8_t> block) {
    crc = crc32Of(crc, block);
  });
  const Game game = opened.game;
  const RomHeader& header = game.header;
  // The lines go out as they are made: those printed before a read fails stay in the output.
  try {
    line(out,
         "File:", opened.path.string() + " (" + std::to_string(opened.rom->size()) + " bytes)");
    line(out, "Title:", printable(header.title));
    line(out, "Game code:", printable(header.gameCode));
    line(out, "Version:", std::to_string(unsigned{header.version}));
    line(out, "Header check:",
         hexText(header.complement, 2) + (header.complement == header.expectedComplement
                                              ? " (matches)"
                                              : " (does not match: the header bytes give " +
                                                    hexText(header.expectedComplement, 2) + ")"));
    line(out, "Offsets file:",
         opened.foundByStructure ? "none: " + std::string(foundByStructureNote)
                                 : game.offsetsFile.string());
    line(out, "Tables file:",
         opened.foundByStructure   ? std::string("none")
         : game.tablesFile.empty() ? "(none: names come from the list files)"
                                   : game.tablesFile.string());
    line(out, "Layout:", layoutText(opened.layout));
    const FoundTables& found = opened.found;

    const GameNames names = namesFor(opened, inis, true);
    for (const FoundTable& table : found.tables) {
      std::string label = std::string(table.table->name) + ":";
      // The colon is already appended, so there is a first character even for an empty name.
      // toupper is undefined for negative values, hence the cast to unsigned char.
      label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
      std::string value = foundText(table);
      // Where the names come from list files, the line says so first, and the table's own text
      // follows only if the table has a start. This is why the names are fetched before the tables
      // are printed.
      for (const NamesOrigin& origin : names.origins)
        if (origin.kind == table.table->name && !origin.fromRom)
          value = "list files (" + origin.note + ")" + (table.start ? "; the table " + value : "");
      line(out, label.c_str(), value);
    }
    for (const NamesOrigin& origin : names.origins)
      if (origin.kind == "item names")
        line(out, "Item names:",
             origin.fromRom ? hexText(origin.start) : "list files (" + origin.note + ")");
    for (const std::string& refusal : found.refusals())
      line(out, "Warning:", refusal);
    for (const std::string& refusal : opened.layout.refusals)
      line(out, "Warning:", refusal);

    const std::optional<std::string> dump = publishedDump(crc);
    line(out, "CRC-32:",
         crcText(crc) + (dump ? " (a clean dump of " + *dump + ")" : " (no published clean dump)"));

    std::size_t problemCount = 0;
    std::string firstProblem;
    if (opened.layout.isClean()) {
      const std::vector<SpeciesRecord> species = readAllSpecies(opened, false);
      for (const SpeciesRecord& record : species) {
        const std::vector<std::string> problems = speciesDataProblems(record, names.types.size());
        // Only the first problem's text is kept, but all are counted: 3 in species 5 and 2 in
        // species 9 print as "5 problems, the first species 5: ...".
        if (!problems.empty() && firstProblem.empty())
          firstProblem = "species " + std::to_string(record.id) + ": " + problems.front();
        problemCount += problems.size();
      }
    } else {
      std::tie(problemCount, firstProblem) = layoutProblems(opened);
    }
    // Ids start at 0 and species 0 is left out of the range shown, so a count of 412 prints
    // "species 1 to 411".
    line(out, "Species data:",
         problemCount == 0 ? "looks like species data (species 1 to " +
                                 std::to_string(opened.layout.speciesCount - 1) + ")"
                           : std::to_string(problemCount) + " problems, the first " + firstProblem);
    line(out, "Further tables:", furtherTablesCheck(opened, names.types.size()));

  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  return 0;
}

RegisteredCommand registerInfo(CLI::App& app) {
  // CLI11 keeps a reference to options->rom and fills it when the command line is parsed, after
  // this function has returned. The shared pointer captured by the callback keeps the options
  // alive until then and for the run.
  const auto options = std::make_shared<InfoOptions>();
  CLI::App* const command =
      app.add_subcommand("info", "Header, game, table starts, checksum and a check of the data");
  command->add_option("ROM", options->rom, "The ROM image")->required();
  return {command, [options](const DataFolders& inis, std::ostream& out, std::ostream&) {
            return runInfo(*options, inis, out);
          }};
}

} // namespace vendrel::cli
