// The shipped data folder, read through the program's own readers: the seven lists hold the
// right number of names in the games' internal order, and every supported game and revision
// finds an offsets file whose bases reach internal species 1 of each table.

#include "gamedata/GameNames.h"
#include "gamedata/GameOffsets.h"
#include "gamedata/ListFiles.h"
#include "numtext/NumberText.h"
#include "platform/Windows1252.h"
#include "tests/fixture/RowName.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vendrel {
namespace {

const std::filesystem::path shippedInis{VENDREL_SHIPPED_INIS};

std::string fileText(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = testing::readFileBytes(file);
  return std::string(bytes.begin(), bytes.end());
}

std::map<std::string, std::vector<std::string>> readAllLists() {
  std::map<std::string, std::vector<std::string>> lists;
  for (const std::string_view name : listFileNames)
    lists[std::string(name)] = readListFile(shippedInis / name);
  return lists;
}

// Entry n of a target or item chooser stands for the value n up to 255 and for n + 1 from
// entry 257 on; entry 256 stands for no value.
int valueOfEntry(int entry) {
  return entry < 256 ? entry : entry + 1;
}

TEST(ShippedLists, HoldTheirCountsInStartUpOrder) {
  const std::array<std::pair<std::string_view, std::size_t>, 7> expected = {{
      {"pokemon.ini", 411},
      {"pokemon2.ini", 411},
      {"items.ini", 376},
      {"types.ini", 18},
      {"evos.ini", 16},
      {"attacken.ini", 355},
      {"tms.ini", 58},
  }};
  for (std::size_t order = 0; order < expected.size(); ++order) {
    const auto& [name, count] = expected[order];
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(listFileNames[order], name);
    const std::vector<std::string> names = readListFile(shippedInis / name);
    EXPECT_EQ(names.size(), count);
    for (std::size_t index = 0; index < names.size(); ++index)
      EXPECT_FALSE(names[index].empty()) << "entry " << index;
  }
}

// Each list is one name per CR LF line, and the reader gives back each line unchanged: no
// name holds a comma, a quote, a leading blank or a byte that is no printable character.
class ShippedList : public ::testing::TestWithParam<std::string_view> {};

TEST_P(ShippedList, IsOneNamePerCrLfLineAndReadsBackUnchanged) {
  const std::string_view name = GetParam();
  const std::string text = fileText(shippedInis / name);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  std::vector<std::string> lines;
  std::size_t lineStart = 0;
  for (std::size_t end; (end = text.find("\r\n", lineStart)) != std::string::npos;
       lineStart = end + 2)
    lines.push_back(decodeWindows1252(text.substr(lineStart, end - lineStart)));
  EXPECT_EQ(lineStart, text.size()) << "text after the last line break";
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    const bool lineBreak = code == '\r' || code == '\n';
    const bool undefinedInWindows1252 =
        code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
    EXPECT_TRUE(lineBreak || (code >= 0x20 && code != 0x7F && !undefinedInWindows1252))
        << "byte " << unsigned{code};
    EXPECT_NE(code, ',');
    EXPECT_NE(code, '"');
  }
  EXPECT_EQ(readListFile(shippedInis / name), lines);
}

// A list file's name as a row name: "pokemon.ini" gives "PokemonIni".
struct ByFileName {
  std::string operator()(const ::testing::TestParamInfo<std::string_view>& info) const {
    return testing::rowName(info.param);
  }
};

INSTANTIATE_TEST_SUITE_P(EveryList, ShippedList, ::testing::ValuesIn(listFileNames), ByFileName());

// The lists that only vendrel-cli reads: one name per CR LF line, numbered from 0 as the
// games number the values.
struct CliListRow {
  std::size_t order;
  std::string_view file;
  std::size_t count;
  std::string first, last;
};

class CliList : public ::testing::TestWithParam<CliListRow> {};

TEST_P(CliList, HoldsTheGamesValuesInOrder) {
  const CliListRow& row = GetParam();
  EXPECT_EQ(gameDataListFiles[row.order], row.file);
  const std::string text = fileText(shippedInis / row.file);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(row.count));
  EXPECT_EQ(text.find_first_of(",\""), std::string::npos);
  const std::vector<std::string> names = readListFile(shippedInis / row.file);
  ASSERT_EQ(names.size(), row.count);
  EXPECT_EQ(names.front(), row.first);
  EXPECT_EQ(names.back(), row.last);
}

const CliListRow cliListRows[] = {
    {0, "growth.ini", 6, "Medium Fast", "Slow"},
    {1, "egggroups.ini", 16, "-", "Undiscovered"},
    {2, "colours.ini", 10, "Red", "Pink"},
    {3, "abilities.ini", 78, "-------", "Air Lock"},
};
INSTANTIATE_TEST_SUITE_P(EveryCliList, CliList, ::testing::ValuesIn(cliListRows),
                         [](const ::testing::TestParamInfo<CliListRow>& info) {
                           return testing::rowName(info.param.file);
                         });

TEST(ShippedLists, CliListsNameKnownValues) {
  EXPECT_EQ(std::size(cliListRows), gameDataListFiles.size());
  const std::vector<std::string> abilities = readListFile(shippedInis / "abilities.ini");
  ASSERT_GE(abilities.size(), 66u);
  EXPECT_EQ(abilities[9], "Static");
  EXPECT_EQ(abilities[65], "Overgrow");
  EXPECT_EQ(readListFile(shippedInis / "egggroups.ini")[15], "Undiscovered");
}

struct NameRow {
  std::string file;
  std::size_t entry;
  std::string name; // UTF-8
};

class ListEntry : public ::testing::TestWithParam<NameRow> {};

TEST_P(ListEntry, NamesTheGamesInternalNumber) {
  const NameRow& row = GetParam();
  const std::vector<std::string> names = readListFile(shippedInis / row.file);
  ASSERT_LT(row.entry, names.size());
  EXPECT_EQ(names[row.entry], row.name);
}

const NameRow nameRows[] = {
    {"pokemon.ini", 0, "Bulbasaur"},
    {"pokemon.ini", 28, "Nidoran (F)"},
    {"pokemon.ini", 31, "Nidoran (M)"},
    {"pokemon.ini", 82, "Farfetch'd"},
    {"pokemon.ini", 121, "Mr. Mime"},
    {"pokemon.ini", 232, "Porygon2"},
    {"pokemon.ini", 249, "Ho-Oh"},
    {"pokemon.ini", 250, "Celebi"},
    {"pokemon.ini", 251, "(unused 252)"},
    {"pokemon.ini", 275, "(unused 276)"},
    {"pokemon.ini", 276, "Treecko"},
    {"pokemon.ini", 277, "Grovyle"},
    {"pokemon.ini", 285, "Poochyena"},
    {"pokemon.ini", 289, "Wurmple"},
    {"pokemon.ini", 302, "Shedinja"},
    {"pokemon.ini", 303, "Taillow"},
    {"pokemon.ini", 391, "Ralts"},
    {"pokemon.ini", 409, "Deoxys"},
    {"pokemon.ini", 410, "Chimecho"},
    {"pokemon2.ini", 0, "-"},
    {"pokemon2.ini", 1, "Bulbasaur"},
    {"pokemon2.ini", 251, "Celebi"},
    {"pokemon2.ini", 252, "(unused 252)"},
    {"pokemon2.ini", 255, "(unused 255)"},
    {"pokemon2.ini", 256, "(none: 256)"},
    {"pokemon2.ini", 257, "(unused 258)"},
    {"pokemon2.ini", 276, "Treecko"},
    {"pokemon2.ini", 277, "Grovyle"},
    {"pokemon2.ini", 410, "Chimecho"},
    {"items.ini", 0, "-"},
    {"items.ini", 1, "Master Ball"},
    {"items.ini", 4, "Pok\xC3\xA9 Ball"},
    {"items.ini", 12, "Premier Ball"},
    {"items.ini", 13, "Potion"},
    {"items.ini", 52, "(unused 52)"},
    {"items.ini", 63, "HP Up"},
    {"items.ini", 74, "Dire Hit"},
    {"items.ini", 80, "Pok\xC3\xA9 Doll"},
    {"items.ini", 93, "Sun Stone"},
    {"items.ini", 94, "Moon Stone"},
    {"items.ini", 95, "Fire Stone"},
    {"items.ini", 96, "Thunderstone"},
    {"items.ini", 97, "Water Stone"},
    {"items.ini", 98, "Leaf Stone"},
    {"items.ini", 133, "Cheri Berry"},
    {"items.ini", 175, "Enigma Berry"},
    {"items.ini", 187, "King's Rock"},
    {"items.ini", 192, "DeepSeaTooth"},
    {"items.ini", 193, "DeepSeaScale"},
    {"items.ini", 199, "Metal Coat"},
    {"items.ini", 201, "Dragon Scale"},
    {"items.ini", 218, "Up-Grade"},
    {"items.ini", 225, "Stick"},
    {"items.ini", 255, "Blue Scarf"},
    {"items.ini", 256, "(none: 256)"},
    {"items.ini", 257, "Yellow Scarf"}, // item 258
    {"items.ini", 258, "Mach Bike"},    // item 259
    {"items.ini", 288, "TM01"},         // item 289
    {"items.ini", 345, "HM08"},         // item 346
    {"items.ini", 347, "(unused 348)"}, // the last item number of Ruby and Sapphire
    {"items.ini", 348, "Oak's Parcel"}, // item 349
    {"items.ini", 351, "Bike Voucher"}, // item 352
    {"items.ini", 373, "Sapphire"},     // item 374, the last of FireRed and LeafGreen
    {"items.ini", 374, "Magma Emblem"}, // item 375
    {"items.ini", 375, "Old Sea Map"},  // item 376
    {"types.ini", 0, "Normal"},
    {"types.ini", 8, "Steel"},
    {"types.ini", 9, "???"},
    {"types.ini", 10, "Fire"},
    {"types.ini", 17, "Dark"},
    {"evos.ini", 0, "None"},
    {"evos.ini", 4, "Level"},
    {"evos.ini", 6, "Trade with Item"},
    {"evos.ini", 7, "Item"},
    {"evos.ini", 9, "Level (Atk = Def)"},
    {"evos.ini", 15, "Beauty"},
    {"attacken.ini", 0, "-"},
    {"attacken.ini", 1, "Pound"},
    {"attacken.ini", 3, "DoubleSlap"},
    {"attacken.ini", 9, "ThunderPunch"},
    {"attacken.ini", 76, "SolarBeam"},
    {"attacken.ini", 165, "Struggle"},
    {"attacken.ini", 251, "Beat Up"},
    {"attacken.ini", 264, "Focus Punch"},
    {"attacken.ini", 354, "Psycho Boost"},
    {"tms.ini", 0, "TM01 Focus Punch"},
    {"tms.ini", 49, "TM50 Overheat"},
    {"tms.ini", 50, "HM01 Cut"},
    {"tms.ini", 57, "HM08 Dive"},
};
INSTANTIATE_TEST_SUITE_P(EveryNamedEntry, ListEntry, ::testing::ValuesIn(nameRows),
                         [](const ::testing::TestParamInfo<NameRow>& info) {
                           return testing::rowName(info.param.file + " entry " +
                                                   std::to_string(info.param.entry));
                         });

TEST(ShippedLists, WriteEAcuteAsOneWindows1252Byte) {
  EXPECT_NE(fileText(shippedInis / "items.ini").find("Pok\xE9 Ball\r\n"), std::string::npos);
}

// The target chooser names the same species as the species chooser, shifted by the target
// mapping: entry n is internal species valueOfEntry(n), which the species chooser shows at
// index valueOfEntry(n) - 1.
TEST(ShippedLists, TargetsFollowTheSpeciesListByTheTargetMapping) {
  const auto lists = readAllLists();
  const std::vector<std::string>& species = lists.at("pokemon.ini");
  const std::vector<std::string>& targets = lists.at("pokemon2.ini");
  ASSERT_EQ(targets.size(), species.size());
  for (int entry = 1; entry < static_cast<int>(targets.size()); ++entry) {
    if (entry == 256)
      continue;
    EXPECT_EQ(targets[entry], species[valueOfEntry(entry) - 1]) << "entry " << entry;
  }
}

TEST(ShippedLists, NamesAreDistinctWhereTheyStandForDifferentThings) {
  const auto lists = readAllLists();
  for (const std::string_view file : listFileNames) {
    SCOPED_TRACE(std::string(file));
    const std::vector<std::string>& names = lists.at(std::string(file));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  }
}

// Flag n of the TM/HM list: "TM01".."TM50", then "HM01".."HM08".
std::string machineOfFlag(int flag) {
  char machine[8];
  std::snprintf(machine, sizeof machine, flag < 50 ? "TM%02d" : "HM%02d",
                flag < 50 ? flag + 1 : flag - 49);
  return machine;
}

constexpr int machineFlags = 58;

// Each flag is its machine followed by a move of the move list, and the item chooser names the
// same machine at items 289..346.
class MachineFlag : public ::testing::TestWithParam<int> {};

TEST_P(MachineFlag, NamesAMoveAndMatchesItsMachineItem) {
  const int flag = GetParam();
  const std::string machine = machineOfFlag(flag);
  const std::vector<std::string> flags = readListFile(shippedInis / "tms.ini");
  const std::vector<std::string> moves = readListFile(shippedInis / "attacken.ini");
  const std::vector<std::string> items = readListFile(shippedInis / "items.ini");
  ASSERT_EQ(flags.size(), static_cast<std::size_t>(machineFlags));
  ASSERT_FALSE(moves.empty());
  const std::set<std::string> moveNames(moves.begin() + 1, moves.end());
  const std::string& name = flags[static_cast<std::size_t>(flag)];
  ASSERT_GT(name.size(), 5u);
  EXPECT_EQ(name.substr(0, 5), machine + " ");
  EXPECT_TRUE(moveNames.count(name.substr(5))) << name;
  const int itemNumber = 289 + flag;
  ASSERT_GE(items.size(), static_cast<std::size_t>(itemNumber));
  EXPECT_EQ(items[static_cast<std::size_t>(itemNumber - 1)],
            machine); // item n > 257 is entry n - 1
}

INSTANTIATE_TEST_SUITE_P(EveryFlag, MachineFlag, ::testing::Range(0, machineFlags),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return machineOfFlag(info.param);
                         });

// One row per (game code, version byte) that the editor supports, with the file offsets of
// internal species 0 in each of the four tables.
struct GameRow {
  std::string code;
  std::uint8_t version;
  std::string file;
  std::array<std::int64_t, 4> starts; // base stats, evolutions, learnset pointers, TM/HM
};

const std::vector<GameRow> gameRows = {
    {"BPRE", 0, "BPRE.ini", {0x254784, 0x259754, 0x25D7B4, 0x252BC8}},
    {"BPRE", 1, "BPRE_rev1.ini", {0x2547F4, 0x2597C4, 0x25D824, 0x252C38}},
    {"BPGE", 0, "BPGE.ini", {0x254760, 0x259734, 0x25D794, 0x252BA4}},
    {"BPGE", 1, "BPGE_rev1.ini", {0x2547D0, 0x2597A4, 0x25D804, 0x252C14}},
    {"AXVE", 0, "AXVE.ini", {0x1FEC18, 0x203B68, 0x207BC8, 0x1FD0F0}},
    {"AXVE", 1, "AXVE_rev1.ini", {0x1FEC30, 0x203B80, 0x207BE0, 0x1FD108}},
    {"AXVE", 2, "AXVE_rev2.ini", {0x1FEC30, 0x203B80, 0x207BE0, 0x1FD108}},
    {"AXPE", 0, "AXPE.ini", {0x1FEBA8, 0x203AF8, 0x207B58, 0x1FD080}},
    {"AXPE", 1, "AXPE_rev1.ini", {0x1FEBC0, 0x203B10, 0x207B70, 0x1FD098}},
    {"AXPE", 2, "AXPE_rev2.ini", {0x1FEBC0, 0x203B10, 0x207B70, 0x1FD098}},
    {"AXVD", 0, "AXVD.ini", {0x20BBE8, 0x210B38, 0x214B98, 0x20A0C0}},
    {"AXVD", 1, "AXVD_rev1.ini", {0x20BBE8, 0x210B38, 0x214B98, 0x20A0C0}},
    {"AXPD", 0, "AXPD.ini", {0x20BB7C, 0x210ACC, 0x214B2C, 0x20A054}},
    {"AXPD", 1, "AXPD_rev1.ini", {0x20BB7C, 0x210ACC, 0x214B2C, 0x20A054}},
    {"BPEE", 0, "BPEE.ini", {0x3203CC, 0x32531C, 0x32937C, 0x31E898}},
};

// Species index 0 is internal species 1, so each base lies one record past the table start;
// the base-stats reader adds 1 itself, so its base is one byte short of that.
constexpr std::array<std::int64_t, 4> firstSpeciesStep = {28 - 1, 40, 4, 8};

std::string expectedRecordLine(const std::array<std::int64_t, 4>& starts) {
  std::string line;
  for (std::size_t field = 0; field < starts.size(); ++field) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "&H%llX",
                  static_cast<unsigned long long>(starts[field] + firstSpeciesStep[field]));
    if (field != 0)
      line += ',';
    line += hex;
  }
  return line + "\r\n";
}

class ShippedGames : public ::testing::TestWithParam<GameRow> {};

TEST_P(ShippedGames, FindOneRecordReachingSpeciesOne) {
  const GameRow& row = GetParam();
  const OffsetsFileChoice choice = chooseOffsetsFile(shippedInis, row.code, row.version);
  ASSERT_EQ(choice.outcome, OffsetsLookup::Found);
  EXPECT_EQ(choice.path.filename(), row.file);

  const GameOffsets offsets = readGameOffsets(choice.path);
  ASSERT_EQ(offsets.outcome, OffsetsRead::Complete);
  const std::array<std::string, 4> fields = {offsets.bases.baseStats, offsets.bases.evolutions,
                                             offsets.bases.learnsetPointers, offsets.bases.tmHm};
  for (std::size_t field = 0; field < fields.size(); ++field)
    EXPECT_EQ(textToWholeNumber(fields[field]), row.starts[field] + firstSpeciesStep[field])
        << "field " << field + 1 << " " << fields[field];
  // Exactly one record on one line, so no later record could override it.
  EXPECT_EQ(fileText(choice.path), expectedRecordLine(row.starts));
}

INSTANTIATE_TEST_SUITE_P(EveryGameAndRevision, ShippedGames, ::testing::ValuesIn(gameRows),
                         [](const ::testing::TestParamInfo<GameRow>& info) {
                           return info.param.code + "Version" + std::to_string(info.param.version);
                         });

TEST(ShippedOffsets, FireRedFileIsTheKnownLine) {
  EXPECT_EQ(fileText(shippedInis / "BPRE.ini"), "&H25479F,&H25977C,&H25D7B8,&H252BD0\r\n");
}

// The folder holds the seven lists, the offsets file of each supported row, the lists that
// only vendrel-cli reads and its folder tables/ with one file per offsets file, nothing else.
TEST(ShippedOffsets, FolderHoldsNoOtherFile) {
  std::set<std::string> expected(listFileNames.begin(), listFileNames.end());
  expected.insert(gameDataListFiles.begin(), gameDataListFiles.end());
  expected.insert("tables");
  std::set<std::string> expectedTables;
  for (const GameRow& row : gameRows) {
    expected.insert(row.file);
    expectedTables.insert(row.file);
  }
  std::set<std::string> present;
  for (const auto& entry : std::filesystem::directory_iterator(shippedInis))
    present.insert(entry.path().filename().string());
  EXPECT_EQ(present, expected);
  std::set<std::string> presentTables;
  for (const auto& entry : std::filesystem::directory_iterator(shippedInis / "tables"))
    presentTables.insert(entry.path().filename().string());
  EXPECT_EQ(presentTables, expectedTables);
}

TEST(ShippedOffsets, VersionsWithoutAFileOfTheirOwn) {
  struct Row {
    std::string code;
    std::uint8_t version;
    OffsetsLookup outcome;
    std::string file;
  };
  const std::vector<Row> rows = {
      // Emerald has a single revision: any version byte uses its one file.
      {"BPEE", 1, OffsetsLookup::Found, "BPEE.ini"},
      // Games whose revisions differ refuse a revision they have no file for.
      {"BPRE", 3, OffsetsLookup::RevisionMissing, "BPRE_rev3.ini"},
      {"AXVE", 3, OffsetsLookup::RevisionMissing, "AXVE_rev3.ini"},
      {"AXPD", 2, OffsetsLookup::RevisionMissing, "AXPD_rev2.ini"},
      // A game the folder does not know.
      {"BPRJ", 0, OffsetsLookup::NoFile, "BPRJ.ini"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code + " version " + std::to_string(row.version));
    const OffsetsFileChoice choice = chooseOffsetsFile(shippedInis, row.code, row.version);
    EXPECT_EQ(choice.outcome, row.outcome);
    EXPECT_EQ(choice.path.filename(), row.file);
  }
}

} // namespace
} // namespace vendrel
