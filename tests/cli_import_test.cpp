// vendrel-cli import over fixture ROMs: round trips through the CSV files and the JSON
// document, every cell checked before a byte moves, learnsets in place and repointed, the
// backups, and writes that fail part-way through the fault-injecting file access.

#include "cli/Commands.h"
#include "gamedata/HexText.h"
#include "tests/fixture/CliRun.h"
#include "tests/fixture/FaultyFiles.h"
#include "tests/fixture/SpeciesRom.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <sys/stat.h>

namespace vendrel {
namespace {

using namespace vendrel::testing;
using Json = nlohmann::json;

// Edits the first match of the text and fails the test when there is none. ASSERT_NE leaves this
// helper only, so the caller runs on with the text unedited; the message names the missing text,
// which helps when the exporter's cell format changes.
void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

FullSpecies pikachu() {
  FullSpecies species;
  // One 28-byte record. The EV yields sit two bits each in bytes 10 and 11, so 0x80 >> 6 gives a
  // Speed yield of 2. The byte 0x82 near the end holds the flip bit 0x80 and colour 2, which the
  // sheet shows as Yellow,1. The last bytes 0x11 and 0x22 come out as the cells 17 and 34.
  species.baseStats = {35,   55,   30,  90, 50, 40, 13, 13, 190, 82, 0x80, 0x00, 0x8B, 0x00,
                       0x00, 0x00, 127, 10, 70, 0,  5,  6,  9,   0,  6,    0x82, 0x11, 0x22};
  // Entries take 8 bytes: method, parameter, target and padding, two bytes each with the low byte
  // first. The first is method 7 (Item) with item 6, the second method 4 (Level) at level 20, and
  // both lead to species 26.
  species.evolutions = {7, 0, 6, 0, 26, 0, 0, 0, 4, 0, 20, 0, 26, 0, 0, 0}; // two entries
  // A learnset word keeps the level in its top 7 bits and the move in its low 9, so level 6 with
  // move 39 is 6 * 512 + 39 = 3111. This is why levels stop at 127.
  species.learnset = {1 << 9 | 84, 1 << 9 | 45, 6 << 9 | 39};
  // TM number n is bit n - 1, so 0x03 in byte 3 sets bits 24 and 25. The two top bits of byte 7
  // have no column in the sheet and let tests see whether an import keeps them.
  species.tmHm = {0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xC0}; // TM25, TM26, bits 62-63
  return species;
}

// The test game with its name tables and a free range of 0xFF bytes for repointed learnsets.
class ImportTest : public ::testing::Test {
protected:
  // Builds the ROM in memory, then writes the ini files and the ROM file, and last reads the file
  // back. The image must be complete before writeTo, because the commands read the file and the
  // tests compare it with these bytes.
  void SetUp() override {
    rom.names.freeStart = 0x3C000;
    rom.names.freeEnd = 0x3F000;
    rom.writeNameTables();
    // Names lie in slots of 11 bytes. A name that starts with a minus sign is exported with a
    // leading apostrophe, so the sheets below say '-RAICHU, while JSON and messages use -RAICHU.
    rom.setName(rom.names.speciesNames + 11 * 26, "-RAICHU", 11); // a name export guards
    rom.place(25, pikachu());
    FullSpecies raichu;
    // Two moves only, so a sheet with three for this species makes its list grow, which is the
    // case that needs --repoint.
    raichu.learnset = {1 << 9 | 84, 1 << 9 | 85};
    rom.place(26, raichu);
    for (std::int64_t offset = rom.names.freeStart; offset < rom.names.freeEnd; ++offset)
      rom.image.bytes[static_cast<std::size_t>(offset)] = 0xFF;
    writeCliInis(inis, rom.tables, &rom.names);
    romPath = rom.image.writeTo(folder / "rom.gba");
    // The reference for every "ROM unchanged" check. A test that writes a different image to
    // romPath must read this again if it compares afterwards.
    original = readFileBytes(romPath);
  }
  // Exports the fixture ROM as a folder of CSV files. The result is returned unchecked, so callers
  // assert the status themselves before they read the files.
  CliRun exportCsv() {
    return runCli({"export", romPath.string(), "--format", "csv", "--out", csv.string()}, inis);
  }
  // Puts the command and the fixture ROM in front of the given arguments, so callers pass only
  // input files and options. A test that imports into another ROM has to call runCli itself.
  CliRun import(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"import", romPath.string()});
    return runCli(arguments, inis);
  }
  // Must stay declared before inis and csv: members are initialised in declaration order, and both
  // paths are built from this folder.
  TempFolder folder;
  std::filesystem::path inis = folder / "inis";
  std::filesystem::path csv = folder / "csv";
  std::filesystem::path romPath;
  std::vector<std::uint8_t> original;
  SpeciesRom rom;
};

TEST_F(ImportTest, AnUnchangedExportWritesNothing) {
  ASSERT_EQ(exportCsv().status, 0);
  const CliRun json =
      runCli({"export", romPath.string(), "--out", (folder / "d.json").string()}, inis);
  ASSERT_EQ(json.status, 0) << json.err;
  // The same data is given as a whole folder, as one sheet and as a JSON document, since each
  // takes its own way in and must find nothing to change.
  for (const std::string& input :
       {csv.string(), (csv / "species.csv").string(), (folder / "d.json").string()}) {
    SCOPED_TRACE(input);
    const CliRun inPlace = import({input, "--in-place"});
    EXPECT_EQ(inPlace.status, 0) << inPlace.err;
    EXPECT_NE(inPlace.out.find("0 species changed, 0 bytes; nothing to write"), std::string::npos)
        << inPlace.out;
    EXPECT_EQ(readFileBytes(romPath), original);
    EXPECT_FALSE(std::filesystem::exists(folder / "rom.gba.bak")) << "no backup of nothing";
    // With --out the full ROM is still written when no species changed, so the user gets the file
    // that was asked for. --overwrite is needed because the second and third inputs find new.gba
    // there from the first.
    const CliRun copy = import({input, "--out", (folder / "new.gba").string(), "--overwrite"});
    EXPECT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(readFileBytes(folder / "new.gba"), original);
  }
  // The sum is 411 + 2055 + 5 + 411 = 2882. Species 0 is left out of an export without --all,
  // which is why 411 species are counted although ids run from 0 to 411.
  EXPECT_NE(import({csv.string(), "--in-place"}).out.find("2882 rows"), std::string::npos)
      << "411 species, 411 * 5 evolutions, 5 learnset words, 411 TM/HM rows";
}

// An export imported into another ROM whose species 25 holds other records gives back the
// exported ROM byte for byte: export and import agree on every column, member and coding.
TEST_F(ImportTest, AnExportImportedIntoAnotherRomGivesTheExportedOne) {
  // A copy of the image, so its pointers and tables match the exported ROM and only the records of
  // species 25 set below differ. Equality of the whole file at the end depends on that.
  RomImage other = rom.image;
  std::vector<std::uint8_t> stats(28, 0);
  stats[12] = 0x8B; // item 139, past the test game's item list, passes only as the ROM's own
  other.set(rom.tables.baseStats + 28 * 25, stats);
  other.set(rom.tables.evolutions + 40 * 25, std::vector<std::uint8_t>(40, 0));
  // Bits 62-63 as in the exported ROM: the CSV files do not carry them.
  other.set(rom.tables.tmHm + 8 * 25, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0});
  // Little-endian words: 0x0221 is level 1 move 33, 0x0422 level 2 move 34 and 0x0A23 level 5 move
  // 35. Having three moves, as in the exported list, lets the import rewrite them in place;
  // another length would move the list or leave old bytes behind it and break the byte-for-byte
  // match.
  other.set(rom.learnsetStart(25), {0x21, 0x02, 0x22, 0x04, 0x23, 0x0A}); // three other moves
  const std::filesystem::path otherPath = other.writeTo(folder / "other.gba");
  ASSERT_EQ(exportCsv().status, 0);
  const std::filesystem::path json = folder / "d.json";
  ASSERT_EQ(runCli({"export", romPath.string(), "--out", json.string()}, inis).status, 0);
  // Each input starts again from other.gba and replaces the result of the one before, so a fault
  // in one format is not hidden by the other.
  for (const std::filesystem::path& input : {csv, json}) {
    SCOPED_TRACE(input.string());
    const std::filesystem::path result = folder / "new.gba";
    const CliRun imported = runCli(
        {"import", otherPath.string(), input.string(), "--out", result.string(), "--overwrite"},
        inis);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("1 species changed"), std::string::npos) << imported.out;
    EXPECT_EQ(readFileBytes(result), original);
  }
}

// Export, edit cells, import, export again: the edited cells and nothing else.
TEST_F(ImportTest, EditedCellsComeBackAndNothingElse) {
  // The sheets are edited as text and later compared as text with a new export, so a cell that
  // comes back in another spelling fails as surely as a wrong value.
  ASSERT_EQ(exportCsv().status, 0);
  std::string species = fileText(csv / "species.csv");
  std::string evolutions = fileText(csv / "evolutions.csv");
  std::string tmHm = fileText(csv / "tmhm.csv");
  std::string learnsets = fileText(csv / "learnsets.csv");
  // Speed, a type by name, an EV yield, the flip bit; the first evolution's level by method.
  replaceOnce(species, "25,25,SPECIES25,35,55,30,90,50,40,Electric,Electric,190,82,0,0,0,2",
              "25,25,SPECIES25,35,55,30,110,50,40,Fire,Electric,190,82,0,0,0,3");
  // The two padding values 17 and 34 make this match the row of species 25 alone. Clearing the
  // flip bit turns the byte 0x82 into 0x02 and must leave the colour in its low bits.
  replaceOnce(species, ",Yellow,1,17,34", ",Yellow,0,17,34");
  replaceOnce(evolutions, "25,SPECIES25,2,Level,20,'-RAICHU", "25,SPECIES25,2,Level,36,'-RAICHU");
  replaceOnce(evolutions, "25,SPECIES25,1,Item,ITEM6,'-RAICHU",
              "25,SPECIES25,1,Item,ITEM7,'-RAICHU");
  // Level and move change but the position does not, so the word becomes 9 * 512 + 40 = 4648 in
  // the same place and no --repoint is needed.
  replaceOnce(learnsets, "25,SPECIES25,3,6,MOVE39", "25,SPECIES25,3,9,MOVE40");
  // The first cell after the name is TM01, which is bit 0 of byte 0. The import must change this
  // one bit within the block of eight bytes.
  replaceOnce(tmHm, "25,SPECIES25,0,", "25,SPECIES25,1,");
  writeTextFile(csv / "species.csv", species);
  writeTextFile(csv / "evolutions.csv", evolutions);
  writeTextFile(csv / "tmhm.csv", tmHm);
  writeTextFile(csv / "learnsets.csv", learnsets);

  // A dry run still needs --in-place or --out, yet reports the changes without touching the ROM.
  // It runs first so that the ROM check after it can only be about the dry run.
  const CliRun dry = import({csv.string(), "--in-place", "--dry-run"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("25 SPECIES25: Speed 90 -> 110; Type 1 Electric -> Fire; EV Speed 2 -> "
                         "3; Flip bit 1 -> 0"),
            std::string::npos)
      << dry.out;
  EXPECT_NE(dry.out.find("1 species changed"), std::string::npos) << dry.out;
  EXPECT_EQ(readFileBytes(romPath), original);

  const std::filesystem::path edited = folder / "edited.gba";
  // The result goes to another file, so the source ROM must stay as it was while the edited copy
  // keeps the same size: nothing is appended.
  const CliRun run = import({csv.string(), "--out", edited.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFileBytes(romPath), original);
  EXPECT_EQ(readFileBytes(edited).size(), original.size());
  const std::filesystem::path again = folder / "again";
  ASSERT_EQ(
      runCli({"export", edited.string(), "--format", "csv", "--out", again.string()}, inis).status,
      0);
  // Comparing whole sheets, not single cells, also shows that no neighbouring row or column moved
  // along with an edit.
  EXPECT_EQ(fileText(again / "species.csv"), species);
  EXPECT_EQ(fileText(again / "evolutions.csv"), evolutions);
  EXPECT_EQ(fileText(again / "learnsets.csv"), learnsets);
  EXPECT_EQ(fileText(again / "tmhm.csv"), tmHm);
  // Bits 62-63 of the TM/HM block are not in the sheet and kept.
  EXPECT_EQ(readFileBytes(edited)[static_cast<std::size_t>(rom.tables.tmHm + 8 * 25 + 7)], 0xC0);
}

// Spreadsheets write a byte-order mark and may end lines in LF; columns come in any order,
// some missing; an empty cell keeps its value; coded values by number; TM/HM by prefix.
TEST_F(ImportTest, SpreadsheetVariantsOfTheSameFile) {
  const std::filesystem::path file = folder / "stats.csv";
  // The escape \xBF ends before the S of Speed because S is no hex digit. In the first row only
  // Type 1 differs: Speed is 90 already and the empty Attack cell keeps 55. The second row has a
  // quoted Speed, an empty type and an Attack of 1.
  writeTextFile(file, "\xEF\xBB\xBFSpeed,Name,ID,Type 1,Attack\n90,SPECIES25,25,10,\n"
                      "\"7\",SPECIES24,24,,1\n");
  const CliRun run = import({file.string(), "--out", (folder / "new.gba").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // One byte for species 25 (its type) and two for species 24 (Speed and Attack) make 3. A cell
  // equal to the ROM's value adds nothing to the count.
  EXPECT_NE(run.out.find("2 rows, 2 species changed, 3 bytes"), std::string::npos) << run.out;
  const std::vector<std::uint8_t> bytes = readFileBytes(folder / "new.gba");
  EXPECT_EQ(bytes[static_cast<std::size_t>(rom.tables.baseStats + 28 * 25 + 6)], 10);
  EXPECT_EQ(bytes[static_cast<std::size_t>(rom.tables.baseStats + 28 * 24 + 3)], 7);
  EXPECT_EQ(bytes[static_cast<std::size_t>(rom.tables.baseStats + 28 * 24 + 1)], 1);

  // A machine column is known by the TM or HM number its header starts with, so whatever follows,
  // such as a move name, may differ between games.
  writeTextFile(folder / "machines.csv", "ID,Name,TM01 whatever it is called,HM08\r\n"
                                         "25,SPECIES25,1,1\r\n");
  const CliRun machines =
      import({(folder / "machines.csv").string(), "--out", (folder / "tm.gba").string()});
  ASSERT_EQ(machines.status, 0) << machines.err;
  const std::vector<std::uint8_t> tm = readFileBytes(folder / "tm.gba");
  EXPECT_EQ(tm[static_cast<std::size_t>(rom.tables.tmHm + 8 * 25)], 0x01);
  // HM08 is bit 57, after 50 TMs and seven HMs, thus bit 1 of byte 7. The expected value is 0xC2:
  // the new bit joined to the two top bits that were there before.
  EXPECT_EQ(tm[static_cast<std::size_t>(rom.tables.tmHm + 8 * 25 + 7)], 0xC0 | 0x02);

  // Empty columns after the last one used and rows of empty cells after the last row used.
  writeTextFile(folder / "padded.csv", "ID,Name,HP,,\r\n25,SPECIES25,36,,\r\n,,,,\r\n\r\n");
  const CliRun padded =
      import({(folder / "padded.csv").string(), "--out", (folder / "padded.gba").string()});
  ASSERT_EQ(padded.status, 0) << padded.err;
  // Neither the row of commas nor the blank line is counted. Only cells that are empty may stand
  // past the header: a value there is refused, as the case a_cell_under_no_header shows.
  EXPECT_NE(padded.out.find("1 row, 1 species changed, 1 byte"), std::string::npos) << padded.out;
}

TEST_F(ImportTest, JsonEditsByNumberNameOrCodedObject) {
  const CliRun exported = runCli({"export", romPath.string()}, inis);
  ASSERT_EQ(exported.status, 0);
  Json document = Json::parse(exported.out);
  // The export leaves out species 0, so index 24 is species 25. This is a reference into the
  // document, so the edits below change what is dumped; it stays valid because the species array
  // is not resized afterwards.
  Json& pika = document["species"][24];
  pika["baseStats"]["hp"] = 200;
  // The export writes a type as an object with a name member; here a bare name takes the place of
  // the whole object, and the import must accept both forms.
  pika["baseStats"]["type2"] = "Water";
  // Only the number in the coded object changes and its other members stay as exported, so the
  // import has to go by the value.
  pika["baseStats"]["ability1"]["value"] = 3;
  pika["evolutions"][1]["parameter"]["value"] = 30;
  // Removes the third move, leaving two. A shorter list fits where the old one was, so no
  // --repoint is given.
  pika["learnset"]["moves"].erase(2);
  pika["tmhm"]["HM01"] = true;
  writeTextFile(folder / "d.json", document.dump());
  const CliRun run = import({(folder / "d.json").string(), "--in-place", "--no-backup"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "rom.gba.bak"));
  const Json after = Json::parse(runCli({"export", romPath.string()}, inis).out);
  EXPECT_EQ(after["species"][24]["baseStats"]["hp"], 200);
  EXPECT_EQ(after["species"][24]["baseStats"]["type2"]["name"], "Water");
  EXPECT_EQ(after["species"][24]["baseStats"]["ability1"]["value"], 3);
  EXPECT_EQ(after["species"][24]["evolutions"][1]["parameter"]["value"], 30);
  EXPECT_EQ(after["species"][24]["learnset"]["moves"].size(), 2u);
  EXPECT_EQ(after["species"][24]["tmhm"]["HM01"], true);
  EXPECT_EQ(after["species"][24]["learnset"]["pointer"], pika["learnset"]["pointer"])
      << "a shorter learnset stays where it is";
  // Everything else as it was.
  Json before = Json::parse(exported.out), now = after;
  before["species"].erase(24);
  now["species"].erase(24);
  // The checksum covers the ROM's bytes and so differs after any import. It has to go before the
  // two documents can be compared as a whole.
  before["game"].erase("crc32");
  now["game"].erase("crc32");
  EXPECT_EQ(now, before);
}

// One refused input. The name becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores only.
struct BadInput {
  const char* name;
  const char* file;     // written into the test folder; a name ending in / is a folder
  std::string contents; // CSV or JSON text
  std::string message;  // part of standard error
  std::vector<std::string> extra = {};
};

// Deriving from ImportTest gives each case a new folder and a new ROM, so no case sees files or
// backups left by another.
class ImportRejects : public ImportTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(ImportRejects, WithItsMessageAndTheRomUnchanged) {
  const BadInput& bad = GetParam();
  std::filesystem::path file = folder / bad.file;
  // A path that ends in a slash has an empty file name. For "csv/species.csv/" both folders are
  // created and the input is "csv", whose species.csv is then a folder; for "empty/" the input is
  // that folder itself.
  if (file.filename().empty()) { // a folder; the input is the first folder of its path
    std::filesystem::create_directories(file);
    file = folder / std::filesystem::path(bad.file).begin()->string();
  } else {
    writeTextFile(file, bad.contents);
  }
  std::vector<std::string> arguments = {file.string(), "--in-place"};
  arguments.insert(arguments.end(), bad.extra.begin(), bad.extra.end());
  const CliRun run = import(arguments);
  // Status 2 means the input was refused. The message has to begin with the program's name, and
  // neither the ROM nor a backup may show that an import was tried.
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
  EXPECT_EQ(run.err.rfind("vendrel-cli: ", 0), 0u) << run.err;
  EXPECT_EQ(readFileBytes(romPath), original);
  EXPECT_FALSE(std::filesystem::exists(folder / "rom.gba.bak"));
}

// Rows count from 1 with the header as row 1, and JSON bytes count from 1 too: in
// {"species":[NaN]} the bracket is byte 12 and the N byte 13. The case with a zero byte gives its
// length of 17, since a plain literal would end at the zero after 14 bytes. Limits are tried at
// the first value past them: 256 for a stat, 4 for an EV yield, 20 for an item, 355 for a move,
// 412 for an id.
INSTANTIATE_TEST_SUITE_P(
    BadInputs, ImportRejects,
    ::testing::Values(
        BadInput{"wrong_header", "x.csv", "Foo,Bar\r\n1,2\r\n",
                 "row 1: the header is none of the four CSV files"},
        BadInput{"unknown_column", "species.csv", "ID,Name,Speed,Colour\r\n25,SPECIES25,1,2\r\n",
                 "species.csv: row 1, column \"Colour\": is no column of species.csv"},
        BadInput{"id_past_the_last", "species.csv", "ID,Name,Speed\r\n412,SPECIES25,1\r\n",
                 "species.csv: row 2, column \"ID\": \"412\" is no species id from 0 to 411"},
        BadInput{"a_cell_under_no_header", "species.csv", "ID,Name,Speed,\r\n25,SPECIES25,1,2\r\n",
                 "species.csv: row 2: has 4 cells, the header 3"},
        BadInput{"shifted_name", "species.csv", "ID,Name,Speed\r\n25,SPECIES24,1\r\n",
                 "species.csv: row 2, column \"Name\": the name \"SPECIES24\" is not that of "
                 "species 25 (\"SPECIES25\")"},
        BadInput{"stat_256", "species.csv", "ID,Name,Speed\r\n25,SPECIES25,256\r\n",
                 "row 2, column \"Speed\": \"256\" is not a number from 0 to 255"},
        BadInput{"ev_4", "species.csv", "ID,Name,EV HP\r\n25,SPECIES25,4\r\n",
                 "\"4\" is not a number from 0 to 3"},
        BadInput{"not_whole", "species.csv", "ID,Name,HP\r\n25,SPECIES25,4.5\r\n",
                 "\"4.5\" is not a whole number"},
        BadInput{"unknown_name", "species.csv", "ID,Name,Type 1\r\n25,SPECIES25,Plasma\r\n",
                 "\"Plasma\" is no type name"},
        BadInput{"item_past_count", "species.csv", "ID,Name,Item 2\r\n25,SPECIES25,20\r\n",
                 "\"20\" is not an item from 0 to 19"},
        BadInput{"level_101", "evolutions.csv",
                 "ID,Name,Slot,Method,Parameter,Target\r\n25,SPECIES25,2,Level,101,26\r\n",
                 "row 2, column \"Parameter\": \"101\" is not a level from 1 to 100"},
        BadInput{"learnset_level_128", "learnsets.csv",
                 "ID,Name,Position,Level,Move\r\n25,SPECIES25,1,128,1\r\n",
                 "\"128\" is not a level from 0 to 127"},
        BadInput{"new_position_at_the_largest_number", "learnsets.csv",
                 "ID,Name,Position,Level,Move\r\n25,SPECIES25,1,1,84\r\n25,SPECIES25,2,1,45\r\n"
                 "25,SPECIES25,3,6,39\r\n25,SPECIES25,4,4294967295,1\r\n",
                 "\"4294967295\" is not a level from 0 to 127"},
        BadInput{"move_past_list", "learnsets.csv",
                 "ID,Name,Position,Level,Move\r\n25,SPECIES25,1,5,355\r\n",
                 "column \"Move\": \"355\" is not a move from 0 to 354"},
        BadInput{"quote_left_open", "species.csv", "ID,Name,HP\r\n25,\"SPECIES25,1\r\n",
                 "species.csv: row 2: is no CSV (a double quote is left open"},
        BadInput{"a_file_that_is_a_folder", "csv/species.csv/", "",
                 "csv/species.csv: is not a regular file"},
        BadInput{"an_empty_folder", "empty/", "", "is a folder without species.csv"},
        BadInput{"an_empty_file", "species.csv", "", "is empty, without even a header row"},
        BadInput{"another_games_names", "species.csv", "ID,Name,HP\r\n1,BULBASAUR,45\r\n",
                 "the name \"BULBASAUR\" is not that of species 1 (\"SPECIES1\")"},
        BadInput{"json_pointer", "d.json",
                 R"({"species":[{"id":25,"name":"SPECIES25","baseStats":{"speed":300}}]})",
                 "d.json: /species/0/baseStats/speed: \"300\" is not a number from 0 to 255"},
        BadInput{"json_unknown_member", "d.json",
                 R"({"species":[{"id":25,"name":"SPECIES25","colour":1}]})",
                 "d.json: /species/0/colour: is no member of a species"},
        BadInput{"json_broken", "d.json", R"({"species":[)", "d.json: is no JSON document"},
        // Only strict JSON is read: each of these is refused with the byte where it fails.
        BadInput{"json_trailing_comma", "d.json", R"({"species":[],})",
                 "d.json: is no JSON document (at byte 15)"},
        BadInput{"json_comment", "d.json", "{\"species\":[] // none\n}",
                 "d.json: is no JSON document (at byte 15)"},
        BadInput{"json_nan", "d.json", R"({"species":[NaN]})",
                 "d.json: is no JSON document (at byte 13)"},
        BadInput{"json_not_utf8", "d.json", "{\"species\":[\"\xFF\"]}",
                 "d.json: is no JSON document (at byte 14)"},
        // A string that is no UTF-8 is placed at its first wrong byte, whatever follows it.
        BadInput{"json_not_utf8_left_open", "d.json", "{\"species\":[\"ab\xFF",
                 "d.json: is no JSON document (at byte 16)"},
        BadInput{"json_not_utf8_after_an_escape", "d.json", "{\"species\":[\"\\n\xFF\"]}",
                 "d.json: is no JSON document (at byte 16)"},
        BadInput{"json_overlong_utf8", "d.json", "{\"species\":[\"\xC0\xAF\"]}",
                 "d.json: is no JSON document (at byte 14)"},
        BadInput{"json_key_not_utf8", "d.json", "{\"a\":1,\"a\xFF\":2}",
                 "d.json: is no JSON document (at byte 10)"},
        BadInput{"json_repeated_key_before_no_utf8", "d.json", "{\"a\":1,\"a\":2,\"\xFF\":3}",
                 "d.json: : the key \"a\" is there twice in one object (members 1 and 2)"},
        BadInput{"json_lone_low_surrogate", "d.json", R"({"species":["\uDC00"]})",
                 "d.json: is no JSON document (at byte 21)"},
        BadInput{"json_lone_low_surrogate_key", "d.json", R"({"species":[{"\uDC00":1}]})",
                 "d.json: is no JSON document (at byte 22)"},
        BadInput{"json_after_a_zero_byte", "d.json", std::string("{\"species\":[]}\0{}", 17),
                 "d.json: is no JSON document (at byte 15)"},
        // A character cut short by the end of the text: no read past the text's end.
        BadInput{"json_cut_character_at_end", "d.json", "{\"species\":[\"\xF0",
                 "d.json: is no JSON document"},
        BadInput{"longer_learnset", "learnsets.csv",
                 "ID,Name,Position,Level,Move\r\n26,'-RAICHU,1,1,1\r\n26,'-RAICHU,2,1,2\r\n"
                 "26,'-RAICHU,3,1,3\r\n",
                 "the learnset of species 26 -RAICHU grows from 2 to 3 moves; --repoint"},
        BadInput{"shared_learnset", "learnsets.csv",
                 "ID,Name,Position,Level,Move\r\n30,SPECIES30,1,1,1\r\n",
                 "the learnset of species 30 SPECIES30 at 0x30000 is shared with species 0 NONE"},
        BadInput{"gap_in_positions", "learnsets.csv",
                 "ID,Name,Position,Level,Move\r\n25,SPECIES25,1,1,1\r\n25,SPECIES25,3,1,1\r\n",
                 "position 2 is missing"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST_F(ImportTest, ManyProblemsListedUpToFifty) {
  // Each row gives exactly one problem. For most it is HP 999, past 255; row 26 also has the wrong
  // name, since species 26 is called -RAICHU here, and still counts once.
  std::string text = "ID,Name,HP\r\n";
  for (int id = 1; id <= 60; ++id)
    text += std::to_string(id) + ",SPECIES" + std::to_string(id) + ",999\r\n";
  writeTextFile(folder / "species.csv", text);
  const CliRun run = import({(folder / "species.csv").string(), "--in-place"});
  EXPECT_EQ(run.status, 2);
  // 50 problems, the rest counted, the summary, and the warning of a file without game.csv.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 53) << run.err;
  EXPECT_NE(run.err.find("... and 10 more problems"), std::string::npos);
  EXPECT_NE(run.err.find("nothing written, 60 problems"), std::string::npos);
  EXPECT_EQ(readFileBytes(romPath), original);
}

TEST_F(ImportTest, ExactlyOneOfOutAndInPlace) {
  writeTextFile(folder / "species.csv", "ID,Name,HP\r\n25,SPECIES25,36\r\n");
  const std::string file = (folder / "species.csv").string();
  // Three refusals: no target at all, both targets at once, and an --out that is the source ROM
  // itself, which would be an in-place write without the option that asks for it.
  EXPECT_EQ(import({file}).status, 2);
  EXPECT_EQ(import({file, "--in-place", "--out", (folder / "n.gba").string()}).status, 2);
  EXPECT_EQ(import({file, "--out", romPath.string()}).status, 2);
  EXPECT_EQ(readFileBytes(romPath), original);
}

// --out replaces a file that is there only with --overwrite, and then neither a pipe nor a
// folder, and leaves no temporary file when it refuses.
TEST_F(ImportTest, OutReplacesAFileButNothingElse) {
  writeTextFile(folder / "species.csv", "ID,Name,HP\r\n25,SPECIES25,36\r\n");
  const std::string file = (folder / "species.csv").string();
  const std::filesystem::path pipe = folder / "pipe", dir = folder / "dir";
  // Opening a pipe to write blocks until something reads from it, so the import has to look at the
  // kind of file before it opens it. If that check were lost, this test would hang rather than
  // fail.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_directory(dir);
  struct Row {
    const char* name;
    std::filesystem::path out;
    std::string err;
  };
  for (const Row& row :
       {Row{"a pipe", pipe, "it is a device or a pipe"}, Row{"a folder", dir, "it is a folder"}}) {
    SCOPED_TRACE(row.name);
    // Runs without --overwrite, and the refusal still names the kind of target instead of pointing
    // to an option that would not help.
    const CliRun run = import({file, "--out", row.out.string()});
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.err.find(row.out.string() + ": cannot replace the file: " + row.err),
              std::string::npos)
        << run.err;
  }
  // The pipe must still be a pipe and the folder still empty: neither was replaced, and nothing
  // was put inside the folder.
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  // Temporary files get a name with a leading dot beside the target, so a dot at the front of any
  // entry here means one was left behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  writeTextFile(folder / "old.gba", "old");
  const CliRun refused = import({file, "--out", (folder / "old.gba").string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find((folder / "old.gba").string() +
                             ": is there already; --overwrite replaces it"),
            std::string::npos)
      << refused.err;
  // The refusal must come before the old file is opened for writing, or its three bytes would be
  // lost.
  EXPECT_EQ(fileText(folder / "old.gba"), "old");
  EXPECT_EQ(import({file, "--out", (folder / "old.gba").string(), "--overwrite"}).status, 0);
  EXPECT_EQ(readFileBytes(folder / "old.gba").size(), original.size());
}

// A learnset that grows goes into free space with --repoint; two never overlap; a shared one
// gets its own copy and the species sharing it keeps the old list.
TEST_F(ImportTest, RepointedLearnsetsGoIntoFreeSpace) {
  // Raichu's list grows from two moves to six, and species 30 gives up the empty list it shares
  // for one of a single move. Both need free space in the same import.
  std::string text = "ID,Name,Position,Level,Move\r\n";
  for (int position = 1; position <= 6; ++position)
    text += "26,'-RAICHU," + std::to_string(position) + ",5," + std::to_string(position) + "\r\n";
  text += "30,SPECIES30,1,7,7\r\n";
  writeTextFile(folder / "learnsets.csv", text);
  const CliRun run = import({(folder / "learnsets.csv").string(), "--in-place", "--repoint"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("learnset of 26 -RAICHU (6 moves) repointed to 0x3C000"),
            std::string::npos)
      << run.out;
  // The first list takes 6 * 2 bytes and a 2-byte end marker, 14 in all, so it ends at 0x3C00E.
  // The next one starts at the following multiple of four, 0x3C010.
  EXPECT_NE(run.out.find("learnset of 30 SPECIES30 (1 move) repointed to 0x3C010"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(readFileBytes(folder / "rom.gba.bak"), original);
  // With --all the export includes species 0, so an index here equals the species id, unlike in
  // the exports without it.
  const Json after = Json::parse(runCli({"export", romPath.string(), "--all"}, inis).out);
  // Pointers hold the address at which the console maps the cartridge, 0x08000000 plus the offset
  // in the file.
  EXPECT_EQ(after["species"][26]["learnset"]["pointer"], 0x0803C000);
  EXPECT_EQ(after["species"][26]["learnset"]["moves"].size(), 6u);
  EXPECT_EQ(after["species"][30]["learnset"]["pointer"], 0x0803C010);
  EXPECT_EQ(after["species"][31]["learnset"]["pointer"], 0x08030000) << "the sharer keeps it";
  EXPECT_EQ(after["species"][31]["learnset"]["moves"].size(), 0u);
  // Only the lists, the two pointers and nothing else changed.
  const std::vector<std::uint8_t> now = readFileBytes(romPath);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < now.size(); ++i)
    if (now[i] != original[i]) {
      ++changed;
      // The second list has one move and its end marker, 4 bytes from 0x3C010, so the last byte
      // written is 0x3C013. Pointers take 4 bytes each, and 4 * 31 is the first byte after that of
      // species 30.
      EXPECT_TRUE((i >= 0x3C000 && i < 0x3C014) ||
                  (i >= std::size_t(rom.tables.learnsetPointers) + 4 * 26 &&
                   i < std::size_t(rom.tables.learnsetPointers) + 4 * 31))
          << std::hex << i;
    }
  EXPECT_GT(changed, 0u);

  // A second import finds the free space after the first one's lists, and a backup .bak.1.
  writeTextFile(folder / "more.csv",
                "ID,Name,Position,Level,Move\r\n40,SPECIES40,1,1,1\r\n40,SPECIES40,2,1,1\r\n");
  const CliRun second = import({(folder / "more.csv").string(), "--in-place", "--repoint"});
  ASSERT_EQ(second.status, 0) << second.err;
  // Carries on right after the earlier list, which ended at 0x3C014. The first backup is kept as
  // it is, so the original ROM survives a second import.
  EXPECT_NE(second.out.find("repointed to 0x3C014"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("backup " + (folder / "rom.gba.bak.1").string()), std::string::npos);
}

// A learnset sheet's rows may come in any order, species mixed and positions backwards: each
// order gives the same ROM.
TEST_F(ImportTest, LearnsetRowsInAnyOrderGiveTheSameRom) {
  // Pikachu's list grows by a move into free space; Raichu's second move changes in place.
  const std::vector<std::string> rows = {"25,SPECIES25,1,1,84", "25,SPECIES25,2,1,45",
                                         "25,SPECIES25,3,6,39", "25,SPECIES25,4,9,40",
                                         "26,'-RAICHU,1,1,84",  "26,'-RAICHU,2,3,86"};
  const std::vector<std::vector<std::size_t>> orders = {
      {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {0, 4, 1, 5, 2, 3}, {4, 3, 5, 0, 2, 1}};
  const std::filesystem::path out = folder / "out.gba";
  std::vector<std::uint8_t> inOrder;
  for (const std::vector<std::size_t>& order : orders) {
    std::string text = "ID,Name,Position,Level,Move\r\n";
    for (const std::size_t row : order)
      text += rows[row] + "\r\n";
    writeTextFile(folder / "learnsets.csv", text);
    const CliRun run = import(
        {(folder / "learnsets.csv").string(), "--out", out.string(), "--overwrite", "--repoint"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("6 rows, 2 species changed"), std::string::npos) << run.out;
    // The first order, which is the sorted one, becomes the reference and the others are compared
    // with it. The file is overwritten in each round, so its bytes are kept here.
    if (inOrder.empty())
      inOrder = readFileBytes(out);
    else
      EXPECT_EQ(readFileBytes(out), inOrder) << text;
  }
  const Json after = Json::parse(runCli({"export", out.string(), "--all"}, inis).out);
  EXPECT_EQ(after["species"][25]["learnset"]["moves"].size(), 4u);
  EXPECT_EQ(after["species"][26]["learnset"]["moves"].size(), 2u);
}

// A second import keeps clear of the lists the first one put into free space, also of the end
// marker of one that ends 4-aligned, where the 0xFF bytes after it begin.
TEST_F(ImportTest, RepointKeepsClearOfTheListsOfAnEarlierImport) {
  // Two moves fill 0x3C000 to 0x3C003 and the end marker lies at 0x3C004. The marker consists of
  // 0xFF bytes, so by its content alone that place looks like the start of free space.
  writeTextFile(folder / "first.csv",
                "ID,Name,Position,Level,Move\r\n30,SPECIES30,1,1,1\r\n30,SPECIES30,2,2,2\r\n");
  const CliRun first =
      import({(folder / "first.csv").string(), "--in-place", "--no-backup", "--repoint"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("repointed to 0x3C000"), std::string::npos) << first.out;
  writeTextFile(folder / "second.csv", "ID,Name,Position,Level,Move\r\n40,SPECIES40,1,4,4\r\n");
  const CliRun second =
      import({(folder / "second.csv").string(), "--in-place", "--no-backup", "--repoint"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("repointed to 0x3C008"), std::string::npos)
      << "past 0x3C004, the end marker of species 30's list: " << second.out;
  const Json after = Json::parse(runCli({"export", romPath.string(), "--all"}, inis).out);
  // If the second list had been put over the marker, species 30's list would run on into it and
  // show more than its two moves.
  EXPECT_EQ(after["species"][30]["learnset"]["moves"].size(), 2u);
  EXPECT_EQ(after["species"][30]["learnset"]["moves"][1]["level"], 2);
  EXPECT_EQ(after["species"][40]["learnset"]["moves"].size(), 1u);
  EXPECT_EQ(after["species"][40]["learnset"]["moves"][0]["level"], 4);
}

// --repoint needs a run of 256 0xFF bytes or more from a 4-aligned start; the free range may
// end past the end of the file, which ends the search there.
TEST_F(ImportTest, FreeRunsOfAtLeast256AlignedBytes) {
  // The run is what holds 0xFF in the file, the range is what the ini file allows. Keeping them
  // apart lets a row place either one past the other or past the end of the file.
  struct Row {
    const char* name;
    std::int64_t runStart, runSize, freeStart, freeEnd;
    std::string out; // empty: refused for want of free space
  };
  // The length counts from the aligned start. From 0x3D002, 256 bytes leave only 254 after 0x3D004
  // and are refused, while 258 leave exactly 256. The run at 0x3FF01 reaches the end of the file
  // but is 255 bytes long.
  for (const Row& row : {
           Row{"exactly 256", 0x3D000, 256, 0x3C000, 0x3F000, "repointed to 0x3D000"},
           Row{"255", 0x3D000, 255, 0x3C000, 0x3F000, ""},
           Row{"256 from an unaligned start", 0x3D002, 256, 0x3C000, 0x3F000, ""},
           Row{"258 from an unaligned start", 0x3D002, 258, 0x3C000, 0x3F000,
               "repointed to 0x3D004"},
           Row{"a range past the end of the file", 0x3FE00, 0x200, 0x3FE00, 0x80000,
               "repointed to 0x3FE00"},
           Row{"a run of 255 up to the end of the file", 0x3FF01, 0xFF, 0x3FE00, 0x80000, ""},
           Row{"a range after the end of the file", 0x3FE00, 0x200, 0x50000, 0x60000, ""},
       }) {
    SCOPED_TRACE(row.name);
    // Clears everything from 0x3C000 on before the row's run is filled in, so the run of the row
    // before cannot serve as free space for this one.
    std::fill(rom.image.bytes.begin() + 0x3C000, rom.image.bytes.end(), 0);
    std::fill_n(rom.image.bytes.begin() + row.runStart, row.runSize, 0xFF);
    rom.image.writeTo(romPath);
    rom.names.freeStart = row.freeStart;
    rom.names.freeEnd = row.freeEnd;
    // The free range is read from the ini files, so they have to be written again for each row, as
    // does the ROM file above.
    writeCliInis(inis, rom.tables, &rom.names);
    writeTextFile(folder / "learnsets.csv",
                  "ID,Name,Position,Level,Move\r\n30,SPECIES30,1,1,1\r\n");
    // --overwrite because an earlier row may have left new.gba there. For a refused row that old
    // file says nothing, so only the status and the message are checked.
    const CliRun run = import({(folder / "learnsets.csv").string(), "--out",
                               (folder / "new.gba").string(), "--overwrite", "--repoint"});
    if (row.out.empty()) {
      EXPECT_EQ(run.status, 2) << run.out;
      EXPECT_NE(run.err.find("no free space is left for the learnset of species 30"),
                std::string::npos)
          << run.err;
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(run.out.find(row.out), std::string::npos) << run.out;
      EXPECT_EQ(readFileBytes(folder / "new.gba").size(), rom.image.bytes.size());
    }
  }
}

// A list moved to free space with the same moves still differs: diff names both places and
// counts the list bytes that differ; the dry run of an import says what diff then shows.
TEST_F(ImportTest, DiffAndTheDryRunShowAMovedLearnset) {
  RomImage moved = rom.image;
  // Species 25's list is 8 bytes long with its marker. The old copy stays in place and only the
  // pointer changes, so the moves read the same from both ROMs.
  const std::int64_t from = rom.learnsetStart(25);
  for (std::int64_t i = 0; i < 8; ++i)
    moved.bytes[static_cast<std::size_t>(0x3C000 + i)] =
        rom.image.at(from + i); // three moves and the end marker
  moved.setPointer(rom.tables.learnsetPointers + 4 * 25, 0x3C000);
  const std::filesystem::path movedPath = moved.writeTo(folder / "moved.gba");
  const CliRun text = runCli({"diff", romPath.string(), movedPath.string()}, inis);
  EXPECT_EQ(text.status, 1) << "never \"no difference\"";
  // Of the 8 bytes copied, the two of the end marker fall on bytes that were 0xFF already, so 6
  // differ. They belong to a list and so are not counted among the other bytes.
  EXPECT_EQ(text.out, "25 SPECIES25: learnset pointer " + hexText(from) +
                          " -> 0x3C000, 6 list bytes differ\n"
                          "0 other bytes differ outside the species tables, in 0 runs\n");
  const CliRun json =
      runCli({"diff", romPath.string(), movedPath.string(), "--format", "json"}, inis);
  EXPECT_EQ(json.status, 1);
  // The document lists only species that differ, so species 25 is the first entry. It gives each
  // place twice, as the pointer's value and as the offset in the file.
  EXPECT_EQ(Json::parse(json.out)["species"][0]["learnset"]["pointer"],
            (Json{{"from", 0x08000000 + from},
                  {"to", 0x0803C000},
                  {"fromOffset", from},
                  {"toOffset", 0x3C000},
                  {"differingListBytes", 6}}));

  std::string learnsets = "ID,Name,Position,Level,Move\r\n";
  // Three moves for a species that had two, so the list must move. The second sheet changes a stat
  // of the same species, and both changes have to come out on one line.
  for (int position = 1; position <= 3; ++position)
    learnsets += "26,'-RAICHU," + std::to_string(position) + ",5,7\r\n";
  writeTextFile(folder / "learnsets.csv", learnsets);
  writeTextFile(folder / "species.csv", "ID,Name,Speed\r\n26,'-RAICHU,99\r\n");
  const std::vector<std::string> files = {(folder / "learnsets.csv").string(),
                                          (folder / "species.csv").string(), "--repoint", "--out",
                                          (folder / "new.gba").string()};
  std::vector<std::string> dryRun = files;
  dryRun.push_back("--dry-run");
  const CliRun dry = import(dryRun);
  ASSERT_EQ(dry.status, 0) << dry.err;
  // Without --overwrite this works only if new.gba is not there, so it also shows that the dry run
  // before it created no file.
  const CliRun written = import(files);
  ASSERT_EQ(written.status, 0) << written.err;
  const CliRun diff = runCli({"diff", romPath.string(), (folder / "new.gba").string()}, inis);
  const std::string line = diff.out.substr(0, diff.out.find('\n') + 1);
  // The moves are compared as a list, old ones with a minus and new ones with a plus, before the
  // pointer. Three words of two bytes land in free space, hence 6 again; the marker adds none.
  EXPECT_EQ(line, "26 -RAICHU: Speed 0 -> 99; learnset -Lv 1 MOVE84 -Lv 1 MOVE85 +Lv 5 MOVE7 +Lv "
                  "5 MOVE7 +Lv 5 MOVE7; learnset pointer " +
                      hexText(rom.learnsetStart(26)) + " -> 0x3C000, 6 list bytes differ\n");
  EXPECT_EQ(dry.out.substr(0, line.size()), line);
}

TEST_F(ImportTest, NoFreeSpaceForARepoint) {
  // Zeros up to 0x3EF04 leave 0xFC bytes before the range ends at 0x3F000. The list needs just 4
  // bytes, but a run under 256 is not taken as free space.
  std::fill(rom.image.bytes.begin() + rom.names.freeStart,
            rom.image.bytes.begin() + rom.names.freeStart + 0x2F04, 0); // 252 bytes are left
  rom.image.writeTo(romPath);
  // The ROM on disk was just replaced, so the bytes from SetUp no longer match it.
  original = readFileBytes(romPath);
  writeTextFile(folder / "learnsets.csv", "ID,Name,Position,Level,Move\r\n30,SPECIES30,1,1,1\r\n");
  const CliRun run = import({(folder / "learnsets.csv").string(), "--in-place", "--repoint"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("no free space is left for the learnset of species 30 SPECIES30"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(readFileBytes(romPath), original);
}

// A write that fails part-way puts back what it wrote; --out leaves no file and no temporary.
TEST_F(ImportTest, AFailedWriteLeavesTheRomAsItWas) {
  // HP is byte 0 of the record and Speed byte 3, with unchanged bytes between them, so the edit is
  // not a single run.
  writeTextFile(folder / "species.csv", "ID,Name,HP,Speed\r\n25,SPECIES25,36,91\r\n");
  // Calls the import directly, since the file access that fails on purpose has to be passed in.
  // Problems arrive as exceptions here, not as an exit status.
  cli::ImportOptions options;
  options.rom = romPath;
  options.files = {folder / "species.csv"};
  options.inPlace = true;
  options.noBackup = true;
  FaultyFiles files;
  // Counted from 1, so the first write goes through and the second fails, which leaves something
  // to undo. With no backup asked for, the import's own undo is what restores the ROM.
  files.faults.failingWrite = 2;
  std::ostringstream out, err;
  try {
    cli::runImport(options, inis, out, err, files);
    ADD_FAILURE() << "the import succeeded";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("were put back"), std::string::npos) << error.what();
  }
  EXPECT_EQ(readFileBytes(romPath), original);

  // The same options now name a new file instead of the ROM. The first half left the ROM as it
  // was, so the edit is still a real change.
  options.inPlace = false;
  options.noBackup = false;
  options.out = folder / "new.gba";
  // A second object so that its counting starts afresh. A failing sync comes after the data was
  // handed over, when a temporary file is already there to be removed.
  FaultyFiles failingSync;
  failingSync.faults.failingSync = 1;
  EXPECT_THROW(cli::runImport(options, inis, out, err, failingSync), std::exception);
  std::size_t entries = 0;
  // Counts the target and whatever starts with .new.gba, the form of its temporary name.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    entries += entry.path().filename().string().rfind(".new.gba", 0) == 0 ||
               entry.path().filename() == "new.gba";
  EXPECT_EQ(entries, 0u) << "neither new.gba nor its temporary file";
}

// An in-place import the ROM refuses (read-only, here its open fails) changes nothing, and
// leaves no backup of the unchanged ROM behind.
TEST_F(ImportTest, ARefusedInPlaceImportLeavesNoBackup) {
  writeTextFile(folder / "species.csv", "ID,Name,HP\r\n25,SPECIES25,36\r\n");
  cli::ImportOptions options;
  options.rom = romPath;
  options.files = {folder / "species.csv"};
  options.inPlace = true;
  FaultyFiles files;
  files.faults.openError = EACCES;
  files.faults.failingOpen = 1; // the ROM's: the backup is copied only under its lock
  std::ostringstream out, err;
  try {
    cli::runImport(options, inis, out, err, files);
    ADD_FAILURE() << "the import succeeded";
  } catch (const std::exception& error) {
    // The wording differs from that of the undone write: here nothing had been written, so nothing
    // had to be put back.
    EXPECT_NE(std::string(error.what()).find("was not changed"), std::string::npos) << error.what();
  }
  // One open means that the import gave up at the ROM itself and did not go on to open a backup
  // file.
  EXPECT_EQ(files.opens, 1);
  EXPECT_EQ(readFileBytes(romPath), original);
  // The dot at the end keeps rom.gba itself from matching, while rom.gba.bak and numbered backups
  // such as rom.gba.bak.1 do match.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().filename().string().find("rom.gba."), std::string::npos) << entry.path();
}

} // namespace
} // namespace vendrel
