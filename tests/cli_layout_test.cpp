// vendrel-cli over FireRed images of other layouts: info names each layout and checks its
// species in their own shapes; the commands that read the clean records only refuse the others,
// naming the layout, and a 16 MiB hack of the clean layout reads and round-trips as any.

#include "tests/fixture/CliRun.h"
#include "tests/fixture/RowName.h"
#include "tests/fixture/SpeciesRomExpanded.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace vendrel {
namespace {

using namespace vendrel::testing;

ExpandedShape fourByteShape() {
  ExpandedShape shape;
  shape.fileSize = sixteenMiB;
  shape.newTables = 0xC00000;
  shape.species = 500;
  shape.moves = 400;
  shape.evolutions = 8;
  shape.learnsetBytes = 4;
  return shape;
}

struct LayoutRow {
  const char* what;
  std::function<SpeciesRom()> image;
  const char* layout;  // info's layout line after "Layout:"
  const char* species; // info's species line after "Species data:"
  bool clean;
};

const LayoutRow layoutRows[] = {
    {"expanded 32 MiB", [] { return expandedFireRed().rom; },
     "expanded (the file is larger than 16 MiB and the expansion marker at 0x51A): 1268 species, "
     "16 evolutions per species, learnsets in 3-byte entries, TM/HM rows of 16 bytes (120 "
     "machines), tutor rows of 16 bytes, a hidden ability",
     "looks like species data (species 1 to 1267)", false},
    {"eight evolutions in 16 MiB", eightEvolutionsFireRed,
     "clean: 412 species, 8 evolutions per species, learnsets in 2-byte words, TM/HM rows of 8 "
     "bytes, tutor rows of 2 bytes, no hidden ability",
     "looks like species data (species 1 to 411)", false},
    {"four-byte learnsets", [] { return expandedFireRed(fourByteShape()).rom; },
     "expanded (the expansion marker at 0x51A): 500 species, 8 evolutions per species, learnsets "
     "in 4-byte entries, TM/HM rows of 16 bytes (120 machines), tutor rows of 16 bytes, a hidden "
     "ability",
     "looks like species data (species 1 to 499)", false},
    {"Bulbasaur at another level",
     [] {
       SpeciesRom rom = cleanFireRed(sixteenMiB);
       rom.image.setWord(rom.tables.evolutions + 40 + 2, 22);
       return rom;
     },
     "clean: 412 species, 5 evolutions per species, learnsets in 2-byte words, TM/HM rows of 8 "
     "bytes, tutor rows of 2 bytes, no hidden ability",
     "looks like species data (species 1 to 411)", true},
};

void PrintTo(const LayoutRow& row, std::ostream* out) {
  *out << row.what;
}

class Layouts : public ::testing::TestWithParam<LayoutRow> {
protected:
  void SetUp() override {
    const SpeciesRom made = GetParam().image();
    writeCliInis(inis, made.tables, &made.names, "BPRE");
    rom = made.image.writeTo(folder / "hack.gba");
  }

  CliRun cli(const std::vector<std::string>& arguments) { return runCli(arguments, inis); }

  TempFolder folder;
  std::filesystem::path inis = folder / "inis";
  std::filesystem::path rom;
};

TEST_P(Layouts, InfoNamesTheLayoutAndChecksItsSpecies) {
  const CliRun info = cli({"info", rom.string()});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("\nLayout:            " + std::string(GetParam().layout) + "\n"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("\nSpecies data:      " + std::string(GetParam().species) + "\n"),
            std::string::npos)
      << info.out;
}

// Another layout is never read in the clean records' shapes: each command says so, naming the
// file and the layout, and writes nothing. The clean hack's export reads Bulbasaur's level and
// an import of it gives the same bytes.
TEST_P(Layouts, OtherLayoutsAreRefusedAndTheCleanOneRoundTrips) {
  const LayoutRow& row = GetParam();
  const std::vector<std::uint8_t> bytes = readFileBytes(rom);
  const std::filesystem::path sheets = folder / "sheets";
  const CliRun exported = cli({"export", rom.string(), "--format", "csv", "--out", sheets});
  if (row.clean) {
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(fileText(sheets / "evolutions.csv").find("\n1,"), std::string::npos);
    const std::filesystem::path result = folder / "result.gba";
    const CliRun imported = cli({"import", rom.string(), (sheets / "evolutions.csv").string(),
                                 (sheets / "species.csv").string(), "--out", result.string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(readFileBytes(result), bytes);
    const CliRun json = cli({"export", rom.string()});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out)["species"][0]["evolutions"][0]["parameter"]["value"],
              22);
    EXPECT_EQ(cli({"diff", rom.string(), rom.string()}).status, 0);
    return;
  }
  const std::string named = rom.string() + ": ";
  const std::vector<std::vector<std::string>> commands = {
      {"export", rom.string(), "--format", "csv", "--out", sheets.string()},
      {"export", rom.string()},
      {"diff", rom.string(), rom.string()},
      {"import", rom.string(), (folder / "none.csv").string(), "--in-place"},
      {"report", rom.string(), "--out", (folder / "page.html").string()}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front());
    const CliRun run = cli(command);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(named + command.front() + " reads the clean layout only"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(std::string(row.layout) + "; info reads it"), std::string::npos)
        << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(sheets));
  EXPECT_EQ(readFileBytes(rom), bytes);
}

INSTANTIATE_TEST_SUITE_P(Images, Layouts, ::testing::ValuesIn(layoutRows),
                         [](const auto& info) { return rowName(info.param.what); });

} // namespace
} // namespace vendrel
