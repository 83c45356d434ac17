#pragma once

#include "cli/CsvReader.h"
#include "gamedata/GameIdentity.h"
#include "gamedata/GameNames.h"
#include "gamedata/SpeciesRecords.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::cli {

// Where a value came from: a file's row and column, or a JSON Pointer; put into words only
// when a message needs it. Refers to strings that outlive it.
class Where {
public:
  Where(const std::string& text) : text_(&text) {} // NOLINT: any text names a place
  // A CSV file's row (1 is the header), and its column when column is not null.
  Where(const std::string& file, std::size_t row, const std::string* column = nullptr)
      : text_(&file), row_(row), column_(column) {}
  std::string text() const;

private:
  const std::string* text_;
  std::size_t row_ = 0;
  const std::string* column_ = nullptr;
};

// The species of a ROM and what the import's files make of them. Every cell is checked, and
// every problem is kept with the place it came from; nothing is written here.
class SpeciesEditor {
public:
  // species: internal species 0 to 411 as the ROM holds them.
  SpeciesEditor(const GameNames& names, const Game& game, std::vector<SpeciesRecord> species);

  void readCsv(const std::filesystem::path& file, const CsvTable& table);
  void readJson(const std::filesystem::path& file, const nlohmann::json& document);

  const std::vector<SpeciesRecord>& original() const { return original_; }
  const std::vector<SpeciesRecord>& edited() const { return edited_; }
  const std::vector<std::string>& problems() const { return problems_; }
  std::size_t problemCount() const { return problemCount_; }
  std::size_t rows() const { return rows_; }
  void addProblem(std::string problem);

  static constexpr std::size_t problemsListed = 50;

private:
  enum class CsvKind { Species, Evolutions, Learnsets, TmHm };
  // One move of a learnset as a file gives it; an empty level or move keeps the ROM's.
  struct LearnsetRow {
    std::uint32_t position;
    std::optional<std::uint32_t> level, move;
    std::string file; // a JSON Pointer's whole text when row is 0
    std::size_t row;
  };

  std::optional<CsvKind> csvKind(const std::filesystem::path& file,
                                 const std::vector<std::string>& header) const;
  std::optional<std::uint32_t> value(std::string_view text, const Field& field,
                                     std::uint32_t current, std::uint32_t method,
                                     const Where& where);
  std::optional<std::uint32_t> number(std::string_view text, const NameList* list,
                                      std::uint32_t lowest, std::uint32_t highest,
                                      std::uint32_t current, std::string_view what,
                                      const Where& where);
  std::optional<std::uint32_t> jsonValue(const nlohmann::json& value, const Field& field,
                                         std::uint32_t current, std::uint32_t method,
                                         const Where& where);
  SpeciesRecord* speciesOfRow(std::string_view idText, std::optional<std::string_view> name,
                              const Where& idWhere, const Where& where);
  void setBaseStats(SpeciesRecord& species, const Field& field, std::uint32_t value);
  void setEvolution(SpeciesRecord& species, int slot, const Field& field, std::uint32_t value);
  void setTmHm(SpeciesRecord& species, const Field& field, std::uint32_t value);
  bool recordRead(const SpeciesRecord& species, bool read, std::string_view record,
                  const Where& where);
  void applyLearnset(SpeciesRecord& species, std::vector<LearnsetRow> rows, const Where& where);
  void readJsonSpecies(const std::string& file, const nlohmann::json& entry,
                       const std::string& pointer);

  const GameNames& names_;
  const Game& game_;
  std::vector<SpeciesRecord> original_, edited_;
  std::vector<bool> learnsetGiven_;
  std::vector<std::string> problems_;
  std::size_t problemCount_ = 0;
  std::size_t rows_ = 0;
};

} // namespace vendrel::cli
