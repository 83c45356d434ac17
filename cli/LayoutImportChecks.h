#pragma once

#include "cli/ImportEdits.h"
#include "cli/LayoutImport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::cli {

// What the CSV sheets and the JSON document of another layout than the clean one check alike,
// over the clean import's checks: a learnset entry's level in the layout's range, and the rows
// a species' learnset is given in made into its list.
class LayoutChecks {
public:
  LayoutChecks(LayoutEdits& edits, SpeciesEditor& checks) : edits_(edits), checks_(checks) {}

  // The highest level of a learnset entry: 127 in the game's 2-byte words, else 100.
  std::uint32_t highestLevel() const;
  // Makes the rows of species `id`'s learnset (each a level and a move, nothing for the ROM's
  // value) its edited list, given at `place`; a problem, changing nothing, when the ROM's list
  // does not read, the positions do not run from 1, or a new position leaves a value empty.
  void applyLearnset(int id, std::vector<SpeciesEditor::LearnsetRow> rows,
                     const std::string& place);

private:
  LayoutEdits& edits_;
  SpeciesEditor& checks_;
};

} // namespace vendrel::cli
