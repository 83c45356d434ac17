#include "cli/AtomicFile.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/CsvReader.h"
#include "cli/ImportEdits.h"
#include "cli/ImportPlan.h"
#include "cli/ImportWrite.h"
#include "cli/InputFile.h"
#include "cli/RomData.h"
#include "cli/SpeciesDiff.h"
#include "cli/ValueText.h"
#include "gamedata/HexText.h"

namespace vendrel::cli {

namespace {

constexpr const char* csvFileNames[] = {"species.csv", "evolutions.csv", "learnsets.csv",
                                        "tmhm.csv"};

bool looksLikeJson(const std::filesystem::path& file, std::string_view text) {
  if (file.extension() == ".json")
    return true;
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

// Reads one FILE argument into the editor: a folder's CSV files, a CSV file or the document.
void readInput(const std::filesystem::path& input, SpeciesEditor& editor) {
  std::error_code error;
  if (std::filesystem::is_directory(input, error)) {
    bool any = false;
    for (const char* name : csvFileNames) {
      const std::filesystem::path file = input / name;
      if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        continue;
      any = true;
      editor.readCsv(file, readCsvFile(file));
    }
    if (!any)
      throw CliError(input, "is a folder without species.csv, evolutions.csv, learnsets.csv or "
                            "tmhm.csv");
    return;
  }
  const std::string text = readInputFile(input);
  if (looksLikeJson(input, text)) {
    nlohmann::json document;
    try {
      document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& failure) {
      throw CliError(input, "is no JSON document (at byte " + std::to_string(failure.byte) + ")");
    }
    editor.readJson(input, document);
  } else {
    editor.readCsv(input, parseCsv(input, text));
  }
}

std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

int runImport(const ImportOptions& options, const DataFolders& inis, std::ostream& out,
              std::ostream& err) {
  PosixFileOpener opener;
  return runImport(options, inis, out, err, opener);
}

int runImport(const ImportOptions& options, const DataFolders& inis, std::ostream& out,
              std::ostream& err, FileOpener& opener) {
  if (options.inPlace == !options.out.empty())
    throw CliError(options.rom, "give exactly one of --out NEW.gba and --in-place");
  if (options.noBackup && !options.inPlace)
    throw CliError(options.rom, "--no-backup goes with --in-place only");
  if (!options.out.empty())
    checkNotTheRom(options.rom, options.out, "use --in-place to change it");

  OpenedRom opened = openRom(options.rom, inis);
  const GameNames names = namesFor(opened, inis, options.names == "rom");
  SpeciesEditor editor(names, opened.game, readAllSpecies(opened, true));
  for (const std::filesystem::path& input : options.files)
    readInput(input, editor);

  std::vector<SpeciesRecord> edited = editor.edited();
  ImportPlan plan;
  if (editor.problemCount() == 0) {
    std::vector<std::string> speciesNames;
    for (int id = 0; id <= lastSpecies; ++id)
      speciesNames.push_back(speciesName(names, id));
    try {
      plan = planImport(*opened.rom, opened.game, editor.original(), edited, options.repoint,
                        speciesNames);
    } catch (const GameDataError& error) {
      throw CliError(options.rom, error.what());
    }
    for (const std::string& problem : plan.problems)
      editor.addProblem(options.rom.string() + ": " + problem);
  }
  if (editor.problemCount() != 0) {
    for (const std::string& problem : editor.problems())
      err << "vendrel-cli: " << problem << "\n";
    if (editor.problemCount() > editor.problems().size())
      err << "vendrel-cli: ... and "
          << plural(editor.problemCount() - editor.problems().size(), "more problem",
                    "more problems")
          << "\n";
    err << "vendrel-cli: " << options.rom.string() << ": nothing written, "
        << plural(editor.problemCount(), "problem", "problems") << " in the import\n";
    return 2;
  }

  if (options.dryRun) {
    for (const int id : plan.changedSpecies) {
      const auto index = static_cast<std::size_t>(id);
      out << changesText(diffSpecies(names, editor.original()[index], edited[index])) << "\n";
    }
  }
  for (const RepointedLearnset& moved : plan.repointed)
    out << "learnset of " << moved.id << " " << speciesName(names, moved.id) << " ("
        << plural(moved.moves, "move", "moves") << ") repointed to " << hexText(moved.offset)
        << "\n";

  std::string done;
  if (options.dryRun) {
    done = "dry run, nothing written";
  } else if (!options.out.empty()) {
    writeChangedCopy(opener, *opened.rom, options.rom, options.out, plan.bytes);
    done = "written to " + options.out.string();
  } else if (plan.bytes.empty()) {
    done = "nothing to write";
  } else {
    std::filesystem::path backup;
    if (!options.noBackup)
      backup = writeBackup(opener, *opened.rom, options.rom);
    writeInPlace(opener, options.rom, plan.bytes, err, backup);
    done = "written in place" + (backup.empty() ? std::string() : ", backup " + backup.string());
  }
  out << plural(editor.rows(), "row", "rows") << ", "
      << plural(plan.changedSpecies.size(), "species", "species") << " changed, "
      << plural(plan.bytes.size(), "byte", "bytes") << "; " << done << "\n";
  return 0;
}

} // namespace vendrel::cli
