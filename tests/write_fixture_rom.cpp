// Writes a FireRed (US) 1.0 image built by the test fixture, for checks that run the installed
// programs on a ROM: Bulbasaur's and Treecko's records at the game's own table starts.
//   write_fixture_rom FILE.gba

#include "tests/fixture/RomBuilder.h"

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_fixture_rom FILE.gba\n");
    return 2;
  }
  using namespace vendrel::testing;
  try {
    RomFixture fixture(fireRedTables(), 16 << 20, "BPRE");
    SpeciesRecords records;
    records.baseStats = {45, 49, 49, 45, 65, 65, 12, 3, 45, 64};
    records.evolutions = {{4, 0, 16, 0, 2, 0, 0, 0}}; // level 16 to Ivysaur
    records.learnset = {1 * 512 + 33, 4 * 512 + 45};
    records.tmHm = {0x20, 0, 0, 0, 0, 0, 0, 0};
    fixture.place(0, records); // Bulbasaur
    records.baseStats = {40, 45, 35, 70, 65, 55, 12, 12, 45, 65};
    records.evolutions = {{4, 0, 16, 0, 278 - 256, 1, 0, 0}}; // level 16 to Grovyle
    fixture.place(276, records);                              // Treecko
    fixture.image.writeTo(argv[1]);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "write_fixture_rom: %s\n", failure.what());
    return 1;
  }
  return 0;
}
