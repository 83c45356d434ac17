#pragma once

#include "cli/CsvReader.h"
#include "cli/NameMatch.h"
#include "cli/SheetSchema.h"
#include "gamedata/GameIdentity.h"
#include "gamedata/GameNames.h"
#include "gamedata/SpeciesRecords.h"

#include "cli/JsonInput.h"

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vendrel::cli {

class FurtherEditor;

// Where a value came from: a file's row and column, or a JSON Pointer, given as a member or
// element below another place; put into words only when a message needs it. Refers to
// strings and places that outlive it.
class Where {
public:
  Where(const std::string& text) : text_(&text) {} // NOLINT: any text names a place
  // A CSV file's row (1 is the header), and its column when column is not null.
  Where(const std::string& file, std::size_t row, const std::string* column = nullptr)
      : text_(&file), row_(row), column_(column) {}
  // The member `key` of the JSON object at parent.
  Where(const Where& parent, std::string_view key) : parent_(&parent), key_(key) {}
  // Element `index` of the JSON array at `array`.
  static Where element(const Where& array, std::size_t index) {
    Where where(array, std::string_view());
    where.row_ = index;
    where.element_ = true;
    return where;
  }
  std::string text() const;

private:
  const std::string* text_ = nullptr;
  std::size_t row_ = 0;
  const std::string* column_ = nullptr;
  const Where* parent_ = nullptr;
  std::string_view key_;
  bool element_ = false;
};

// The species of a ROM and what the import's files make of them. Every cell is checked, and
// every problem is kept with the place it came from; nothing is written here.
class SpeciesEditor {
public:
  // species: internal species 0 to 411 as the ROM holds them. names: those the files were
  // exported with; otherNames: the other kind (list files or the ROM's tables), whose type,
  // item, move and ability names are taken too. namesFromRom: names are the ROM's.
  SpeciesEditor(const GameNames& names, const GameNames& otherNames, bool namesFromRom,
                const Game& game, std::vector<SpeciesRecord> species);
  // The same with the other names read when a cell first needs them: one that gives what the
  // ROM holds never does.
  SpeciesEditor(const GameNames& names, std::function<const GameNames&()> otherNames,
                bool namesFromRom, const Game& game, std::vector<SpeciesRecord> species);

  // With --other-game: files of another game are read as this game's.
  void allowOtherGame() { otherGame_ = true; }
  // Species ids and evolution targets from 0 to count - 1 (412 unless a layout has more).
  void setSpeciesCount(int count) { lastSpeciesId_ = static_cast<std::uint32_t>(count - 1); }
  // Where a JSON species' tutors, egg moves and Pokédex entry go.
  void setFurther(FurtherEditor* further) { further_ = further; }

  void readCsv(const std::filesystem::path& file, const CsvTable& table);
  void readJson(const std::filesystem::path& file, const JsonValue& document);
  // game.csv of an export: its game code and version against the ROM's.
  void readGameCsv(const std::filesystem::path& file, const CsvTable& table);

  const std::vector<SpeciesRecord>& original() const { return original_; }
  const std::vector<SpeciesRecord>& edited() const { return edited_; }
  // The edited species, taken once every file is read: the editor holds them no longer, nor
  // the row keys the files gave.
  std::vector<SpeciesRecord> takeEdited();
  const std::vector<std::string>& problems() const { return problems_; }
  std::size_t problemCount() const { return problemCount_; }
  std::size_t rows() const { return rows_; }
  void addProblem(std::string problem);

  static constexpr std::size_t problemsListed = 50;

private:
  // The sheets and the document of other layouts, read with these checks.
  friend class LayoutSheetReader;
  friend class LayoutJsonReader;
  friend class LayoutChecks;
  static constexpr std::uint32_t noValue = 0xFFFFFFFF; // a position the learnset does not have
  // One entry of a learnset as a file gives it: a value for each entry column of the sheet;
  // an empty one keeps the ROM's.
  // The entry columns of a learnset's sheet: level and move.
  static constexpr std::size_t learnsetEntryColumns = 2;
  struct LearnsetRow {
    std::uint32_t position;
    std::array<std::optional<std::uint32_t>, learnsetEntryColumns> values; // by entry column
    const std::string* place; // the CSV file, or the place of the JSON list of moves
    std::size_t row;          // the file's row, or with element the move's index in the list
    bool element;
    std::string text() const;
  };

  const Sheet* csvSheet(const std::filesystem::path& file,
                        const std::vector<std::string>& header) const;
  // valueWord: how messages name a plain value ("level"), "" for "number".
  std::optional<std::uint32_t> value(std::string_view text, const Field& field,
                                     std::uint32_t current, std::uint32_t method,
                                     const Where& where, std::string_view valueWord = {});
  std::optional<std::uint32_t> number(std::string_view text, const NameList* list,
                                      const NameList* otherList, std::uint32_t lowest,
                                      std::uint32_t highest, std::uint32_t current,
                                      std::string_view what, const Where& where);
  std::optional<std::uint32_t> jsonValue(const JsonValue& value, const Field& field,
                                         std::uint32_t current, std::uint32_t method,
                                         const Where& where, std::string_view valueWord = {});
  // A plain number of a JSON value from lowest to highest, checked as number() checks a cell.
  std::optional<std::uint32_t> jsonNumber(const JsonValue& value, std::uint32_t lowest,
                                          std::uint32_t highest, std::uint32_t current,
                                          std::string_view what, const Where& where);
  SpeciesRecord* speciesOfRow(std::string_view idText, std::optional<std::string_view> name,
                              const Where& idWhere, const Where& where);
  // The species id a row gives, checked against the species count and the row's name.
  std::optional<int> speciesIdOfRow(std::string_view idText, std::optional<std::string_view> name,
                                    const Where& idWhere, const Where& where);
  // Sorts a learnset's rows by position; false, with a problem, when the positions do not run
  // from 1 without a gap or a repeat, or are more than a learnset holds.
  bool learnsetRowsInOrder(std::vector<LearnsetRow>& rows, int id, const Where& where);
  bool recordRead(const SpeciesRecord& species, bool read, std::string_view record,
                  const Where& where);
  // False, with a problem, when the record of species `id` was not read from the ROM.
  bool recordRead(int id, bool read, std::string_view record, const Where& where);
  // False, with a problem, when `given` (a cell's text, a JSON number's digits) is not the
  // national dex number of species `id` from the game's own table, which no import changes.
  bool nationalDexKept(int id, std::string_view given, const Where& where);
  void applyLearnset(const Sheet& sheet, SpeciesRecord& species, std::vector<LearnsetRow> rows,
                     const Where& where);
  void readJsonSpecies(const JsonValue& entry, const std::string& at);
  // A species' member of a sheet with a record (fields, or a list of slots).
  // at: the species' place, here its member's.
  void readJsonRecord(const Sheet& sheet, SpeciesRecord& species, const JsonValue& member,
                      const std::string& at, const Where& here);
  void readJsonLearnset(const Sheet& sheet, SpeciesRecord& species, const JsonValue& member,
                        const std::string& at, const Where& here);
  // The fields of a sheet's table in the order of their JSON keys.
  const std::vector<const Field*>& fieldsByKey(const Sheet& sheet);
  void checkGame(const std::string& place, bool sameGame);
  // The `game` member of a JSON document (at place) against the ROM's game code and version.
  void checkJsonGame(const std::string& place, const JsonValue& game);
  // number() with the other names' list given by otherList(), asked for only when needed.
  template <class OtherList>
  std::optional<std::uint32_t> numberOf(std::string_view text, const NameList* list,
                                        const OtherList& otherList, std::uint32_t lowest,
                                        std::uint32_t highest, std::uint32_t current,
                                        std::string_view what, const Where& where);
  template <class OtherList>
  std::optional<std::uint32_t> valueOfName(std::string_view text, const NameList& list,
                                           const OtherList& otherList, std::uint32_t current,
                                           std::string_view what, const Where& where);
  const NameIndex& indexOf(const NameList& list);
  // Records that a file's row (or, with row 0, a JSON Pointer's text; with element, the
  // element `row` of the JSON array at place) gives a row key (the sheet's index, -1 for a JSON
  // species as a whole; species; slot or position); false, with a problem naming both places,
  // when another place gave it already.
  static constexpr int wholeSpecies = -1;
  bool claim(int sheet, int id, std::uint32_t part, const std::string& place, std::size_t row = 0,
             bool element = false);
  // claim() for a member of the JSON species at speciesPlace: the sheet's member (its list of
  // moves for a learnset), or its element `element`; the place is put into words only for a
  // problem.
  bool claimMember(int sheet, int id, std::uint32_t part, const std::string& speciesPlace,
                   std::optional<std::size_t> element);
  struct Claim;
  bool addClaim(int sheet, int id, std::uint32_t part, const std::string& place, Claim claim);
  std::string claimText(int sheet, const Claim& claim) const;

  const GameNames& names_;
  std::function<const GameNames&()> otherNames_;
  bool namesFromRom_;
  const Game& game_;
  bool otherGame_ = false;
  std::uint32_t lastSpeciesId_ = lastSpecies;
  FurtherEditor* further_ = nullptr;
  std::map<const NameList*, std::unique_ptr<NameIndex>> indexes_;
  struct Claim {
    std::size_t place; // in claimPlaces_
    std::size_t row;
    bool element;
    bool member; // below a JSON species' place: its sheet's member
  };
  std::vector<std::vector<const Field*>> fieldsByKey_; // by sheet index, each by key
  // A node for each row a file gives, none freed before the editor is: taken from one pool.
  std::pmr::monotonic_buffer_resource claimsMemory_;
  std::pmr::unordered_map<std::uint64_t, Claim> claims_{&claimsMemory_};
  std::vector<std::string> claimPlaces_;
  std::vector<SpeciesRecord> original_, edited_;
  std::vector<bool> learnsetGiven_;
  std::vector<std::string> problems_;
  std::size_t problemCount_ = 0;
  std::size_t rows_ = 0;
};

} // namespace vendrel::cli
