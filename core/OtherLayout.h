#pragma once

#include "gamedata/GameIdentity.h"

#include <string>

namespace vendrel {

// Why Load ROM refuses a ROM whose species tables were found to have other shapes than the
// window's records (an expansion's marker or size, another evolution count): the layout named,
// and that vendrel-cli reads it. Empty for the clean layout. Throws GameDataError when the file
// cannot be read.
std::string otherLayoutReason(const std::string& file, const RomHeader& header,
                              const OffsetsFor& offsets);

} // namespace vendrel
