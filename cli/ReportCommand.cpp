/*
 * Builds the HTML report of a ROM, alone or compared with a second image, and puts it on the disk.
 * runReport checks the target, has readReportPage gather a ReportPage, renders that to one string
 * and checks the target again for the write. When every ROM given has the clean layout, species
 * are read as plain records; otherwise addLayoutSpecies reads them. Both ways fill the same page
 * and list of unreadable ids and use the same picture step. A picture or tutor table that does not
 * read becomes a warning, while a mismatch of game or layout ends the command with a CliError.
 */
#include "cli/AtomicFile.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/FurtherSheets.h"
#include "cli/LayoutExport.h"
#include "cli/LayoutReport.h"
#include "cli/OutputGuard.h"
#include "cli/PictureTables.h"
#include "cli/PngFile.h"
#include "cli/Progress.h"
#include "cli/ReportPage.h"
#include "cli/RomData.h"
#include "cli/ShownText.h"
#include "cli/ValueText.h"

#include <CLI/CLI.hpp>
#include <functional>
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

// Game code and version must both agree: version 0 against version 1 of one game is refused too.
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
  // Only zeros at the end go: "AB\0\0" becomes "AB", a zero between letters stays, and a text of
  // nothing but zeros becomes empty.
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  return text;
}

// The front picture as a data: URI, or empty with a warning when its data does not read.
std::string pictureUri(OpenedRom& opened, const PictureTables& tables, const ReportSpecies& shown,
                       std::ostream& err) {
  const std::string species = "species " + std::to_string(shown.id) + " (" +
                              (shown.name.empty() ? "no name" : shown.name) + ")";
  // Picture data that does not read costs this species its image and no more; the report goes on
  // with the next one.
  try {
    return pngDataUri(
        pngBytes(firstFrontFrame(*opened.rom, tables, shown.id, species), opened.path));
  } catch (const GameDataError& error) {
    err << "vendrel-cli: warning: " << opened.path.string() << ": " << error.what()
        << "; the page shows no picture for it\n";
    return {};
  }
}

ReportPage pageOf(const ReportOptions& options, const OpenedRom& opened) {
  ReportPage page;
  page.romName = options.rom.filename().string();
  // An empty againstName also tells renderReport that the page is a plain listing and not a
  // comparison.
  page.againstName = options.against.empty() ? std::string() : options.against.filename().string();
  page.gameTitle = shownText(withoutPadding(opened.game.header.title)) + " (" +
                   shownText(opened.game.header.gameCode) + ")";
  return page;
}

// The species of a layout other than the clean one, each read in its shapes; against an image
// of the same layout only, which both files and layouts name when it is not.
void addLayoutSpecies(const ReportOptions& options, OpenedRom& opened, OpenedRom* clean,
                      const GameNames& listed, const GameNames* cleanListed,
                      const std::function<void(ReportSpecies&)>& picture, ReportPage& page,
                      std::vector<int>& unreadable, std::ostream& err) {
  // Both ROMs are checked for refusals before their layouts are compared or used; the message
  // quotes just the first refusal.
  for (const OpenedRom* rom : {&opened, clean})
    if (rom != nullptr && !rom->layout.refusals.empty())
      throw CliError(rom->path, "its layout cannot be read: " + rom->layout.refusals.front());
  if (clean != nullptr && !sameLayoutShapes(opened.layout, clean->layout))
    throw CliError(clean->path, "has another layout (" + layoutText(clean->layout) + ") than \"" +
                                    opened.path.string() + "\" (" + layoutText(opened.layout) +
                                    "); report compares ROMs of one layout");
  const RomLayout& layout = opened.layout;
  GameNames names, cleanNames;
  LayoutTableStarts starts, cleanStarts;
  // Names and table starts are needed for every species, so a failure here ends the report, unlike
  // the tutor tables below. The error is thrown anew as a CliError to name the ROM it came from.
  try {
    names = layoutNames(*opened.rom, opened.game, layout, listed);
    starts = layoutStarts(opened);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  if (clean != nullptr) {
    try {
      // cleanListed is set whenever clean is, as readReportPage fills both for a comparison; a
      // caller that passes one without the other breaks this line.
      cleanNames = layoutNames(*clean->rom, clean->game, clean->layout, *cleanListed);
      cleanStarts = layoutStarts(*clean);
    } catch (const GameDataError& error) {
      throw CliError(clean->path, error.what());
    }
  }
  // Taken from the opened ROM's layout alone, which serves both ROMs because their shapes were
  // found equal above.
  const LayoutReportFields fields = layoutReportFields(layout, names);
  // The tutor rows in the layout's width, each ROM's where its finder placed them.
  const auto tutorsOf = [&err](OpenedRom& rom) {
    FurtherTables further;
    // After a failed read tutors stays unset and reaches layoutReportSpecies as a null pointer, so
    // the species are still reported.
    try {
      further.tutors = readTutors(*rom.rom, rom.game, &rom.layout);
    } catch (const GameDataError& error) {
      further.unread.push_back(std::string("move tutors: ") + error.what());
    }
    warnOfUnreadTables(rom, further, err);
    return further.tutors;
  };
  const std::optional<TutorTables> tutors = tutorsOf(opened);
  std::optional<TutorTables> cleanTutors;
  if (clean != nullptr)
    cleanTutors = tutorsOf(*clean);
  NamedRomReads reads(opened);
  std::optional<NamedRomReads> cleanReads;
  if (clean != nullptr)
    cleanReads.emplace(*clean);
  // Entry 0 is not reported, so the total is one less than speciesCount: with 412 entries the ids
  // run from 1 to 411 and the last call says 411 / 411.
  Progress progress(err, options.progressOnTerminal, "report", layout.speciesCount - 1);
  for (int id = 1; id < layout.speciesCount; ++id) {
    // Called ahead of the placeholder check so that skipped ids count too and the line reaches its
    // total.
    progress.done(id);
    // Placeholders are left out of a plain listing only. A comparison reads them, so that a slot
    // which one of the ROMs has filled is still compared.
    if (clean == nullptr && isPlaceholder(id))
      continue;
    // Counts the species looked at, not those shown; the page gets both numbers.
    ++page.speciesRead;
    const LayoutSpecies record = readLayoutSpecies(reads, layout, starts, id);
    std::optional<LayoutSpecies> cleanRecord;
    if (clean != nullptr)
      cleanRecord = readLayoutSpecies(*cleanReads, clean->layout, cleanStarts, id);
    if (!record.baseStats || (cleanRecord && !cleanRecord->baseStats))
      unreadable.push_back(id);
    std::optional<ReportSpecies> shown =
        layoutReportSpecies(fields, names, record, clean != nullptr ? &cleanNames : nullptr,
                            cleanRecord ? &*cleanRecord : nullptr, tutors ? &*tutors : nullptr,
                            cleanTutors ? &*cleanTutors : nullptr);
    // The picture is read only once the species is known to be shown, which spares a comparison
    // the decompressing for species without changes.
    if (shown) {
      picture(*shown);
      page.species.push_back(std::move(*shown));
    }
  }
}

} // namespace

int runReport(const ReportOptions& options, const DataFolders& inis, std::ostream& err) {
  PosixFileOpener opener;
  return runReport(options, inis, err, opener);
}

// Gathers all the content of the page and writes nothing but warnings and progress, both to err.
// Errors in opening a ROM are left to the caller.
ReportPage readReportPage(const ReportOptions& options, const DataFolders& inis,
                          std::ostream& err) {
  OpenedRom opened = openRom(options.rom, inis);
  std::optional<OpenedRom> clean;
  if (!options.against.empty()) {
    clean = openRom(options.against, inis);
    checkSameGame(opened, *clean);
  }
  const GameNames names = namesFor(opened, inis, true);
  std::optional<GameNames> cleanNames;
  if (clean)
    cleanNames = namesFor(*clean, inis, true);
  ReportPage page = pageOf(options, opened);
  // One ROM with another layout is enough to send both through the layout reader, so that the two
  // sides are read the same way.
  const bool otherLayout = !opened.layout.isClean() || (clean && !clean->layout.isClean());
  std::optional<PictureTables> tables;
  // Only the opened ROM is asked, since the clean image's pictures are not used.
  if (otherLayout && opened.layout.expanded) {
    // An expansion keeps its pictures where no word known to the data folder says.
    page.notes.push_back("No pictures: where this expansion keeps its pictures is not known.");
  } else {
    try {
      tables = pictureTablesOf(opened);
    } catch (const CliError& missing) {
      err << "vendrel-cli: warning: " << missing.what() << "; the page shows no pictures\n";
      page.notes.push_back("No pictures: the data folder does not say where this game's "
                           "pictures lie.");
    }
  }
  // Without tables the species keeps no URI, and the page then shows no picture for it. The lambda
  // refers to locals of this function, so it must not be kept beyond the call.
  const auto picture = [&](ReportSpecies& shown) {
    if (tables)
      shown.pictureUri = pictureUri(opened, *tables, shown, err);
  };
  const bool comparing = clean.has_value();
  std::vector<int> unreadable; // base stats that do not read in one of the images
  if (otherLayout) {
    addLayoutSpecies(options, opened, clean ? &*clean : nullptr, names,
                     cleanNames ? &*cleanNames : nullptr, picture, page, unreadable, err);
  } else {
    const std::vector<SpeciesRecord> species = readAllSpecies(opened, false);
    const FurtherTables further = readFurtherTables(opened);
    warnOfUnreadTables(opened, further, err);
    std::optional<FurtherTables> cleanFurther;
    std::vector<SpeciesRecord> cleanSpecies;
    if (clean) {
      cleanSpecies = readAllSpecies(*clean, false);
      cleanFurther = readFurtherTables(*clean);
      warnOfUnreadTables(*clean, *cleanFurther, err);
    }
    Progress progress(err, options.progressOnTerminal, "report", static_cast<int>(species.size()));
    for (std::size_t i = 0; i < species.size(); ++i) {
      const SpeciesRecord& record = species[i];
      if (!comparing && isPlaceholder(record.id))
        continue;
      ++page.speciesRead;
      // The clean record is found by position, not by id, which relies on readAllSpecies giving
      // the same species in the same order for both images.
      if (!record.baseStats || (comparing && !cleanSpecies[i].baseStats))
        unreadable.push_back(record.id);
      std::optional<ReportSpecies> shown =
          reportSpecies(names, record, cleanNames ? &*cleanNames : nullptr,
                        comparing ? &cleanSpecies[i] : nullptr, &further,
                        cleanFurther ? &*cleanFurther : nullptr);
      if (shown) {
        picture(*shown);
        page.species.push_back(std::move(*shown));
      }
      progress.done(static_cast<int>(i + 1));
    }
  }
  // A species that cannot be compared is said to be missing, not taken as unchanged.
  if (!unreadable.empty()) {
    // For the ids 30 and 41 in a comparison the note reads "2 species whose base stats do not read
    // (species 30 and others) are left out of the comparison."
    const std::string note =
        std::to_string(unreadable.size()) + " species whose base stats do not read (species " +
        std::to_string(unreadable.front()) + (unreadable.size() > 1 ? " and others" : "") + ")" +
        (comparing ? " are left out of the comparison." : " show no stats.");
    err << "vendrel-cli: warning: " << opened.path.string() << ": " << note << "\n";
    page.notes.push_back(note);
  }
  // Ranks what is in page.species, so it has to come after the last species is added.
  if (comparing)
    page.largestChanges = largestStatChanges(page.species);
  return page;
}

int runReport(const ReportOptions& options, const DataFolders& inis, std::ostream& err,
              FileOpener& opener) {
  // Refused at once, before anything is read, and checked again just before the write.
  reportTarget(options, {});
  // The page stays in a named string until the write is over, because reportTarget takes only a
  // view of it.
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
            // Asked when the command runs, as the error stream is not known at registration.
            options->progressOnTerminal = isTerminalErr(err);
            return runReport(*options, inis, err);
          }};
}

} // namespace vendrel::cli
