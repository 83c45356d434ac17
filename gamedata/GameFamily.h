#pragma once

#include "gamedata/GameIdentity.h"

namespace vendrel {

// The three families of the games, whose further tables differ in shape.
enum class GameFamily {
  Unknown,
  RubySapphire,     // AXV, AXP: no move tutors, Pokédex entries with two pages
  FireRedLeafGreen, // BPR, BPG: 15 tutors and a 16-bit field, three tutors fixed by the code
  Emerald,          // BPE: 30 tutors and a 32-bit field, 32-byte Pokédex entries
};

// The family by the first three letters of the game code.
GameFamily gameFamily(const RomHeader& header);

// What the further tables of a family hold.
struct FamilyShape {
  int tutorCount = 0;       // tutor moves in the list; 0: the game has no move tutors
  int tutorBitsSize = 0;    // bytes of one species' tutor bit field
  int dexEntrySize = 0;     // bytes of one Pokédex entry; 0: not known for the family
  bool twoDexPages = false; // the entry's second pointer is a second page of its description
  bool fixedTutors = false; // the game's code teaches Frenzy Plant, Blast Burn, Hydro Cannon
};
FamilyShape familyShape(GameFamily family);

} // namespace vendrel
