/*
 * Lays the rows given for one species' learnset over the list read from the ROM, all or nothing:
 * the order and completeness checks return early, and the edited list is replaced only after every
 * row has passed.
 */
#include "cli/LayoutImportChecks.h"

#include "gamedata/LayoutLearnset.h"

namespace vendrel::cli {

std::uint32_t LayoutChecks::highestLevel() const {
  return edits_.layout().learnsetFormat == LearnsetFormat::Words2 ? 127 : highestLearnLevel;
}

void LayoutChecks::applyLearnset(int id, std::vector<SpeciesEditor::LearnsetRow> rows,
                                 const std::string& place) {
  const Where where(place);
  LayoutEdited& species = edits_.species(id);
  const LayoutSpecies& read = species.read;
  if (!checks_.recordRead(id, read.learnsetRead, "learnset", where) ||
      !checks_.learnsetRowsInOrder(rows, id, where))
    return;
  std::vector<LearnsetEntry> entries;
  for (const SpeciesEditor::LearnsetRow& row : rows) {
    // Positions count from 1, so position 1 is index 0, and the order check above keeps a 0 from
    // wrapping round.
    const std::size_t index = row.position - 1;
    const bool known = index < read.learnset.size();
    if (!known && (!row.values[0] || !row.values[1])) {
      checks_.addProblem(row.text() + ": position " + std::to_string(row.position) +
                         " is new, so its level and move cannot be left empty");
      return;
    }
    LearnsetEntry entry = known ? read.learnset[index] : LearnsetEntry{};
    if (row.values[0])
      entry.level = static_cast<std::uint16_t>(*row.values[0]);
    if (row.values[1])
      entry.move = static_cast<std::uint16_t>(*row.values[1]);
    entries.push_back(entry);
  }
  // The whole list is replaced: eight rows over a ROM list of ten drop the last two entries.
  species.edited.learnset = std::move(entries);
  species.learnsetFrom = place;
}

} // namespace vendrel::cli
