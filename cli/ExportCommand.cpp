#include "cli/AtomicFile.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/ExportDocument.h"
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

} // namespace

int runExport(const ExportOptions& options, const DataFolders& inis, std::ostream& out,
              std::ostream& err) {
  if (options.format == "csv" && options.out.empty())
    throw CliError(options.rom, "CSV needs --out, the folder for its four files");
  if (!options.out.empty())
    checkNotTheRom(options.rom, options.out, "the export goes into a file of its own");
  OpenedRom opened = openRom(options.rom, inis);
  const GameNames names = namesFor(opened, inis, options.names == "rom");
  const std::vector<SpeciesRecord> species = readAllSpecies(opened, options.all);
  checkSpecies(options, names, species, err);

  if (options.format == "csv") {
    const CsvFiles files = exportCsv(names, species);
    makeFolder(options.out);
    writeFileAtomically(options.out / "species.csv", files.species);
    writeFileAtomically(options.out / "evolutions.csv", files.evolutions);
    writeFileAtomically(options.out / "learnsets.csv", files.learnsets);
    writeFileAtomically(options.out / "tmhm.csv", files.tmHm);
    return 0;
  }
  std::uint32_t crc = 0;
  try {
    crc = fileCrc32(*opened.rom);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  const std::string text = exportJson(opened, crc, names, species)
                               .dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
                           "\n";
  if (options.out.empty())
    out << text;
  else
    writeFileAtomically(options.out, text);
  return 0;
}

} // namespace vendrel::cli
