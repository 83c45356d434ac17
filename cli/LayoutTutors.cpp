/*
 * Turns tutors.csv sheets into planned byte changes and merges them into an import plan. The ROM's
 * tutor tables and two sets of names go into a FurtherEditor, which reads the sheets and then
 * plans the bytes. The documents' bytes must be in the plan before addLayoutTutors runs, since a
 * clash is found only against bytes already there.
 */
#include "cli/LayoutTutors.h"

#include "cli/CliError.h"
#include "cli/CsvReader.h"
#include "cli/FurtherImport.h"
#include "cli/InputFile.h"
#include "cli/LayoutExport.h"
#include "gamedata/HexText.h"

#include <algorithm>
#include <set>

namespace vendrel::cli {

bool isTutorsSheet(const std::filesystem::path& file) {
  std::error_code error;
  // A path that does not exist still counts as a sheet; only a directory of that name is turned
  // away.
  return file.filename() == tutorsFile && !std::filesystem::is_directory(file, error);
}

void addLayoutTutors(OpenedRom& opened, const std::vector<std::filesystem::path>& sheets,
                     bool namesFromRom, ImportPlan& plan) {
  if (sheets.empty())
    return;
  FurtherTables read;
  GameNames names, otherNames;
  try {
    read.tutors = readTutors(*opened.rom, opened.game, &opened.layout);
    names = layoutNames(*opened.rom, opened.game, opened.layout,
                        withRomNames(*opened.rom, opened.game, opened.listNames, namesFromRom));
    // The same lookup with the choice of names turned round, so the editor also gets the naming
    // that the sheets were not said to use.
    otherNames =
        layoutNames(*opened.rom, opened.game, opened.layout,
                    withRomNames(*opened.rom, opened.game, opened.listNames, !namesFromRom));
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  FurtherEditor editor(opened.game, names, otherNames, std::move(read), opened.layout.speciesCount);
  for (const std::filesystem::path& sheet : sheets)
    editor.readCsv(sheet, parseCsv(sheet, readInputFile(sheet)));
  // Problems in the sheets end the work before any byte is planned, but all of them are handed on
  // together.
  plan.problems.insert(plan.problems.end(), editor.problems().begin(), editor.problems().end());
  if (!editor.problems().empty())
    return;
  FurtherEditor::Plan tutors;
  try {
    tutors = editor.plan(*opened.rom, opened.found, false, false, RepointSpace{}, {});
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  for (const std::string& problem : tutors.problems)
    plan.problems.push_back(opened.path.string() + ": " + problem);
  // Offsets already claimed by the documents. The first one shared with a tutor byte ends the
  // merge, with no tutor byte or species added.
  std::set<std::int64_t> documented;
  for (const GuardedByte& byte : plan.bytes)
    documented.insert(byte.offset);
  for (const GuardedByte& byte : tutors.bytes)
    if (documented.count(byte.offset) != 0) {
      plan.problems.push_back(opened.path.string() + ": the tutor byte at " + hexText(byte.offset) +
                              " is changed by a document and by tutors.csv; give it once");
      return;
    }
  plan.bytes.insert(plan.bytes.end(), tutors.bytes.begin(), tutors.bytes.end());
  // Appending breaks the order by offset: 0x10, 0x40 followed by 0x20 has to become 0x10, 0x20,
  // 0x40.
  std::sort(plan.bytes.begin(), plan.bytes.end(),
            [](const GuardedByte& a, const GuardedByte& b) { return a.offset < b.offset; });
  for (const int species : tutors.changedSpecies)
    if (std::find(plan.changedSpecies.begin(), plan.changedSpecies.end(), species) ==
        plan.changedSpecies.end())
      plan.changedSpecies.push_back(species);
}

} // namespace vendrel::cli
