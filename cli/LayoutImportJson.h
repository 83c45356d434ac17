#pragma once

#include "cli/ImportEdits.h"
#include "cli/JsonInput.h"
#include "cli/LayoutImport.h"
#include "cli/LayoutImportChecks.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vendrel::cli {

// Reads the JSON document that the export writes for a ROM of another layout than the clean
// one into its edits: each species' base stats with the hidden ability, its evolution slots
// with their fourth halfword, its learnset in the layout's ranges, its TM/HM and tutor flags.
// Every value is checked as the clean document's are (ranges, names, the species' id and name,
// a species given twice, the game), through `checks`, which keeps every problem with the JSON
// Pointer of its value; a document of another layout is refused as such.
class LayoutJsonReader {
public:
  // checks: made with the layout's names and its species count.
  LayoutJsonReader(LayoutEdits& edits, SpeciesEditor& checks);

  void read(const std::filesystem::path& file, const JsonValue& document);

private:
  // One record of a species: its fields by JSON key, and how messages name it.
  struct Record {
    std::vector<Field> fields;
    std::unordered_map<std::string_view, const Field*> byKey;
    std::string name; // "the base-stats record of species N"
  };
  static void index(Record& record);

  void readGame(const std::string& file, const JsonValue& game);
  void readSpecies(const std::string& file, const JsonValue& entry, const std::string& pointer);
  void readRecord(const std::string& file, const Record& record, int id,
                  const std::optional<std::vector<std::uint8_t>>& read,
                  std::optional<std::vector<std::uint8_t>>& edited, const JsonValue& member,
                  const std::string& here);
  void readEvolutions(const std::string& file, LayoutEdited& species, const JsonValue& member,
                      const std::string& here);
  void readLearnset(const std::string& file, LayoutEdited& species, const JsonValue& member,
                    const std::string& here);

  LayoutEdits& edits_;
  SpeciesEditor& checks_;
  LayoutChecks layoutChecks_;
  Record baseStats_, evolution_, tmHm_, tutor_;
};

} // namespace vendrel::cli
