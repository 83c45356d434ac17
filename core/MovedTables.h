#pragma once

#include "gamedata/GameIdentity.h"

#include <cstddef>
#include <string>

namespace vendrel {

// Why Load ROM refuses a ROM whose base-stats, evolution, learnset-pointer or TM/HM table the
// game reads elsewhere than the offsets file says, or from more than one place; empty when the
// window edits the tables the game reads. Offsets fields that are no numbers are left to the
// window's readers, as before. An offsets file of the user's own that names one of the starts
// the game's words name is the user's decision, and loads. Throws GameDataError when the file
// cannot be read.
std::string movedTablesReason(const std::string& file, const RomHeader& header,
                              const OffsetsFor& offsets, std::size_t typeCount,
                              bool usersOffsetsFile);

} // namespace vendrel
