// Writes an image laid out as FireRed (US) 1.0 holds its species tables (the shipped BPRE.ini
// and tables/BPRE.ini), built by the test fixture, under another game code and version byte,
// as a release Vendrel does not know yet would come. The README's run of locate reads it.
//
//   make_release_image OUT.gba CODE [VERSION]

#include "tests/fixture/SpeciesRomRelease.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char* argv[]) {
  if (argc < 3 || argc > 4 || std::string(argv[2]).size() != 4) {
    std::fprintf(stderr, "usage: make_release_image OUT.gba CODE [VERSION]\n");
    return 2;
  }
  using namespace vendrel::testing;
  try {
    ReleaseLayout layout;
    layout.gameCode = argv[2];
    layout.version = static_cast<std::uint8_t>(argc == 4 ? std::stoi(argv[3]) : 0);
    layout.size = 16 << 20;
    layout.tables.learnsets = 0x100000;
    layout.names.speciesNames = 0x245EE0;
    layout.names.moveNames = 0x247094;
    layout.names.abilityNames = 0x24FC40;
    layout.names.nationalDex = 0x251FEE;
    layout.names.items = 0x3DB028;
    RomImage image = releaseImage(layout);
    // The header check byte at 0xBD, as a cartridge holds it.
    unsigned sum = 0x19;
    for (std::int64_t at = 0xA0; at < 0xBD; ++at)
      sum += image.at(at);
    image.set(0xBD, {static_cast<std::uint8_t>(0x100 - (sum & 0xFF))});
    image.writeTo(argv[1]);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_release_image: %s\n", failure.what());
    return 1;
  }
  return 0;
}
