#include "cli/AtomicFile.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/ExportDocument.h"
#include "cli/LocatedGame.h"
#include "cli/OutputGuard.h"
#include "cli/RomData.h"
#include "cli/ValueText.h"
#include "gamedata/FileChecksum.h"

#include <system_error>

namespace vendrel::cli {

namespace {

// Stops the export on the first species that fails the check, or with --force warns once and
// goes on with what reads.
void checkSpecies(const ExportOptions& options, const GameNames& names,
                  const std::vector<SpeciesRecord>& species, std::ostream& err) {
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
  if (error || !std::filesystem::is_directory(folder, error))
    throw CliError(folder, "cannot be made as a folder for the CSV files" +
                               (error ? " (" + error.message() + ")" : std::string()));
}

// The sheets of a CSV export by file name; their texts once made (files not null), game.csv
// naming the game they came from.
std::vector<std::pair<std::string, std::string_view>> csvSheets(const CsvFiles* files,
                                                                std::string_view game) {
  const auto text = [&](const std::string CsvFiles::*member) {
    return files == nullptr ? std::string_view() : std::string_view(files->*member);
  };
  return {{"species.csv", text(&CsvFiles::species)},
          {"evolutions.csv", text(&CsvFiles::evolutions)},
          {"learnsets.csv", text(&CsvFiles::learnsets)},
          {"tmhm.csv", text(&CsvFiles::tmHm)},
          {"game.csv", game}};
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
    checkNotAnInput(options.out, inputs);
    for (const auto& [name, contents] : csvSheets(files, game))
      targets.push_back({options.out / name, contents, true});
  } else {
    targets.push_back({options.out, json, options.overwrite});
  }
  for (const WholeFile& target : targets) {
    checkNotAnInput(target.file, inputs);
    checkReplaceable(target.file);
    checkNotARom(target.file);
    checkNotThere(target.file, target.mayReplace);
  }
  return targets;
}

} // namespace

int runExport(const ExportOptions& options, const DataFolders& inis, std::ostream& out,
              std::ostream& err) {
  PosixFileOpener opener;
  return runExport(options, inis, out, err, opener);
}

int runExport(const ExportOptions& options, const DataFolders& inis, std::ostream& out,
              std::ostream& err, FileOpener& opener) {
  if (options.format == "csv" && options.out.empty())
    throw CliError(options.rom, "CSV needs --out, the folder for its four files");
  // Checked before the ROM is read, so that a refusal comes at once, and again just before
  // the files are written.
  if (!options.out.empty())
    exportTargets(options, nullptr, {}, {});
  OpenedRom opened = openRom(options.rom, inis);
  noteFoundByStructure(opened, err);
  const GameNames names = namesFor(opened, inis, options.names == "rom");
  const std::vector<SpeciesRecord> species = readAllSpecies(opened, options.all);
  checkSpecies(options, names, species, err);
  std::uint32_t crc = 0;
  try {
    crc = fileCrc32(*opened.rom);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }

  if (options.format == "csv") {
    const CsvFiles files = exportCsv(names, species);
    makeFolder(options.out);
    const std::string game = gameCsv(opened, crc);
    writeFilesAtomically(opener, exportTargets(options, &files, game, {}));
    return 0;
  }
  const std::string text = exportJson(opened, crc, names, species)
                               .dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
                           "\n";
  if (options.out.empty())
    out << text;
  else
    writeFilesAtomically(opener, exportTargets(options, nullptr, {}, text));
  return 0;
}

} // namespace vendrel::cli
