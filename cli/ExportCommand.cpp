/*
 * Exports a ROM's species as one JSON document or a folder of CSV files. runExport checks the
 * output paths, opens the ROM, picks the names and then either hands a layout that is not clean to
 * exportLayout or reads and checks the species itself. Both ways build the whole output in memory
 * before a file is written, and pass it through exportTargets to writeFilesAtomically. Only JSON
 * without --out goes to standard output instead.
 */
#include "cli/AtomicFile.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/ExportDocument.h"
#include "cli/FurtherSheets.h"
#include "cli/LayoutCsv.h"
#include "cli/LayoutExport.h"
#include "cli/LocatedGame.h"
#include "cli/OutputGuard.h"
#include "cli/RomData.h"
#include "cli/SheetSchema.h"
#include "cli/SpeciesChoice.h"
#include "cli/ValueText.h"
#include "gamedata/FileChecksum.h"

#include <system_error>

#include <CLI/CLI.hpp>
#include <memory>

namespace vendrel::cli {

namespace {

// Stops the export on the first species that fails the check, or with --force warns once and
// goes on with what reads.
void checkSpecies(const ExportOptions& options, const GameNames& names,
                  const std::vector<SpeciesRecord>& species, std::ostream& err) {
  // Counts every failing species but keeps only the first one's first problem for the message:
  // three failing species give that problem and "(and 2 more species)".
  std::size_t failing = 0;
  std::string first;
  for (const SpeciesRecord& record : species) {
    const std::vector<std::string> problems = speciesDataProblems(record, names.types.size());
    if (problems.empty())
      continue;
    if (failing++ == 0) {
      const std::string name = speciesName(names, record.id);
      first = "species " + std::to_string(record.id) + (name.empty() ? "" : " " + name) + ": " +
              problems.front();
    }
  }
  if (failing == 0)
    return;
  const std::string summary =
      first + (failing > 1 ? " (and " + std::to_string(failing - 1) + " more species)" : "");
  if (!options.force)
    throw CliError(options.rom,
                   "does not read as species data: " + summary + "; --force exports what reads");
  err << "vendrel-cli: warning: " << options.rom.string() << ": " << summary
      << "; exporting what reads, records that do not read are left empty\n";
}

void makeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // A folder that is already there is no error. The second test catches a path that exists as
  // something else, and it sets error afresh, so the reason in brackets appears only when there is
  // one.
  if (error || !std::filesystem::is_directory(folder, error))
    throw CliError(folder, "cannot be made as a folder for the CSV files" +
                               (error ? " (" + error.message() + ")" : std::string()));
}

// The files of a CSV export by name: each sheet's, then game.csv naming the game they came
// from; their texts once made (files not null).
std::vector<std::pair<std::string, std::string_view>> csvSheets(const CsvFiles* files,
                                                                std::string_view game) {
  // The list holds views, so files and game have to outlive it. With files null it names only the
  // registry's sheets and game.csv; the sheets of further tables are known, and so checked, only
  // once their texts are made.
  std::vector<std::pair<std::string, std::string_view>> list;
  const std::span<const Sheet> all = sheets();
  // Sheet i of the registry is paired with text i by position alone, so files->sheets has to begin
  // with the registry's sheets in the same order.
  for (std::size_t i = 0; i < all.size(); ++i)
    list.emplace_back(std::string(all[i].file()), files == nullptr
                                                      ? std::string_view()
                                                      : std::string_view(files->sheets[i].text));
  // The sheets of the further tables the game has follow the registry's.
  for (std::size_t i = all.size(); files != nullptr && i < files->sheets.size(); ++i)
    list.emplace_back(files->sheets[i].name, files->sheets[i].text);
  list.emplace_back("game.csv", game);
  return list;
}

// The files the export writes, each checked: never the ROM under any name, never a file that
// is no file or that starts with a ROM header; the JSON document replaces a file only with
// --overwrite, the CSV files replace those of an earlier export under their own names.
std::vector<WholeFile> exportTargets(const ExportOptions& options, const CsvFiles* files,
                                     std::string_view game, std::string_view json) {
  const std::vector<CommandInput> inputs = {
      {options.rom, "the ROM itself", "the export goes into a file of its own"}};
  std::vector<WholeFile> targets;
  if (options.format == "csv") {
    // The folder itself is compared with the ROM too, since the loop below sees only the paths
    // inside it.
    checkNotAnInput(options.out, inputs);
    for (const auto& [name, contents] : csvSheets(files, game))
      targets.push_back({options.out / name, contents, true});
  } else {
    targets.push_back({options.out, json, options.overwrite});
  }
  // Every target is checked before the list is returned, so one refusal stops the export before
  // the first file is written.
  for (const WholeFile& target : targets) {
    checkNotAnInput(target.file, inputs);
    checkReplaceable(target.file);
    checkNotARom(target.file);
    checkNotThere(target.file, target.mayReplace);
  }
  return targets;
}

// The JSON document or CSV sheets of another layout than the clean one, each species read in
// its shapes.
int exportLayout(const ExportOptions& options, OpenedRom& opened, const GameNames& names,
                 std::ostream& out, std::ostream& err, FileOpener& opener) {
  // Only the first refusal is reported, and nothing has been written by then.
  if (!opened.layout.refusals.empty())
    throw CliError(opened.path, "its layout cannot be read: " + opened.layout.refusals.front());
  std::uint32_t crc = 0;
  // The checksum reads the ROM file and may fail; the error is thrown again as a CliError so that
  // the message names the file.
  try {
    crc = fileCrc32(*opened.rom);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  if (options.format == "csv") {
    // The sheets are made before the folder, so a ROM that fails to read here leaves no new folder
    // behind.
    const CsvFiles files = layoutExportCsv(opened, names, options.all, err);
    makeFolder(options.out);
    const std::string game = gameCsv(opened, crc);
    writeFilesAtomically(opener, exportTargets(options, &files, game, {}));
    return 0;
  }
  // Names from a ROM or list may hold bytes that are not UTF-8; dump would throw on them, and the
  // replace handler writes U+FFFD in their place.
  const std::string text = layoutExportJson(opened, crc, names, options.all)
                               .dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
                           "\n";
  // Standard output needs no target checks, as no file is replaced.
  if (options.out.empty())
    out << text;
  else
    writeFilesAtomically(opener, exportTargets(options, nullptr, {}, text));
  return 0;
}

} // namespace

int runExport(const ExportOptions& options, const DataFolders& inis, std::ostream& out,
              std::ostream& err) {
  PosixFileOpener opener;
  return runExport(options, inis, out, err, opener);
}

int runExport(const ExportOptions& options, const DataFolders& inis, std::ostream& out,
              std::ostream& err, FileOpener& opener) {
  // Without this, an empty folder path would put the sheets into the current folder.
  if (options.format == "csv" && options.out.empty())
    throw CliError(options.rom, "CSV needs --out, the folder for its " + sheetCount() + " files");
  // Checked before the ROM is read, so that a refusal comes at once, and again just before
  // the files are written.
  if (!options.out.empty())
    exportTargets(options, nullptr, {}, {});
  OpenedRom opened = openRom(options.rom, inis);
  noteFoundByStructure(opened, err);
  warnOfFoundTables(opened, err);
  const GameNames names = namesFor(opened, inis, options.names == "rom");
  // Has to come before the reads below, which take the species as records of the clean layout;
  // exportLayout reads each one in its own shapes.
  if (!opened.layout.isClean())
    return exportLayout(options, opened, names, out, err, opener);
  // Choosing species needs the names, since --species takes a name as well as a number. The choice
  // also limits what is checked: a broken record outside it does not stop the export.
  const std::vector<SpeciesRecord> species =
      options.species.empty()
          ? readAllSpecies(opened, options.all)
          : readChosenSpecies(opened, chosenSpecies(options.species, names, options.rom));
  // Throws on a failing species unless --force is given, so past this line the records either
  // passed or were accepted with a warning.
  checkSpecies(options, names, species, err);
  const FurtherTables further = readFurtherTables(opened);
  warnOfUnreadTables(opened, further, err);
  std::uint32_t crc = 0;
  try {
    crc = fileCrc32(*opened.rom);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }

  if (options.format == "csv") {
    CsvFiles files = exportCsv(names, species);
    // Appended after the registry's sheets, the order csvSheets relies on when it pairs names with
    // texts.
    for (CsvFile& file : furtherCsv(opened.game, names, further, species))
      files.sheets.push_back(std::move(file));
    // Comes after the sheets are built and before the write, which needs the folder to be there.
    makeFolder(options.out);
    const std::string game = gameCsv(opened, crc);
    writeFilesAtomically(opener, exportTargets(options, &files, game, {}));
    return 0;
  }
  const std::string text = exportJson(opened, crc, names, species, &further);
  if (options.out.empty())
    out << text;
  else
    writeFilesAtomically(opener, exportTargets(options, nullptr, {}, text));
  return 0;
}

RegisteredCommand registerExport(CLI::App& app) {
  // CLI11 keeps references to these fields and fills them when the command line is parsed, after
  // this function has returned. The returned run shares ownership, so it has to be kept until
  // parsing is done.
  const auto options = std::make_shared<ExportOptions>();
  CLI::App* const command = app.add_subcommand("export", "Every species as one JSON document or " +
                                                             sheetCount() + " CSV files");
  command->add_option("ROM", options->rom, "The ROM image")->required();
  // Other values are refused while parsing, which lets the code above treat whatever is not "csv"
  // as JSON.
  command->add_option("--format", options->format, "json (default) or csv")
      ->check(CLI::IsMember({"json", "csv"}));
  command->add_option("--out", options->out,
                      "json: the file to write (default: standard output); csv: the folder for "
                      "the " +
                          sheetCount() + " files (made if missing)");
  command
      ->add_option("--names", options->names,
                   "rom (default): names from the ROM where the game's tables are "
                   "known; lists: from the list files")
      ->check(CLI::IsMember({"rom", "lists"}));
  command->add_flag("--all", options->all, "Include internal species 0");
  command->add_option("--species", options->species,
                      "Only these species, each by number or name (names as import reads them)");
  command->add_flag("--force", options->force,
                    "Export what reads when a table fails its check, marking the rest");
  command->add_flag("--overwrite", options->overwrite,
                    "json: replace the file --out names when it is there (never a ROM)");
  return {command, [options](const DataFolders& inis, std::ostream& out, std::ostream& err) {
            return runExport(*options, inis, out, err);
          }};
}

} // namespace vendrel::cli
