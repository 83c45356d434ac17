#pragma once

#include "cli/Commands.h"
#include "gamedata/GameNames.h"
#include "gamedata/SpeciesRecords.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vendrel::cli {

// What the report page shows, as texts from the ROM not yet escaped; renderReport escapes
// them. Without a clean image to compare with, every "from" equals its "to".

struct ReportStat {
  std::string key; // "hp"
  std::string caption;
  int from = 0, to = 0;
};

// One shown value: types, abilities, held items, growth, egg groups, a further base-stats
// field, an evolution entry.
struct ReportRow {
  std::string key; // "types", "evolution-2"
  std::string caption;
  std::string from, to;
};

struct ReportLearnMove {
  std::string change; // "added", "removed", "moved" or "" (a whole learnset)
  std::string move;
  std::uint32_t fromLevel = 0, toLevel = 0;
};

// A list of moves a species can be taught (TM/HM; tutor and egg moves when their tables are
// read): with a clean image the ones gained and lost, else every one.
struct ReportMoveList {
  std::string key; // "tmhm"
  std::string title;
  std::vector<std::string> gained, lost, all;
};

struct ReportSpecies {
  int id = 0;
  std::optional<int> nationalDex;
  std::string name;
  std::string typesText;  // the types as the filter matches them
  std::string pictureUri; // data: URI of the front picture's PNG; empty when it cannot be read
  std::vector<ReportStat> stats;
  std::vector<ReportRow> rows;
  std::vector<ReportRow> evolutions;
  std::vector<ReportLearnMove> learnset;
  std::vector<ReportMoveList> moveLists;
};

struct ReportStatChange {
  int id = 0;
  std::string name, caption;
  int from = 0, to = 0;
};

struct ReportPage {
  std::string romName;     // the ROM's file name
  std::string againstName; // the clean image's file name; empty without one
  std::string gameTitle;
  int speciesRead = 0; // species compared or listed
  std::vector<ReportSpecies> species;
  std::vector<ReportStatChange> largestChanges; // biggest first, at most ten
  std::vector<std::string> notes;               // what the page leaves out, and why
};

struct FurtherTables;

// A source of taught moves: a title and the moves a species' records, or the ROM's tutor and
// egg-move tables (nullptr when not read), give. The report walks every source alike.
struct MoveListSource {
  std::string key, title;
  std::function<std::vector<std::string>(const GameNames&, const SpeciesRecord&,
                                         const FurtherTables*)>
      moves;
};
std::vector<MoveListSource> moveListSources();

// The species as the page shows it. With `clean`, only what differs from it; the rest of the
// card (stats, name, number) always. Returns nothing when a clean record is given and nothing
// shown differs.
// further, cleanFurther: each ROM's tutor and egg-move tables, when read.
std::optional<ReportSpecies> reportSpecies(const GameNames& names, const SpeciesRecord& record,
                                           const GameNames* cleanNames, const SpeciesRecord* clean,
                                           const FurtherTables* further = nullptr,
                                           const FurtherTables* cleanFurther = nullptr);

// The ten largest base-stat changes of the species, biggest first, then by species number.
std::vector<ReportStatChange> largestStatChanges(const std::vector<ReportSpecies>& species);

// The page of options.rom (against options.against when given) as the report shows it; a
// picture that cannot be read is named on err and left out. Throws CliError naming the file.
ReportPage readReportPage(const ReportOptions& options, const DataFolders& inis, std::ostream& err);

// The page as one HTML document, through the template; every text is escaped.
std::string renderReport(const ReportPage& page);

// The base64 data: URI of a PNG file's bytes.
std::string pngDataUri(const std::string& png);

} // namespace vendrel::cli
