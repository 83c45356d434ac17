/*
 * Implements the locate subcommand, which searches a ROM for its species tables and can save what
 * it finds as data files. registerLocate ties the options to a callback that calls runLocate. That
 * prints the candidates of each table first, so they are seen even when the command then fails on
 * an unresolved one. Only a fully resolved game gets its offsets line and tables text printed and,
 * with --write, passed to writeDataFiles.
 */
#include "cli/AtomicFile.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/LocatedGame.h"
#include "gamedata/GameOffsets.h"
#include "gamedata/HexText.h"
#include "gamedata/StructureSearch.h"
#include "gamedata/TablesFile.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <system_error>

namespace vendrel::cli {

namespace {

std::string padded(std::string_view name) {
  // Pads to 19 columns, so a name of 10 characters gets 9 blanks. The buffer holds 23 characters
  // and the terminator, and snprintf cuts a longer name there. The precision is passed because a
  // string_view need not end in a null.
  char text[24];
  std::snprintf(text, sizeof text, "%-19.*s", static_cast<int>(name.size()), name.data());
  return text;
}

// What a start found more than once is, by the finder's rule.
std::string verdictText(const LocatedTable& located, std::int64_t start) {
  // A Named table must have its start set, as it is dereferenced here to tell the used start from
  // the copies. Outcomes without a case add no verdict.
  switch (located.how) {
  case LocatedHow::Named:
    return start == *located.start ? "; used" : "; a stale copy";
  case LocatedHow::Several:
    return "; ambiguous";
  case LocatedHow::Unnamed:
    return "; unresolved, no start is named";
  default:
    return "";
  }
}

void printTables(const LocatedTables& located, std::ostream& out) {
  for (const LocatedTable& table : located.tables) {
    const TableSearch& search = table.search;
    const std::string name = padded(search.table->name);
    if (search.starts.empty())
      out << name << "not found: " << search.notFound << "\n";
    // namingWords runs parallel to starts. With no starts the loop does nothing, and the line
    // above has given the reason instead.
    for (std::size_t i = 0; i < search.starts.size(); ++i)
      out << name << hexText(search.starts[i]) << "  " << search.table->count
          << " records decode, named by " << table.namingWords[i] << " words"
          << verdictText(table, search.starts[i]) << "\n";
    if (search.moreStarts)
      out << name << "more starts have its first records than were decoded\n";
  }
}

// The data files for the game, named as Load ROM and every command look for them: the game
// code at 0xAC and the version byte at 0xBC.
struct DataFileNames {
  std::string offsets;                // "BPRF.ini", "BPRF_rev1.ini"
  std::vector<std::string> sameLines; // more offsets files with the same line
};

// Code BPRF with version 0 gives BPRF.ini and also BPRF_rev0.ini; with version 1 it gives
// BPRF_rev1.ini alone.
DataFileNames dataFileNames(const RomHeader& header) {
  DataFileNames names;
  const std::string& code = header.gameCode;
  if (header.version == 0) {
    names.offsets = code + ".ini";
    // Another version of the game then finds a revision file and no file of its own, and is
    // refused until its own tables are located.
    names.sameLines.push_back(code + "_rev0.ini");
  } else
    names.offsets = code + "_rev" + std::to_string(unsigned{header.version}) + ".ini";
  return names;
}

// Looks at the link itself and does not follow it, so a link that leads nowhere still counts as
// there. A path whose status cannot be read counts as not there.
bool isThere(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(file, error));
}

void writeDataFiles(const LocateOptions& options, const LocatedTables& located,
                    const DataFolders& inis, std::ostream& out) {
  const RomHeader& header = located.game.header;
  // The code becomes part of a file name, so anything but four letters or digits, a path separator
  // for instance, is refused before a folder is made.
  if (!isLettersAndDigits(header.gameCode) || header.gameCode.size() != 4)
    throw CliError(options.rom, "nothing written: its game code at 0xAC, \"" +
                                    printableHeaderText(header.gameCode) +
                                    "\", is not four letters or digits, so no data file can be "
                                    "named after it");
  // The folder set in inis wins; the default user folder is asked for only when that one is empty.
  const std::filesystem::path folder = inis.user().empty() ? userDataFolder() : inis.user();
  if (folder.empty())
    throw CliError("the user's data folder", "is unknown: neither XDG_DATA_HOME nor HOME is set");

  const DataFileNames names = dataFileNames(header);
  const std::string line = offsetsFileLine(located.game.starts) + "\r\n";
  const std::string tables = tablesFileText(located.game.tables);
  std::vector<WholeFile> files = {{folder / names.offsets, line, options.force}};
  for (const std::string& name : names.sameLines)
    files.push_back({folder / name, line, options.force});
  // The tables file has the name of the main offsets file, one folder down. The extra names in
  // sameLines get an offsets line but no tables file.
  files.push_back({folder / "tables" / names.offsets, tables, options.force});
  // A shipped file of the same name counts as there: the user's file would take its place,
  // with fewer tables than it gives (no items, no free space, no pictures).
  const auto shippedFile = [&](const WholeFile& file) {
    // Keeps the path below the user's folder, so tables/BPRF.ini there is looked for as
    // tables/BPRF.ini in the shipped folder.
    return inis.shipped() / file.file.lexically_relative(folder);
  };
  // Every file is tested before the first is written, so one that is already there stops the whole
  // set and not just its own part.
  if (!options.force)
    for (const WholeFile& file : files) {
      if (isThere(file.file))
        throw CliError(file.file, "is there already: nothing written; --force replaces it");
      if (isThere(shippedFile(file)))
        throw CliError(shippedFile(file),
                       "is there already, in the shipped data folder: nothing written; --force "
                       "writes a file of the user's in its place");
    }

  std::error_code error;
  // Makes the user's folder as well when it is missing, being the parent of tables. Folders that
  // already exist are no error.
  std::filesystem::create_directories(folder / "tables", error);
  if (error)
    throw CliError(folder / "tables", "cannot be made (" + error.message() + "): nothing written");
  PosixFileOpener opener;
  // The files go to the writer as one set, because the offsets line and the tables file describe
  // the same game and belong together.
  writeFilesAtomically(opener, files);
  for (const WholeFile& file : files) {
    const std::filesystem::path shipped = shippedFile(file);
    out << padded("Written:") << file.file.string()
        << (isThere(shipped) ? " (in place of the shipped " + shipped.string() + ")" : "") << "\n";
  }
}

} // namespace

int runLocate(const LocateOptions& options, const DataFolders& inis, std::ostream& out) {
  // Declared outside the try block because the results are used after the ROM source has gone out
  // of scope.
  LocatedTables located;
  try {
    FileRomSource rom(options.rom);
    located = locateInRom(rom, inis);
  } catch (const GameDataError& error) {
    throw CliError(options.rom, error.what());
  }
  printTables(located, out);

  const std::vector<std::string> unresolved = located.unresolved();
  // One unresolved table is enough to withhold the offsets line. The reasons are joined with
  // semicolons into a single error, which also keeps --write from being reached.
  if (!unresolved.empty()) {
    std::string reasons;
    for (const std::string& reason : unresolved)
      reasons += (reasons.empty() ? "" : "; ") + reason;
    throw CliError(options.rom, std::string(options.write ? "nothing written, " : "") +
                                    "no offsets-file line: " + reasons);
  }
  out << padded("Offsets file:") << offsetsFileLine(located.game.starts) << "\n";
  const std::string tablesText = tablesFileText(located.game.tables);
  out << (tablesText.empty() ? padded("Tables file:") + "(nothing found)" : "Tables file:") << "\n";
  // Prints the text line by line, indented. For two lines of 2 characters, at goes 0, 4, 8 and
  // stops at the size. The last line must end in \r\n too, since the step is counted from the
  // ending that find returns.
  for (std::size_t at = 0; at < tablesText.size();) {
    const std::size_t end = tablesText.find("\r\n", at);
    out << "  " << tablesText.substr(at, end - at) << "\n";
    at = end + 2;
  }
  if (options.write)
    writeDataFiles(options, located, inis, out);
  return 0;
}

RegisteredCommand registerLocate(CLI::App& app) {
  // The parser keeps references to these members and fills them after this function has returned.
  // The callback's copy of the pointer keeps them alive until then.
  const auto options = std::make_shared<LocateOptions>();
  CLI::App* const command = app.add_subcommand(
      "locate", "Finds the species tables of any Generation 3 ROM by what their records hold");
  command->add_option("ROM", options->rom, "The ROM image")->required();
  CLI::Option* const writeFlag =
      command->add_flag("--write", options->write,
                        "Write the offsets and tables files into the user's data folder, so "
                        "that every command and the window know the game");
  // needs makes the parser reject --force given without --write.
  command->add_flag("--force", options->force, "With --write: replace files of the same name there")
      ->needs(writeFlag);
  return {command, [options](const DataFolders& inis, std::ostream& out, std::ostream&) {
            return runLocate(*options, inis, out);
          }};
}

} // namespace vendrel::cli
