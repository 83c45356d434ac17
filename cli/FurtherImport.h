#pragma once

#include "cli/CsvReader.h"
#include "cli/FurtherDiff.h"
#include "cli/FurtherSheets.h"
#include "cli/ImportPlan.h"
#include "cli/JsonInput.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vendrel::cli {

// What an import's files make of a species' tutors, egg moves and Pokédex entry. Every cell
// is checked, every problem kept with its place; the planners of the game data lay out the
// bytes, and nothing is written here.
class FurtherEditor {
public:
  // names: those the files were exported with; otherNames: the other kind, whose move names
  // are taken too; species: the internal species of the ROM's layout.
  FurtherEditor(const Game& game, const GameNames& names, const GameNames& otherNames,
                FurtherTables read, int species = speciesCount);
  // The same with the other names read when a cell first needs them.
  FurtherEditor(const Game& game, const GameNames& names,
                std::function<const GameNames&()> otherNames, FurtherTables read,
                int species = speciesCount);

  // tutors.csv, eggmoves.csv, pokedex.csv.
  static bool isFurtherFile(std::string_view fileName);
  void readCsv(const std::filesystem::path& file, const CsvTable& table);
  // A member of a species in the JSON document, the species at speciesPlace; false when the
  // key is none of these tables'.
  bool readJson(std::string_view key, const JsonValue& member, int species,
                const std::string& speciesPlace);

  // The bytes of every change, tables and texts before the pointers naming moved texts
  // (plan.pointerBytes), with the problems of the planners. takenByImport: free space the
  // species' learnsets already use.
  struct Plan {
    std::vector<GuardedByte> bytes;
    std::vector<std::int64_t> pointerBytes;
    std::vector<std::string> problems;
    std::vector<int> changedSpecies;
  };
  Plan plan(RomSource& rom, const FoundTables& found, bool cleanLayout, bool repoint,
            const RepointSpace& space, const std::vector<Extent>& takenByImport) const;

  // A species' values as the ROM holds them, and as the files make them.
  FurtherValues readValues(int species) const;
  FurtherValues editedValues(int species) const;

  const std::vector<std::string>& problems() const { return problems_; }
  std::size_t rows() const { return rows_; }

private:
  std::optional<int> speciesOfRow(std::string_view idText, std::string_view name,
                                  const std::string& where);
  std::optional<std::uint16_t> move(std::string_view text, const std::string& where);
  std::optional<std::uint16_t> jsonMove(const JsonValue& value, const std::string& where);
  std::optional<std::vector<std::uint16_t>> fixedMoves(std::string_view text,
                                                       const std::string& where);
  void readTutorsCsv(const std::string& file, const CsvTable& table,
                     const std::vector<std::string>& header);
  void readEggMovesCsv(const std::string& file, const CsvTable& table,
                       const std::vector<std::string>& header);
  void readPokedexCsv(const std::string& file, const CsvTable& table,
                      const std::vector<std::string>& header);
  // Calls read(row, where, species) for each row after the header whose species is known and
  // whose values of `claimed` no other place gave, counting it among the rows.
  template <class Read>
  void forEachSpeciesRow(const std::string& file, const CsvTable& table, std::size_t idColumn,
                         std::size_t nameColumn, std::string_view claimed, Read&& read);
  // A species' tutors as the ROM holds them, before a file changes them.
  TutorEdit tutorsAsRead(int species) const;
  // where(): the place, put into words for a problem.
  template <class Place> PokedexValues* pokedexOf(int species, const Place& where);
  // Records that a place gives a species' values of one table; false, with a problem naming
  // both places, when another place gave them already.
  bool claim(std::string_view table, int species, const std::string& where);
  // claim() for the member `member` (a fixed text) of the JSON species at speciesPlace.
  bool claimMember(std::string_view table, int species, const std::string& speciesPlace,
                   std::string_view member);

  const Game& game_;
  const GameNames& names_;
  std::function<const GameNames&()> otherNames_;
  FurtherTables read_;
  std::map<int, TutorEdit> tutors_;
  std::map<int, std::vector<std::uint16_t>> eggMoves_;
  std::map<int, PokedexValues> pokedex_; // by internal species
  // Where a table's values of a species were given: a place of claimPlaces_, with a member of
  // a JSON species below it.
  struct Claim {
    std::size_t place;
    std::string_view member;
  };
  std::unordered_map<std::uint64_t, Claim> claims_; // by table and species
  std::vector<std::string> claimPlaces_;
  bool addClaim(std::string_view table, int species, const std::string& place,
                std::string_view member);
  std::vector<std::string> problems_;
  std::size_t rows_ = 0;
  int speciesCount_;
};

} // namespace vendrel::cli
