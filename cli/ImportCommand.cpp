#include "cli/AtomicFile.h"
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/CsvReader.h"
#include "cli/FurtherImport.h"
#include "cli/ImportEdits.h"
#include "cli/ImportPlan.h"
#include "cli/ImportWrite.h"
#include "cli/InputFile.h"
#include "cli/JsonInput.h"
#include "cli/LayoutCsvImport.h"
#include "cli/LayoutDiff.h"
#include "cli/LayoutExport.h"
#include "cli/LayoutImport.h"
#include "cli/LayoutImportJson.h"
#include "cli/LayoutTutors.h"
#include "cli/LocatedGame.h"
#include "cli/OutputGuard.h"
#include "cli/Recovery.h"
#include "cli/RomData.h"
#include "cli/SheetSchema.h"
#include "cli/SpeciesDiff.h"
#include "cli/ValueText.h"
#include "gamedata/HexText.h"
#include "gamedata/LayoutDetection.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include <CLI/CLI.hpp>
#include <memory>

namespace vendrel::cli {

namespace {

bool looksLikeJson(const std::filesystem::path& file, std::string_view text) {
  if (file.extension() == ".json")
    return true;
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

// A folder as one name however it was given ("sheets", "sheets/", "./sheets").
std::filesystem::path folderKey(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path key = std::filesystem::weakly_canonical(folder, error);
  if (error)
    key = std::filesystem::absolute(folder, error).lexically_normal();
  return key.filename().empty() ? key.parent_path() : key;
}

// The export's game.csv in folder is checked against the ROM; without one, which game the
// sheets came from is unknown, and the user is told so once for the folder.
void readGameOfFolder(const std::filesystem::path& folder, const std::filesystem::path& sheet,
                      SpeciesEditor& editor, std::set<std::filesystem::path>& folders,
                      std::ostream& err) {
  if (!folders.insert(folderKey(folder)).second)
    return;
  const std::filesystem::path game = folder / "game.csv";
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(game, error))) {
    editor.readGameCsv(game, readCsvFile(game));
    return;
  }
  err << "vendrel-cli: warning: " << sheet.string()
      << ": no game.csv beside it says which game the sheet is of; read as this ROM's\n";
}

// What the walk over one FILE argument does with each file it finds: editor checks game.csv.
struct InputReaders {
  SpeciesEditor& editor;
  std::function<void(const std::filesystem::path&, const CsvTable&)> sheet;
  std::function<void(const std::filesystem::path&, std::string)> document;
  // A further table's sheet found in a folder, and one given alone with its text.
  std::function<void(const std::filesystem::path&)> folderFurther;
  std::function<void(const std::filesystem::path&, std::string_view)> loneFurther;
  bool furtherFillsFolder; // whether a folder holding only further tables' sheets is read
};

// Reads one FILE argument: a folder's CSV files, a CSV file or the document.
// folders: those whose game.csv was read already.
void walkInput(const std::filesystem::path& input, const InputReaders& readers,
               std::set<std::filesystem::path>& folders, std::ostream& err) {
  std::error_code error;
  if (std::filesystem::is_directory(input, error)) {
    bool any = false;
    for (const Sheet& sheet : sheets()) {
      const std::filesystem::path file = input / sheet.file();
      if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        continue;
      any = true;
      readers.sheet(file, readCsvFile(file));
    }
    for (const std::string_view name : {tutorsFile, eggMovesFile, pokedexFile}) {
      const std::filesystem::path file = input / name;
      if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        continue;
      any = any || readers.furtherFillsFolder;
      readers.folderFurther(file);
    }
    if (!any)
      throw CliError(input, "is a folder without " + sheetFileList(" or "));
    readGameOfFolder(input, input, readers.editor, folders, err);
    return;
  }
  std::string text = readInputFile(input);
  if (looksLikeJson(input, text)) {
    readers.document(input, std::move(text));
  } else if (FurtherEditor::isFurtherFile(input.filename().string())) {
    readers.loneFurther(input, text);
  } else if (input.filename() == "game.csv") {
    readers.editor.readGameCsv(input, parseCsv(input, text));
    folders.insert(folderKey(std::filesystem::absolute(input, error).parent_path()));
  } else {
    const CsvTable table = parseCsv(input, text);
    readGameOfFolder(std::filesystem::absolute(input, error).parent_path(), input, readers.editor,
                     folders, err);
    readers.sheet(input, table);
  }
}

// Whether an input may hold Pokédex entries: a folder with pokedex.csv, or any file (a JSON
// document, a sheet named by the user); folders of other sheets do not, and so the Pokédex's
// texts need not be read for them.
bool mayHoldPokedex(const std::vector<std::filesystem::path>& inputs) {
  return std::any_of(inputs.begin(), inputs.end(), [](const std::filesystem::path& input) {
    std::error_code error;
    return !std::filesystem::is_directory(input, error) ||
           std::filesystem::exists(std::filesystem::symlink_status(input / pokedexFile, error));
  });
}

// Reads one FILE argument into the editor: a folder's CSV files, a CSV file or the document.
// folders: those whose game.csv was read already.
void readInput(const std::filesystem::path& input, SpeciesEditor& editor, FurtherEditor& further,
               std::set<std::filesystem::path>& folders, std::ostream& err) {
  const InputReaders readers{
      editor,
      [&](const std::filesystem::path& file, const CsvTable& table) {
        editor.readCsv(file, table);
      },
      [&](const std::filesystem::path& file, std::string text) {
        // The text is parsed in place; the tree holds all that is read from here on.
        const JsonTree document = parseJsonTree(file, std::move(text));
        editor.readJson(file, document.root());
      },
      [&](const std::filesystem::path& file) { further.readCsv(file, readCsvFile(file)); },
      [&](const std::filesystem::path& file, std::string_view text) {
        std::error_code error;
        readGameOfFolder(std::filesystem::absolute(file, error).parent_path(), file, editor,
                         folders, err);
        further.readCsv(file, parseCsv(file, text));
      },
      true};
  walkInput(input, readers, folders, err);
}

// The files the import reads, which --out must not name: the ROM, every FILE and the CSV
// files of a folder, its game.csv too.
std::vector<CommandInput> importInputs(const ImportOptions& options) {
  std::vector<CommandInput> inputs = {
      {options.rom, "the ROM itself", "use --in-place to change it"}};
  const auto add = [&](const std::filesystem::path& file) {
    inputs.push_back({file, "an input of the import", "write the new ROM to a file of its own"});
  };
  for (const std::filesystem::path& input : options.files) {
    add(input);
    std::error_code error;
    if (!std::filesystem::is_directory(input, error))
      continue;
    for (const Sheet& sheet : sheets())
      if (std::filesystem::exists(std::filesystem::symlink_status(input / sheet.file(), error)))
        add(input / sheet.file());
    for (const std::string_view name : {tutorsFile, eggMovesFile, pokedexFile})
      if (std::filesystem::exists(std::filesystem::symlink_status(input / name, error)))
        add(input / name);
    if (std::filesystem::exists(std::filesystem::symlink_status(input / "game.csv", error)))
      add(input / "game.csv");
  }
  return inputs;
}

// How many of the planned bytes lie in the ranges [first, end): what a diff of the result will
// count there.
std::int64_t plannedBytesIn(const std::vector<GuardedByte>& bytes,
                            const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges) {
  return std::count_if(bytes.begin(), bytes.end(), [&](const GuardedByte& byte) {
    return std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) {
      return byte.offset >= range.first && byte.offset < range.second;
    });
  });
}

std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The free space --repoint may use: the user's --free-space, else the tables file's, and never
// a table the finder found. When the game reads a table away from the data folder, the data
// folder's free space is that of the clean game, which a hack may have filled: the user gives it.
RepointSpace repointSpace(const ImportOptions& options, const OpenedRom& opened) {
  RepointSpace space;
  for (const Extent& extent : opened.found.extents())
    space.tables.emplace_back(extent.first, extent.end);
  if (!options.freeSpace.empty()) {
    std::string problem;
    space.range = parseFreeSpace(options.freeSpace, opened.rom->size(), problem);
    if (!space.range)
      throw CliError(options.rom, problem);
    space.rangeSource = "--free-space";
    return space;
  }
  const bool tablesMoved =
      std::any_of(opened.found.tables.begin(), opened.found.tables.end(), [](const auto& found) {
        return found.how == TableFound::Moved || found.usersChoice;
      });
  if (options.repoint && tablesMoved)
    throw CliError(options.rom, "the game reads some of its tables away from where the data "
                                "folder puts them, so the data folder's free space may be in use; "
                                "--repoint needs --free-space START-END, a range you know is free");
  space.range = opened.game.tables.freeSpace;
  space.rangeSource = "the game's tables file";
  return space;
}

// Every species the import changes, in its records or its further tables.
std::size_t changedSpeciesCount(const ImportPlan& plan) {
  std::set<int> ids(plan.changedSpecies.begin(), plan.changedSpecies.end());
  ids.insert(plan.furtherSpecies.begin(), plan.furtherSpecies.end());
  return ids.size();
}

// The tutors', egg moves' and Pokédex's bytes join the species' in file order, their moved
// texts' pointers among the pointers written last; learnsets repointed into free space are
// kept clear of the texts that move.
void addFurtherPlan(ImportPlan& plan, const FurtherEditor& further, OpenedRom& opened, bool repoint,
                    const RepointSpace& space, SpeciesEditor& editor) {
  std::vector<Extent> taken;
  for (const RepointedLearnset& moved : plan.repointed)
    taken.push_back({moved.offset, moved.offset + 2 * static_cast<std::int64_t>(moved.moves) + 2});
  FurtherEditor::Plan more;
  try {
    const bool clean = detectLayout(*opened.rom, opened.game).isClean();
    more = further.plan(*opened.rom, opened.found, clean, repoint, space, taken);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  for (const std::string& problem : more.problems)
    editor.addProblem(opened.path.string() + ": " + problem);
  plan.bytes.insert(plan.bytes.end(), more.bytes.begin(), more.bytes.end());
  std::stable_sort(plan.bytes.begin(), plan.bytes.end(),
                   [](const GuardedByte& a, const GuardedByte& b) { return a.offset < b.offset; });
  plan.pointerBytes.insert(plan.pointerBytes.end(), more.pointerBytes.begin(),
                           more.pointerBytes.end());
  plan.furtherSpecies = std::move(more.changedSpecies);
}

// Writes the planned bytes as the options ask (a new copy, in place, or nothing on a dry run)
// and says what was done, for the summary line; inPlace gives the bytes in the order a write in
// place takes them.
std::string writePlanned(const ImportOptions& options, FileOpener& opener, OpenedRom& opened,
                         const FileState& romRead, const std::vector<GuardedByte>& bytes,
                         const std::function<std::vector<GuardedByte>()>& inPlace,
                         std::ostream& err) {
  if (options.dryRun)
    return "dry run, nothing written";
  if (!options.out.empty()) {
    writeChangedCopy(opener, *opened.rom, options.rom, romRead, options.out, bytes,
                     options.overwrite);
    return "written to " + options.out.string();
  }
  if (bytes.empty())
    return "nothing to write";
  const InPlaceWrite written =
      writeInPlace(opener, *opened.rom, options.rom, inPlace(), !options.noBackup, err);
  std::string done =
      "written in place" +
      (written.backup.empty() ? std::string() : ", backup " + written.backup.string());
  if (!written.unprotected.empty())
    done += "\n" + written.unprotected;
  return done;
}

} // namespace

namespace {

// Prints the import's problems as the clean import does, with the line that nothing was written.
int refuseImport(const ImportOptions& options, const SpeciesEditor& editor, std::ostream& err) {
  for (const std::string& problem : editor.problems())
    err << "vendrel-cli: " << problem << "\n";
  if (editor.problemCount() > editor.problems().size())
    err << "vendrel-cli: ... and "
        << plural(editor.problemCount() - editor.problems().size(), "more problem", "more problems")
        << "\n";
  err << "vendrel-cli: " << options.rom.string() << ": nothing written, "
      << plural(editor.problemCount(), "problem", "problems") << " in the import\n";
  return 2;
}

// Reads one FILE argument of an import into another layout: a folder's sheets, a sheet, or
// the JSON document (kept in documents). The further tables' sheets are the clean layout's.
void readLayoutInput(const std::filesystem::path& input, LayoutSheetReader& reader,
                     SpeciesEditor& checks,
                     std::vector<std::pair<std::filesystem::path, JsonTree>>& documents,
                     std::vector<std::filesystem::path>& tutorSheets, const RomLayout& layout,
                     std::set<std::filesystem::path>& folders, std::ostream& err) {
  // tutors.csv is read in the layout's rows; the further tables' other sheets are refused.
  const auto takeFurther = [&](const std::filesystem::path& file) {
    if (file.filename() == tutorsFile)
      tutorSheets.push_back(file);
    else
      checks.addProblem(file.string() +
                        ": holds a further table of the clean layout; this ROM's "
                        "layout (" +
                        layoutText(layout) +
                        ") takes tutors.csv, but its egg moves and Pokédex entries are not "
                        "imported");
  };
  const InputReaders readers{
      checks,
      [&](const std::filesystem::path& file, const CsvTable& table) { reader.read(file, table); },
      [&](const std::filesystem::path& file, std::string text) {
        documents.emplace_back(file,
                               parseJsonTree(file, std::move(text), layoutJsonValues(layout)));
      },
      takeFurther,
      [&](const std::filesystem::path& file, std::string_view) { takeFurther(file); },
      false};
  walkInput(input, readers, folders, err);
}

// The import into a ROM of another layout than the clean one: its JSON documents or CSV
// sheets, every record and learnset written in place with its size through the same guarded
// writes; with --repoint and --free-space, a list that grows or is shared goes into free space.
int importLayout(const ImportOptions& options, OpenedRom& opened, const FileState& romRead,
                 const DataFolders& inis, std::ostream& out, std::ostream& err,
                 FileOpener& opener) {
  const RomLayout& layout = opened.layout;
  if (options.repoint && options.freeSpace.empty())
    throw CliError(options.rom, "this ROM's layout (" + layoutText(layout) +
                                    ") is not the clean game's, whose free space the data "
                                    "folder names; --repoint needs --free-space START-END, a "
                                    "range you know is free");
  const RepointSpace space = options.repoint ? repointSpace(options, opened) : RepointSpace{};
  LayoutEdits edits(opened);
  const bool namesFromRom = options.names == "rom";
  GameNames names, otherNames;
  try {
    names = layoutNames(*opened.rom, opened.game, layout, namesFor(opened, inis, namesFromRom));
    otherNames =
        layoutNames(*opened.rom, opened.game, layout, namesFor(opened, inis, !namesFromRom));
  } catch (const GameDataError& error) {
    throw CliError(options.rom, error.what());
  }
  // The checks of the clean sheets, over the layout's names and species.
  SpeciesEditor checks(names, otherNames, namesFromRom, opened.game, {});
  checks.setSpeciesCount(layout.speciesCount);
  if (options.otherGame)
    checks.allowOtherGame();
  LayoutSheetReader reader(edits, checks);
  std::vector<std::pair<std::filesystem::path, JsonTree>> documents;
  std::vector<std::filesystem::path> tutorSheets;
  std::set<std::filesystem::path> folders;
  for (const std::filesystem::path& input : options.files)
    readLayoutInput(input, reader, checks, documents, tutorSheets, layout, folders, err);
  // A tutors.csv file goes with either kind; the species' own sheets and documents do not mix.
  const auto tutorFiles = static_cast<std::size_t>(
      std::count_if(options.files.begin(), options.files.end(), isTutorsSheet));
  if (!documents.empty() && documents.size() + tutorFiles != options.files.size())
    checks.addProblem(documents.front().first.string() +
                      ": a JSON document and CSV sheets are imported into this ROM's layout one "
                      "kind at a time");
  LayoutJsonReader jsonReader(edits, checks);
  for (const auto& [file, document] : documents)
    jsonReader.read(file, document.root());
  ImportPlan plan;
  if (checks.problemCount() == 0) {
    plan = planLayoutEdits(edits, options.repoint ? &space : nullptr);
    addLayoutTutors(opened, tutorSheets, namesFromRom, plan);
    for (std::string& problem : plan.problems)
      checks.addProblem(std::move(problem));
  }
  if (checks.problemCount() != 0)
    return refuseImport(options, checks, err);
  if (options.dryRun)
    for (const int id : plan.changedSpecies) {
      // A species that only tutors.csv changes is read here, its row edited by the plan.
      const LayoutEdited& species = edits.species(id);
      LayoutSpecies after = species.edited;
      const auto tutor = layoutTutorOffset(layout, edits.starts(), id);
      if (tutor && after.tutor)
        for (const GuardedByte& byte : plan.bytes)
          if (byte.offset >= *tutor &&
              byte.offset < *tutor + static_cast<std::int64_t>(after.tutor->size()))
            (*after.tutor)[static_cast<std::size_t>(byte.offset - *tutor)] = byte.value;
      for (const RepointedLearnset& moved : plan.repointed)
        if (moved.id == id)
          after.learnsetPointer = static_cast<std::uint32_t>(moved.offset) + cartridgeAddress;
      SpeciesChanges changes = diffLayoutSpecies(names, layout, species.read, after);
      if (changes.pointer) {
        std::vector<std::pair<std::int64_t, std::int64_t>> lists;
        addLayoutListRange(layout, species.read, lists);
        addLayoutListRange(layout, after, lists);
        changes.pointer->listBytes = plannedBytesIn(plan.bytes, lists);
      }
      out << changesText(changes) << "\n";
    }
  for (const RepointedLearnset& moved : plan.repointed)
    out << "learnset of " << moved.id << " " << speciesName(names, moved.id) << " ("
        << plural(moved.moves, "move", "moves") << ") repointed to " << hexText(moved.offset)
        << "\n";
  const std::string done = writePlanned(
      options, opener, opened, romRead, plan.bytes, [&] { return inPlaceOrder(plan); }, err);
  if (documents.empty())
    out << plural(reader.rows(), "row", "rows") << ", ";
  out << plural(plan.changedSpecies.size(), "species", "species") << " changed, "
      << plural(plan.bytes.size(), "byte", "bytes") << "; " << done << "\n";
  return 0;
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
  if (options.overwrite && options.out.empty())
    throw CliError(options.rom, "--overwrite goes with --out only");
  if (!options.freeSpace.empty() && !options.repoint)
    throw CliError(options.rom, "--free-space goes with --repoint only");
  if (!options.out.empty()) {
    checkNotAnInput(options.out, importInputs(options));
    checkReplaceable(options.out);
    checkNotThere(options.out, options.overwrite);
  }

  if (!options.dryRun)
    recoverBeforeWriting(opener, options.rom, err);
  // The copy is made from the ROM as it is now, and only while it stays so.
  const FileState romRead = fileState(options.rom);
  OpenedRom opened = openRom(options.rom, inis);
  refuseFoundByStructure(opened, inis);
  if (!opened.layout.isClean())
    return importLayout(options, opened, romRead, inis, out, err, opener);
  // Nothing is planned for a ROM whose tables the game reads from more than one place.
  const std::vector<std::string> refusals = opened.found.refusals();
  if (!refusals.empty()) {
    for (std::size_t i = 0; i + 1 < refusals.size(); ++i)
      err << "vendrel-cli: " << options.rom.string() << ": " << refusals[i] << "\n";
    throw CliError(options.rom, refusals.back());
  }
  warnOfFoundTables(opened, err);
  const RepointSpace space = repointSpace(options, opened);
  const bool namesFromRom = options.names == "rom";
  const GameNames names = namesFor(opened, inis, namesFromRom);
  // The other kind of names, read only for a cell that gives another value than the ROM's.
  std::optional<GameNames> otherNamesRead;
  const auto otherNames = [&]() -> const GameNames& {
    if (!otherNamesRead)
      otherNamesRead = namesFor(opened, inis, !namesFromRom);
    return *otherNamesRead;
  };
  SpeciesEditor editor(names, otherNames, namesFromRom, opened.game, readAllSpecies(opened, true));
  if (options.otherGame)
    editor.allowOtherGame();
  FurtherTables furtherRead = mayHoldPokedex(options.files) ? readFurtherTables(opened)
                                                            : readFurtherTablesButPokedex(opened);
  warnOfUnreadTables(opened, furtherRead, err);
  FurtherEditor further(opened.game, names, otherNames, std::move(furtherRead));
  editor.setFurther(&further);
  std::set<std::filesystem::path> folders;
  for (const std::filesystem::path& input : options.files)
    readInput(input, editor, further, folders, err);
  for (const std::string& problem : further.problems())
    editor.addProblem(problem);

  std::vector<SpeciesRecord> edited = editor.takeEdited();
  ImportPlan plan;
  if (editor.problemCount() == 0) {
    std::vector<std::string> speciesNames;
    for (int id = 0; id <= lastSpecies; ++id)
      speciesNames.push_back(speciesName(names, id));
    try {
      plan = planImport(*opened.rom, opened.game, editor.original(), edited, options.repoint,
                        speciesNames, space);
    } catch (const GameDataError& error) {
      throw CliError(options.rom, error.what());
    }
    for (const std::string& problem : plan.problems)
      editor.addProblem(options.rom.string() + ": " + problem);
    addFurtherPlan(plan, further, opened, options.repoint, space, editor);
  }
  if (editor.problemCount() != 0)
    return refuseImport(options, editor, err);

  if (options.dryRun) {
    std::set<int> ids(plan.changedSpecies.begin(), plan.changedSpecies.end());
    ids.insert(plan.furtherSpecies.begin(), plan.furtherSpecies.end());
    for (const int id : ids) {
      const auto index = static_cast<std::size_t>(id);
      const SpeciesRecord& before = editor.original()[index];
      SpeciesChanges changes = diffSpecies(names, before, edited[index]);
      if (changes.pointer)
        changes.pointer->listBytes =
            plannedBytesIn(plan.bytes, learnsetListRanges(before, edited[index]));
      for (FieldChange& change :
           furtherChanges(names, further.readValues(id), further.editedValues(id)))
        changes.fields.push_back(std::move(change));
      out << changesText(changes) << "\n";
    }
  }
  for (const RepointedLearnset& moved : plan.repointed)
    out << "learnset of " << moved.id << " " << speciesName(names, moved.id) << " ("
        << plural(moved.moves, "move", "moves") << ") repointed to " << hexText(moved.offset)
        << "\n";

  const std::string done = writePlanned(
      options, opener, opened, romRead, plan.bytes, [&] { return inPlaceOrder(plan); }, err);
  out << plural(editor.rows() + further.rows(), "row", "rows") << ", "
      << plural(changedSpeciesCount(plan), "species", "species") << " changed, "
      << plural(plan.bytes.size(), "byte", "bytes") << "; " << done << "\n";
  return 0;
}

RegisteredCommand registerImport(CLI::App& app) {
  const auto options = std::make_shared<ImportOptions>();
  CLI::App* const command = app.add_subcommand(
      "import", "Writes the species of an export's JSON document or CSV files into a ROM; "
                "everything is checked before a byte is written");
  command->add_option("ROM", options->rom, "The ROM image")->required();
  command
      ->add_option("FILE", options->files,
                   "The JSON document, CSV files, or a folder holding the CSV files")
      ->required();
  CLI::Option* const outOption = command->add_option(
      "--out", options->out, "Write a changed copy to this new file (complete or absent)");
  CLI::Option* const inPlaceOption = command->add_flag(
      "--in-place", options->inPlace, "Change the ROM itself, after a backup ROM.bak");
  outOption->excludes(inPlaceOption);
  command->add_flag("--overwrite", options->overwrite,
                    "With --out: replace the file when it is there");
  command->add_flag("--no-backup", options->noBackup, "With --in-place: no backup first");
  command->add_flag("--dry-run", options->dryRun,
                    "Print what would change, in the form of diff; write nothing");
  command->add_flag("--repoint", options->repoint,
                    "Move a learnset that grows, or one shared with another species, into "
                    "the game's free space");
  command->add_option("--free-space", options->freeSpace,
                      "With --repoint: the file range START-END (hex with 0x, or decimal) "
                      "that is free; a ROM whose tables moved needs it");
  command->add_flag("--other-game", options->otherGame,
                    "Read a document or CSV folder exported from another game (game code) "
                    "or version as this ROM's");
  command
      ->add_option("--names", options->names,
                   "rom (default) or lists: the names the files were exported with")
      ->check(CLI::IsMember({"rom", "lists"}));
  return {command, [options](const DataFolders& inis, std::ostream& out, std::ostream& err) {
            return runImport(*options, inis, out, err);
          }};
}

} // namespace vendrel::cli
