// Writes the expanded FireRed image of the tests (game code BPRE, version 0): 32 MiB, the
// expansion's marker, 1,268 species with 16 evolutions each, 3-byte learnsets, 16-byte TM/HM
// and tutor rows and a hidden ability, its tables from 0x1000000 with every word that names
// them rewritten and the clean tables left as stale copies. The README's example of an expanded
// ROM reads it with the shipped data folder.
//
//   make_expanded_image OUT.gba
#include "gamedata/GameIdentity.h"
#include "tests/fixture/SpeciesRomExpanded.h"

#include <algorithm>
#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_expanded_image OUT.gba\n");
    return 2;
  }
  try {
    vendrel::testing::ExpandedRom made = vendrel::testing::expandedFireRed();
    vendrel::testing::RomImage& image = made.rom.image;
    const char title[] = "POKEMON FIRE";
    std::copy_n(title, 12, image.bytes.begin() + 0xA0);
    vendrel::HeaderFieldBytes header{};
    std::copy_n(image.bytes.begin() + vendrel::headerFieldsOffset, header.size(), header.begin());
    image.bytes[0xBD] = vendrel::parseRomHeader(header).expectedComplement;
    image.writeTo(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_expanded_image: %s\n", error.what());
    return 2;
  }
  return 0;
}
