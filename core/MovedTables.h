#pragma once

#include "gamedata/GameIdentity.h"

#include <cstddef>
#include <string>

namespace vendrel {

// Why Load ROM refuses a ROM whose base-stats, evolution, learnset-pointer or TM/HM table the
// game reads elsewhere than the offsets file says, or from more than one place; empty when the
// window edits the tables the game reads. Offsets fields that are no numbers are left to the
// window's readers, as before. Throws GameDataError when the file cannot be read.
std::string movedTablesReason(const std::string& file, const RomHeader& header,
                              const OffsetsFor& offsets, std::size_t typeCount);

} // namespace vendrel
