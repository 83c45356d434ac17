#pragma once

#include "cli/ImportPlan.h"
#include "cli/RomData.h"
#include "gamedata/LayoutRecords.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vendrel::cli {

// The most values and keys an input document for the layout may hold: five times as many per
// species as the JSON export writes (a member with its value and name, each evolution slot,
// every TM/HM and tutor flag, a learnset of 64 entries), and never fewer than a clean one's.
std::size_t layoutJsonValues(const RomLayout& layout);

// One species of another layout than the clean one, as the ROM holds it and as the import's
// files make it.
struct LayoutEdited {
  LayoutSpecies read;
  LayoutSpecies edited;
  std::string learnsetFrom; // where the new learnset came from ("FILE: species N"), for messages
};

// The species an import into a ROM of another layout names, each read from the ROM when it is
// first named.
class LayoutEdits {
public:
  explicit LayoutEdits(OpenedRom& opened);
  // Throws CliError naming the ROM when the species cannot be read.
  LayoutEdited& species(int id);
  const std::map<int, LayoutEdited>& all() const { return species_; }
  OpenedRom& opened() const { return opened_; }
  const RomLayout& layout() const { return opened_.layout; }
  const LayoutTableStarts& starts() const { return starts_; }

private:
  OpenedRom& opened_;
  LayoutTableStarts starts_;
  std::map<int, LayoutEdited> species_;
};

// Reads the species of the layout's JSON export (`species`: id, baseStats, evolutions with
// their slots, learnset.moves, tmhm, tutor; each value a number, a flag or {"value": n}) into
// the edits. A member left out keeps what the ROM holds; each problem names its file.
void readLayoutJson(LayoutEdits& edits,
                    const std::vector<std::pair<std::filesystem::path, nlohmann::json>>& documents,
                    std::vector<std::string>& problems);

// The bytes the edits change, each with what the ROM holds, in file order: every record in
// place with its size, a learnset in the layout's format where it lies when it fits there and
// no other species' list shares its bytes. With `repoint` (its range given), a list that grows
// or is shared goes into free space outside every list and every table of repoint->tables, and
// its pointer is set (among pointerBytes); without, that is a problem. Throws CliError naming
// the ROM when it cannot be read.
ImportPlan planLayoutEdits(const LayoutEdits& edits, const RepointSpace* repoint);

} // namespace vendrel::cli
