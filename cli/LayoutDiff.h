#pragma once

#include "cli/RomData.h"
#include "cli/SpeciesDiff.h"
#include "gamedata/GameNames.h"
#include "gamedata/LayoutRecords.h"

#include <vector>

namespace vendrel::cli {

struct LayoutChanges {
  std::vector<SpeciesChanges> species; // the species that differ, in order
  OtherBytes other;                    // outside the layout's tables and lists
};

// The changes of one species between two reads of one layout, values named as `names` names
// them; a learnset pointer that differs comes with listBytes 0.
SpeciesChanges diffLayoutSpecies(const GameNames& names, const RomLayout& layout,
                                 const LayoutSpecies& a, const LayoutSpecies& b);

// Adds the bytes [first, end) of a species' list with its end marker, when it was read.
void addLayoutListRange(const RomLayout& layout, const LayoutSpecies& species,
                        std::vector<std::pair<std::int64_t, std::int64_t>>& ranges);

// Two ROMs of one layout other than the clean one compared field by field in the layout's
// shapes: every base-stats field, each evolution slot's four halfwords, the learnset entries,
// the pointer, every TM/HM and tutor flag. Values named as namesA names them, species names
// compared. Throws CliError naming B when its layout differs from A's.
LayoutChanges diffLayouts(OpenedRom& a, OpenedRom& b, const GameNames& namesA,
                          const GameNames& namesB, bool all);

} // namespace vendrel::cli
