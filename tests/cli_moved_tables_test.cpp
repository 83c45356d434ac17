// vendrel-cli over FireRed images whose tables a hack moved: every command reads each table
// where the game reads it, writes go there and leave the stale copy alone, a table the game's
// words name at two starts is read with a warning and never written, and --repoint asks for
// the free space of a moved image.

#include "gamedata/HexText.h"
#include "gamedata/SpeciesTables.h"
#include "tests/fixture/CliRun.h"
#include "tests/fixture/RowName.h"
#include "tests/fixture/SpeciesRomTables.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace vendrel {
namespace {

using namespace vendrel::testing;
using Json = nlohmann::json;

constexpr std::int64_t moved = movedTableStart;

struct MovedRow {
  const char* what;
  TablesImage image;
  TableKey key;         // the table the image changes
  std::int64_t readAt;  // where the commands read and write it
  std::int64_t staleAt; // the other copy of it (-1: none)
  bool refused;         // the game's words name two starts: nothing is written
  const char* warning;  // a part of the warning line on standard error ("" for none)
  int hp;               // Pikachu's HP as the commands read it
  const char* name;     // Pikachu's name as the commands read it
};

const MovedRow movedRows[] = {
    {"clean, with code words", TablesImage::CleanWithCodeWords, TableKey::BaseStats, 0x10000, -1,
     false, "", 35, "SPECIES25"},
    {"clean, header words only", TablesImage::CleanHeaderWordsOnly, TableKey::BaseStats, 0x10000,
     -1, false, "", 35, "SPECIES25"},
    {"base stats moved", TablesImage::BaseStatsMoved, TableKey::BaseStats, moved, 0x10000, false,
     "the base stats table moved: the game's words name 0x60000, not the data folder's 0x10000", 90,
     "SPECIES25"},
    {"evolutions moved", TablesImage::EvolutionsMoved, TableKey::Evolutions, moved, 0x18000, false,
     "the evolutions table moved", 35, "SPECIES25"},
    {"learnset pointers moved", TablesImage::LearnsetPointersMoved, TableKey::LearnsetPointers,
     moved, 0x20000, false, "the learnset pointers table moved", 35, "SPECIES25"},
    {"TM/HM moved", TablesImage::TmHmMoved, TableKey::TmHm, moved, 0x21000, false,
     "the TM/HM table moved", 35, "SPECIES25"},
    {"only the header word moved", TablesImage::HeaderWordOnlyMoved, TableKey::BaseStats, 0x10000,
     moved, true, "the game's words name more than one start of the base stats table", 35,
     "SPECIES25"},
    {"species names moved", TablesImage::SpeciesNamesMoved, TableKey::SpeciesNames, moved, 0x34000,
     false, "the species names table moved", 35, "PIKACHU"},
    {"a header word past the end", TablesImage::HeaderWordPastTheEnd, TableKey::BaseStats, 0x10000,
     -1, false, "", 35, "SPECIES25"},
    {"a code word naming no table", TablesImage::CodeWordNamesNoTable, TableKey::Evolutions,
     0x18000, -1, false, "", 35, "SPECIES25"},
    {"a user offsets file naming the moved table", TablesImage::UserOffsetsNameMoved,
     TableKey::BaseStats, moved, 0x10000, false, "", 90, "SPECIES25"},
};

void PrintTo(const MovedRow& row, std::ostream* out) {
  *out << row.what;
}

// The data folder's starts with one table put where the row reads it: an export through it
// reads exactly what the game reads, with no finder's choice in between.
void putTable(TestTables& tables, NameTables& names, TableKey key, std::int64_t start) {
  switch (key) {
  case TableKey::BaseStats:
    tables.baseStats = start;
    break;
  case TableKey::Evolutions:
    tables.evolutions = start;
    break;
  case TableKey::LearnsetPointers:
    tables.learnsetPointers = start;
    break;
  case TableKey::TmHm:
    tables.tmHm = start;
    break;
  case TableKey::SpeciesNames:
    names.speciesNames = start;
    break;
  default:
    break;
  }
}

class MovedTables : public ::testing::TestWithParam<MovedRow> {
protected:
  void SetUp() override {
    writeCliInis(inis, made.offsetsFile, &made.rom.names, "BPRE");
    rom = made.rom.image.writeTo(folder / "hack.gba").string();
  }

  CliRun cli(std::vector<std::string> arguments) { return runCli(arguments, inis); }

  Json exportJson(const std::string& file, const DataFolders& from) {
    const CliRun run = runCli({"export", file}, from);
    EXPECT_EQ(run.status, 0) << run.err;
    return Json::parse(run.out);
  }

  // The bytes of the row's table at start in the file.
  std::vector<std::uint8_t> tableBytes(const std::vector<std::uint8_t>& file, std::int64_t start) {
    const std::int64_t size = speciesTable(GetParam().key).extent();
    return {file.begin() + start, file.begin() + start + size};
  }

  // Offsets that may change by an import that edits the row's table at readAt, and the other
  // tables of Pikachu where the data folder puts them.
  bool insideRead(std::int64_t offset) const {
    const MovedRow& row = GetParam();
    const std::int64_t size = speciesTable(row.key).extent();
    return offset >= row.readAt && offset < row.readAt + size;
  }

  TempFolder folder;
  std::filesystem::path inis = folder / "inis";
  const TablesCase made = tablesImage(GetParam().image);
  std::string rom;
};

TEST_P(MovedTables, InfoExportAndDiffReadWhereTheGameReads) {
  const MovedRow& row = GetParam();
  const CliRun info = cli({"info", rom});
  ASSERT_EQ(info.status, 0) << info.err;
  std::string label(speciesTable(row.key).name);
  label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  const std::size_t line = info.out.find("\n" + label + ":");
  ASSERT_NE(line, std::string::npos) << info.out;
  EXPECT_EQ(info.out.substr(line + label.size() + 2).find_first_not_of(' '),
            info.out.substr(line + label.size() + 2).find(hexText(row.readAt)))
      << "the start read comes first\n"
      << info.out;

  const CliRun exported = cli({"export", rom});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err.find(row.warning) != std::string::npos, true) << exported.err;
  if (*row.warning == '\0') {
    EXPECT_EQ(exported.err, "");
  } else {
    EXPECT_EQ(exported.err.rfind("vendrel-cli: warning: " + rom + ": ", 0), 0u) << exported.err;
  }
  const Json document = Json::parse(exported.out);
  EXPECT_EQ(document["species"][24]["baseStats"]["hp"], row.hp);
  EXPECT_EQ(document["species"][24]["name"], row.name);

  // Every field as an export through a data folder that names the start read.
  TestTables tables = made.offsetsFile;
  NameTables names = made.rom.names;
  putTable(tables, names, row.key, row.readAt);
  const std::filesystem::path oracleInis = folder / "oracle";
  writeCliInis(oracleInis, tables, &names, "BPRE");
  const Json oracle = exportJson(rom, oracleInis);
  EXPECT_EQ(document["species"], oracle["species"]);

  const CliRun same = cli({"diff", rom, rom});
  EXPECT_EQ(same.status, 0) << same.out << same.err;
  EXPECT_NE(same.out.find("0 other bytes differ"), std::string::npos) << same.out;
}

TEST_P(MovedTables, AnImportWritesWhereTheGameReadsAndLeavesTheStaleCopy) {
  const MovedRow& row = GetParam();
  const std::vector<std::uint8_t> before = made.rom.image.bytes;
  const CliRun exported = cli({"export", rom, "--out", (folder / "all.json").string()});
  ASSERT_EQ(exported.status, 0) << exported.err;

  // The export imported unchanged gives the same bytes.
  const std::string same = (folder / "same.gba").string();
  const CliRun roundTrip = cli({"import", rom, (folder / "all.json").string(), "--out", same});
  if (row.refused) {
    EXPECT_EQ(roundTrip.status, 2);
    EXPECT_NE(roundTrip.err.find("0x10000 (1 word) and 0x60000 (1 word): no edit is written"),
              std::string::npos)
        << roundTrip.err;
    EXPECT_FALSE(std::filesystem::exists(same));
  } else {
    ASSERT_EQ(roundTrip.status, 0) << roundTrip.err;
    EXPECT_EQ(readFileBytes(same), before);
  }

  // An edit of each of Pikachu's tables.
  Json document = Json::parse(fileText(folder / "all.json"));
  Json& pikachu = document["species"][24];
  pikachu["baseStats"]["hp"] = 77;
  pikachu["tmhm"]["TM01"] = true;
  pikachu["evolutions"][0]["method"] = Json{{"value", 4}};
  pikachu["evolutions"][0]["parameter"] = Json{{"value", 30}};
  pikachu["evolutions"][0]["target"] = Json{{"value", 26}};
  writeTextFile(folder / "edit.json", document.dump());
  const std::string edited = (folder / "edited.gba").string();
  const CliRun run = cli({"import", rom, (folder / "edit.json").string(), "--out", edited});
  if (row.refused) {
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(edited));
    const CliRun inPlace =
        cli({"import", rom, (folder / "edit.json").string(), "--in-place", "--no-backup"});
    EXPECT_EQ(inPlace.status, 2);
    EXPECT_EQ(readFileBytes(rom), before) << "the ROM is byte-identical";
    return;
  }
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::uint8_t> after = readFileBytes(edited);
  ASSERT_EQ(after.size(), before.size());
  if (row.staleAt >= 0) {
    EXPECT_EQ(tableBytes(after, row.staleAt), tableBytes(before, row.staleAt))
        << "the stale copy is byte-identical";
  }
  if (row.key != TableKey::SpeciesNames && row.key != TableKey::LearnsetPointers) {
    EXPECT_NE(tableBytes(after, row.readAt), tableBytes(before, row.readAt))
        << "the edit went where the game reads";
  }
  const Json read = exportJson(edited, inis)["species"][24];
  EXPECT_EQ(read["baseStats"]["hp"], 77);
  EXPECT_EQ(read["tmhm"]["TM01"], true);
  EXPECT_EQ(read["evolutions"][0]["target"]["value"], 26);

  const CliRun diff = cli({"diff", rom, edited});
  EXPECT_EQ(diff.status, 1);
  EXPECT_NE(diff.out.find("HP " + std::to_string(row.hp) + " -> 77"), std::string::npos)
      << diff.out;
  EXPECT_NE(diff.out.find("0 other bytes differ"), std::string::npos) << diff.out;
}

TEST_P(MovedTables, RepointAsksAMovedImageForItsFreeSpace) {
  const MovedRow& row = GetParam();
  const std::vector<std::uint8_t> before = made.rom.image.bytes;
  Json document = exportJson(rom, inis);
  document["species"][24]["learnset"]["moves"] =
      Json::array({Json{{"level", 5}, {"move", Json{{"value", 33}}}}});
  writeTextFile(folder / "grow.json", document.dump());
  const std::string grow = (folder / "grow.json").string();
  const std::string out = (folder / "grown.gba").string();

  const bool foundAway = row.readAt != 0x10000 && row.readAt != 0x18000 &&
                         row.image != TablesImage::UserOffsetsNameMoved;
  const CliRun without = cli({"import", rom, grow, "--out", out, "--repoint"});
  EXPECT_EQ(without.status, 2);
  EXPECT_NE(without.err.find(foundAway || row.refused ? (row.refused ? "no edit is written"
                                                                     : "--repoint needs "
                                                                       "--free-space START-END")
                                                      : "gives no free_space range for --repoint"),
            std::string::npos)
      << without.err;
  EXPECT_FALSE(std::filesystem::exists(out));

  // Free space from the old tables to the end of the 0xFF bytes: the stale copies and every
  // table found lie inside it, so only what lies outside all of them is taken.
  const CliRun given = cli({"import", rom, grow, "--out", out, "--repoint", "--free-space",
                            "0x10000-" + std::to_string(noTableBytes + 0x8000)});
  if (row.refused) {
    EXPECT_EQ(given.status, 2);
    EXPECT_EQ(readFileBytes(rom), before);
    return;
  }
  ASSERT_EQ(given.status, 0) << given.err;
  EXPECT_NE(given.out.find("repointed to " + hexText(noTableBytes)), std::string::npos)
      << "the first free run outside every table: " << given.out;
  const std::vector<std::uint8_t> after = readFileBytes(out);
  if (row.staleAt >= 0) {
    EXPECT_EQ(tableBytes(after, row.staleAt), tableBytes(before, row.staleAt));
  }
  const Json read = exportJson(out, inis)["species"][24];
  ASSERT_EQ(read["learnset"]["moves"].size(), 1u);
  EXPECT_EQ(read["learnset"]["moves"][0]["move"]["value"], 33);
  EXPECT_EQ(read["learnset"]["pointer"], 0x08000000 + noTableBytes);
}

// Free space never takes a table the finder found, nor a stale copy that decodes, even when
// their bytes are all 0xFF (a TM/HM table where every species learns every machine).
TEST(MovedTablesFreeSpace, KeepsClearOfEveryTableFoundAndEveryCopyThatDecodes) {
  TempFolder folder;
  const std::filesystem::path inis = folder / "inis";
  TablesCase made = tablesImage(TablesImage::TmHmMoved);
  const std::int64_t size = speciesTable(TableKey::TmHm).extent();
  for (const std::int64_t start : {std::int64_t{0x21000}, moved})
    made.rom.image.set(start,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(size) + 0x400, 0xFF));
  writeCliInis(inis, made.offsetsFile, &made.rom.names, "BPRE");
  const std::string rom = made.rom.image.writeTo(folder / "hack.gba").string();
  const CliRun exported = runCli({"export", rom}, inis);
  ASSERT_EQ(exported.status, 0) << exported.err;
  Json document = Json::parse(exported.out);
  document["species"][24]["learnset"]["moves"] =
      Json::array({Json{{"level", 5}, {"move", Json{{"value", 33}}}}});
  writeTextFile(folder / "grow.json", document.dump());

  const struct {
    std::int64_t first, end, repointedTo;
  } rows[] = {{moved, moved + size + 0x400, moved + size},
              {0x21000, 0x21000 + size + 0x400, 0x21000 + size}};
  for (const auto& row : rows) {
    const std::string out = (folder / ("out" + std::to_string(row.first) + ".gba")).string();
    const CliRun run =
        runCli({"import", rom, (folder / "grow.json").string(), "--out", out, "--repoint",
                "--free-space", hexText(row.first) + "-" + std::to_string(row.end)},
               inis);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("repointed to " + hexText(row.repointedTo) + "\n"), std::string::npos)
        << run.out;
  }
}

// --free-space is a range of the file, hex with 0x or decimal, START before END.
TEST(MovedTablesFreeSpace, IsCheckedBeforeAnythingIsRead) {
  TempFolder folder;
  const std::filesystem::path inis = folder / "inis";
  const TablesCase made = tablesImage(TablesImage::BaseStatsMoved);
  writeCliInis(inis, made.offsetsFile, &made.rom.names, "BPRE");
  const std::string rom = made.rom.image.writeTo(folder / "hack.gba").string();
  writeTextFile(folder / "empty.json", "{}");
  const struct {
    std::string range;
    const char* message;
  } rows[] = {
      {"0x70000", "is no range START-END of file offsets"},
      {"0x70000-", "is no range START-END of file offsets"},
      {"seven-eight", "is no range START-END of file offsets"},
      {"0x78000-0x70000", "the start 0x78000 is not before the end 0x70000"},
      {"0x70000-0x70000", "the start 0x70000 is not before the end 0x70000"},
      {"0x70000-0x90000", "the end 0x90000 lies past the end of the file (0x80000 bytes)"},
      {"-5-10", "is no range START-END of file offsets"},
  };
  for (const auto& row : rows) {
    const CliRun run = runCli({"import", rom, (folder / "empty.json").string(), "--in-place",
                               "--repoint", "--free-space", row.range},
                              inis);
    EXPECT_EQ(run.status, 2) << row.range;
    EXPECT_NE(run.err.find("--free-space " + row.range), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(readFileBytes(rom), made.rom.image.bytes);
  }
  const CliRun alone = runCli(
      {"import", rom, (folder / "empty.json").string(), "--in-place", "--free-space", "1-2"}, inis);
  EXPECT_EQ(alone.status, 2);
  EXPECT_NE(alone.err.find("--free-space goes with --repoint only"), std::string::npos)
      << alone.err;
}

// Where the game's words name two starts (the header word the copy, the code the old table),
// an offsets file of the user's own data folder that names one of them is the user's decision:
// that start is read and written, with a warning line. The same file in the shipped folder
// decides nothing. (A file naming the copy has no rival: no code word names base stats.)
TEST(MovedTablesUsersChoice, AnOffsetsFileOfTheUserNamingOneOfTheStartsIsWrittenThere) {
  const struct {
    const char* what;
    bool usersFolder;
    std::int64_t names;
    int hp;              // as read
    const char* warning; // "" none
    int status;          // of the import
  } rows[] = {
      {"the user's file names the code's start", true, 0x10000, 35,
       "the offsets file of the user's data folder names 0x10000, which is read and written", 0},
      {"the shipped file names the code's start", false, 0x10000, 35,
       "the game's words name more than one start of the base stats table", 2},
      {"the user's file names the header word's start", true, moved, 90, "", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    const std::filesystem::path shipped = folder / "inis", user = folder / "user";
    const TablesCase made = tablesImage(TablesImage::HeaderWordOnlyMoved);
    writeCliInis(shipped, made.offsetsFile, &made.rom.names, "BPRE");
    TestTables named = made.offsetsFile;
    named.baseStats = row.names;
    std::filesystem::create_directories(user);
    writeTextFile((row.usersFolder ? user : shipped) / "BPRE.ini", named.offsetsFileText());
    const DataFolders inis(shipped, user);
    const std::string rom = made.rom.image.writeTo(folder / "hack.gba").string();

    const CliRun exported = runCli({"export", rom, "--out", (folder / "all.json").string()}, inis);
    ASSERT_EQ(exported.status, 0) << exported.err;
    Json document = Json::parse(fileText(folder / "all.json"));
    EXPECT_EQ(document["species"][24]["baseStats"]["hp"], row.hp);
    EXPECT_NE(exported.err.find(row.warning), std::string::npos) << exported.err;
    if (*row.warning == '\0') {
      EXPECT_EQ(exported.err, "");
    }
    document["species"][24]["baseStats"]["hp"] = 77;
    writeTextFile(folder / "edit.json", document.dump());
    const std::string out = (folder / "out.gba").string();
    const CliRun run = runCli({"import", rom, (folder / "edit.json").string(), "--out", out}, inis);
    EXPECT_EQ(run.status, row.status) << run.err;
    if (row.status != 0) {
      EXPECT_NE(run.err.find("no edit is written"), std::string::npos) << run.err;
      EXPECT_FALSE(std::filesystem::exists(out));
      continue;
    }
    const std::vector<std::uint8_t> after = readFileBytes(out);
    const std::int64_t other = row.names == moved ? 0x10000 : moved;
    EXPECT_EQ(after[static_cast<std::size_t>(row.names + 25 * 28)], 77);
    const std::int64_t size = speciesTable(TableKey::BaseStats).extent();
    EXPECT_TRUE(std::equal(after.begin() + other, after.begin() + other + size,
                           made.rom.image.bytes.begin() + other))
        << "the other copy is byte-identical";
  }
}

INSTANTIATE_TEST_SUITE_P(Images, MovedTables, ::testing::ValuesIn(movedRows),
                         [](const auto& info) { return rowName(info.param.what); });

} // namespace
} // namespace vendrel
