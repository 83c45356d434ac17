#include "cli/AtomicFile.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/FurtherSheets.h"
#include "cli/OutputGuard.h"
#include "cli/PictureTables.h"
#include "cli/PngFile.h"
#include "cli/Progress.h"
#include "cli/ReportPage.h"
#include "cli/RomData.h"
#include "cli/ShownText.h"
#include "cli/ValueText.h"

#include <CLI/CLI.hpp>
#include <memory>

namespace vendrel::cli {

namespace {

// The page is never an input, never a ROM, and replaces a file only with --overwrite.
std::vector<WholeFile> reportTarget(const ReportOptions& options, std::string_view html) {
  std::vector<CommandInput> inputs = {
      {options.rom, "the ROM itself", "the report goes into a file of its own"}};
  if (!options.against.empty())
    inputs.push_back(
        {options.against, "the --against image", "the report goes into a file of its own"});
  checkNotAnInput(options.out, inputs);
  checkReplaceable(options.out);
  checkNotARom(options.out);
  checkNotThere(options.out, options.overwrite);
  return {{options.out, html, options.overwrite}};
}

void checkSameGame(const OpenedRom& rom, const OpenedRom& clean) {
  const RomHeader& a = rom.game.header;
  const RomHeader& b = clean.game.header;
  if (a.gameCode != b.gameCode || a.version != b.version)
    throw CliError(clean.path, "is another game or version (" + b.gameCode + " version " +
                                   std::to_string(unsigned{b.version}) + ") than \"" +
                                   rom.path.string() + "\" (" + a.gameCode + " version " +
                                   std::to_string(unsigned{a.version}) + ")");
}

// A header text without the zero bytes that pad it to its field.
std::string withoutPadding(std::string text) {
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  return text;
}

// The front picture as a data: URI, or empty with a warning when its data does not read.
std::string pictureUri(OpenedRom& opened, const PictureTables& tables, const ReportSpecies& shown,
                       std::ostream& err) {
  const std::string species = "species " + std::to_string(shown.id) + " (" +
                              (shown.name.empty() ? "no name" : shown.name) + ")";
  try {
    return pngDataUri(
        pngBytes(firstFrontFrame(*opened.rom, tables, shown.id, species), opened.path));
  } catch (const GameDataError& error) {
    err << "vendrel-cli: warning: " << opened.path.string() << ": " << error.what()
        << "; the page shows no picture for it\n";
    return {};
  }
}

} // namespace

int runReport(const ReportOptions& options, const DataFolders& inis, std::ostream& err) {
  PosixFileOpener opener;
  return runReport(options, inis, err, opener);
}

ReportPage readReportPage(const ReportOptions& options, const DataFolders& inis,
                          std::ostream& err) {
  OpenedRom opened = openRom(options.rom, inis);
  refuseOtherLayout(opened, "report");
  const GameNames names = namesFor(opened, inis, true);
  const std::vector<SpeciesRecord> species = readAllSpecies(opened, false);
  const FurtherTables further = readFurtherTables(opened);
  warnOfUnreadTables(opened, further, err);
  std::optional<FurtherTables> cleanFurther;
  std::optional<OpenedRom> clean;
  std::optional<GameNames> cleanNames;
  std::vector<SpeciesRecord> cleanSpecies;
  if (!options.against.empty()) {
    clean = openRom(options.against, inis);
    refuseOtherLayout(*clean, "report");
    checkSameGame(opened, *clean);
    cleanNames = namesFor(*clean, inis, true);
    cleanSpecies = readAllSpecies(*clean, false);
    cleanFurther = readFurtherTables(*clean);
    warnOfUnreadTables(*clean, *cleanFurther, err);
  }

  ReportPage page;
  page.romName = options.rom.filename().string();
  page.againstName = clean ? options.against.filename().string() : std::string();
  page.gameTitle = shownText(withoutPadding(opened.game.header.title)) + " (" +
                   shownText(opened.game.header.gameCode) + ")";
  std::optional<PictureTables> tables;
  try {
    tables = pictureTablesOf(opened);
  } catch (const CliError& missing) {
    err << "vendrel-cli: warning: " << missing.what() << "; the page shows no pictures\n";
    page.notes.push_back("No pictures: the data folder does not say where this game's "
                         "pictures lie.");
  }

  Progress progress(err, options.progressOnTerminal, "report", static_cast<int>(species.size()));
  std::vector<int> unreadable; // base stats that do not read in one of the images
  for (std::size_t i = 0; i < species.size(); ++i) {
    const SpeciesRecord& record = species[i];
    if (!clean && isPlaceholder(record.id))
      continue;
    ++page.speciesRead;
    if (!record.baseStats || (clean && !cleanSpecies[i].baseStats))
      unreadable.push_back(record.id);
    std::optional<ReportSpecies> shown = reportSpecies(
        names, record, cleanNames ? &*cleanNames : nullptr, clean ? &cleanSpecies[i] : nullptr,
        &further, cleanFurther ? &*cleanFurther : nullptr);
    if (shown) {
      if (tables)
        shown->pictureUri = pictureUri(opened, *tables, *shown, err);
      page.species.push_back(std::move(*shown));
    }
    progress.done(static_cast<int>(i + 1));
  }
  // A species that cannot be compared is said to be missing, not taken as unchanged.
  if (!unreadable.empty()) {
    const std::string note =
        std::to_string(unreadable.size()) + " species whose base stats do not read (species " +
        std::to_string(unreadable.front()) + (unreadable.size() > 1 ? " and others" : "") + ")" +
        (clean ? " are left out of the comparison." : " show no stats.");
    err << "vendrel-cli: warning: " << opened.path.string() << ": " << note << "\n";
    page.notes.push_back(note);
  }
  if (clean)
    page.largestChanges = largestStatChanges(page.species);
  return page;
}

int runReport(const ReportOptions& options, const DataFolders& inis, std::ostream& err,
              FileOpener& opener) {
  // Refused at once, before anything is read, and checked again just before the write.
  reportTarget(options, {});
  const std::string html = renderReport(readReportPage(options, inis, err));
  writeFilesAtomically(opener, reportTarget(options, html));
  return 0;
}

RegisteredCommand registerReport(CLI::App& app) {
  const auto options = std::make_shared<ReportOptions>();
  CLI::App* const command = app.add_subcommand(
      "report", "One HTML page of every species, or of the changes against a clean image");
  command->add_option("ROM", options->rom, "The ROM image")->required();
  command->add_option("--against", options->against, "The clean image to compare with");
  command->add_option("--out", options->out, "The HTML file to write")->required();
  command->add_flag("--overwrite", options->overwrite,
                    "Replace the file --out names when it is there (never a ROM)");
  return {command, [options](const DataFolders& inis, std::ostream&, std::ostream& err) {
            options->progressOnTerminal = isTerminalErr(err);
            return runReport(*options, inis, err);
          }};
}

} // namespace vendrel::cli
