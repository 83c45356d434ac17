/*
 * Sorts a ROM into a family by its game code and gives the shapes of that family's further tables.
 */
#include "gamedata/GameFamily.h"

#include <string_view>

namespace vendrel {

GameFamily gameFamily(const RomHeader& header) {
  // The fourth letter is ignored, so "BPRE" and "BPRD" are one family; a code shorter than three
  // letters matches none.
  const std::string_view code = std::string_view(header.gameCode).substr(0, 3);
  if (code == "AXV" || code == "AXP")
    return GameFamily::RubySapphire;
  if (code == "BPR" || code == "BPG")
    return GameFamily::FireRedLeafGreen;
  if (code == "BPE")
    return GameFamily::Emerald;
  return GameFamily::Unknown;
}

FamilyShape familyShape(GameFamily family) {
  switch (family) {
  case GameFamily::RubySapphire:
    return {.tutorCount = 0, .tutorBitsSize = 0, .dexEntrySize = 36, .twoDexPages = true};
  case GameFamily::FireRedLeafGreen:
    return {.tutorCount = 15, .tutorBitsSize = 2, .dexEntrySize = 36, .fixedTutors = true};
  case GameFamily::Emerald:
    return {.tutorCount = 30, .tutorBitsSize = 4, .dexEntrySize = 32};
  case GameFamily::Unknown:
    break;
  }
  // An unknown family gets the defaults, zero sizes and false flags.
  return {};
}

} // namespace vendrel
