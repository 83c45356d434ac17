#include "tests/fixture/CliRun.h"
#include "tests/fixture/SpeciesRomRelease.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>

#include <random>

namespace vendrel {
namespace {

using testing::RomImage;

const std::filesystem::path shippedInis = VENDREL_SHIPPED_INIS;

// FireRed 1.0's layout (inis/BPRE.ini and inis/tables/BPRE.ini) under a game code Vendrel
// does not know.
testing::ReleaseLayout frenchLikeFireRed() {
  testing::ReleaseLayout layout;
  layout.gameCode = "BPRF";
  layout.tables.learnsets = 0x100000;
  layout.names.speciesNames = 0x245EE0;
  layout.names.moveNames = 0x247094;
  layout.names.abilityNames = 0x24FC40;
  layout.names.nationalDex = 0x251FEE;
  layout.names.items = 0x3DB028;
  return layout;
}

TEST(CliLocate, PrintsEachTableAndTheLinesOfTheDataFiles) {
  testing::TempFolder folder;
  const std::filesystem::path rom =
      testing::releaseImage(frenchLikeFireRed()).writeTo(folder / "rom.gba");
  const testing::CliRun run = testing::runCli({"locate", rom.string()}, shippedInis);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "base stats         0x254784  412 records decode, named by 3 words\n"
                     "evolutions         0x259754  412 records decode, named by 3 words\n"
                     "learnset pointers  0x25D7B4  412 records decode, named by 3 words\n"
                     "TM/HM              0x252BC8  412 records decode, named by 3 words\n"
                     "species names      0x245EE0  412 records decode, named by 3 words\n"
                     "move names         0x247094  355 records decode, named by 3 words\n"
                     "ability names      0x24FC40  78 records decode, named by 3 words\n"
                     "national dex       0x251FEE  411 records decode, named by 3 words\n"
                     "Offsets file:      &H25479F,&H25977C,&H25D7B8,&H252BD0\n"
                     "Tables file:\n"
                     "  species_names=&H245EE0\n"
                     "  move_names=&H247094\n"
                     "  ability_names=&H24FC40\n"
                     "  national_dex=&H251FEE\n");
  EXPECT_EQ(run.err, "");
}

TEST(CliLocate, UsesTheCopyTheGameNamesBesideAStaleOne) {
  testing::TempFolder folder;
  RomImage image = testing::releaseImage(frenchLikeFireRed());
  constexpr std::int64_t old = 0x254784, copy = 0x7E0000;
  std::copy_n(image.bytes.begin() + old, 412 * 28, image.bytes.begin() + copy);
  for (std::int64_t pool = 0x2000; pool < 0x2400; pool += 4) {
    if (image.at(pool) == 0x84 && image.at(pool + 1) == 0x47 && image.at(pool + 2) == 0x25)
      image.setPointer(pool, copy);
  }
  const testing::CliRun run =
      testing::runCli({"locate", image.writeTo(folder / "rom.gba").string()}, shippedInis);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(
      run.out.find("base stats         0x254784  412 records decode, named by 0 words; a "
                   "stale copy\n"
                   "base stats         0x7E0000  412 records decode, named by 3 words; used\n"),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Offsets file:      &H7E001B,&H25977C,&H25D7B8,&H252BD0\n"),
            std::string::npos)
      << run.out;
}

TEST(CliLocate, SaysWhyWhenTheTablesAreNotThere) {
  testing::TempFolder folder;
  RomImage image(0x100000);
  std::mt19937 random(25);
  for (std::uint8_t& byte : image.bytes)
    byte = static_cast<std::uint8_t>(random());
  const std::filesystem::path rom = image.writeTo(folder / "noise.gba");
  const testing::CliRun run = testing::runCli({"locate", rom.string()}, shippedInis);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("base stats         not found: no record of species 1 to 3"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "vendrel-cli: " + rom.string() +
                         ": no offsets-file line: base stats, evolutions, learnset pointers, "
                         "TM/HM not found, or found more than once with no word of the game "
                         "naming only one\n");

  const testing::CliRun missing =
      testing::runCli({"locate", (folder / "missing.gba").string()}, shippedInis);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find((folder / "missing.gba").string() + ": cannot be opened"),
            std::string::npos)
      << missing.err;
}

} // namespace
} // namespace vendrel
