// vendrel-cli import against files made to hurt it or simply wrong: nesting too deep, a row or
// key given twice, a sheet of another game, huge files and cells, the encodings and separators
// spreadsheets save "CSV" with in some places, and names in another case or of the other
// kind of names. Each is refused with its message and leaves the ROM as it was, or, where
// the file is good, imports what it says.

#include "cli/ShownText.h"
#include "gamedata/FileChecksum.h"
#include "tests/fixture/CliRun.h"
#include "tests/fixture/SpeciesRom.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <optional>
#include <set>

namespace vendrel {
namespace {

using namespace vendrel::testing;
using Json = nlohmann::json;

// Every file below the folder, by its path relative to it.
std::set<std::string> filesIn(const std::filesystem::path& folder) {
  // The walk yields folders as well as files, so an empty folder left by a run shows up too. The
  // set sorts the paths, so the order in which the walk meets them does not matter when two
  // listings are compared.
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    files.insert(std::filesystem::relative(entry.path(), folder).string());
  return files;
}

// Makes the large inputs and also the long paths expected in messages. The count is of whole
// copies, not bytes: repeated("0,", 3) gives "0,0,0,", six bytes, and a count of 0 gives an empty
// string.
std::string repeated(const std::string& text, std::size_t times) {
  std::string all;
  all.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i)
    all += text;
  return all;
}

// The test game with its name tables; item 5 is named with the game's apostrophe, which the
// list files do not name, and item 3 as the list file names item 1.
class HostileInputTest : public ::testing::Test {
protected:
  // Every change to the game in memory comes before writeTo, since the commands under test read
  // the file; a change to rom after that line would not reach them. The file is read back into
  // original last, so original holds exactly what was there before the first import.
  void SetUp() override {
    rom.writeNameTables();
    // Entries of the item table are 44 bytes apart, so item 5 starts 220 bytes in and item 3
    // starts 132 bytes in.
    rom.setName(rom.names.items + 44 * 5, "ZED'S ROCK", 14);
    // One name now means two items: 3 by the ROM's names and 1 by the list files. The rows on
    // differing names and the tests of the trade rest on this clash.
    rom.setName(rom.names.items + 44 * 3, "MASTER BALL", 14);
    FullSpecies pikachu;
    // Level 16; a trade holding item 3, whose name the list files give item 1.
    pikachu.evolutions = {4, 0, 16, 0, 26, 0, 0, 0, 6, 0, 3, 0, 26, 0, 0, 0};
    // Each number packs a level above a nine-bit move: 1 << 9 | 84 is 596, move 84 at level 1, and
    // 6 << 9 | 39 is 3111, move 39 at level 6.
    pikachu.learnset = {1 << 9 | 84, 6 << 9 | 39};
    // The ROM's own name for this species is SPECIES25, whatever the variable is called. The input
    // files use that name, except where a row asks for list names and says Pikachu.
    rom.place(25, pikachu);
    writeCliInis(inis, rom.tables, &rom.names);
    romPath = rom.image.writeTo(folder / "rom.gba");
    original = readFileBytes(romPath);
  }
  // The list is taken by value, so the command and the ROM path can go in front without changing
  // the caller's copy. Given {"d.json", "--out", "new.gba"}, the run gets import, the ROM path,
  // d.json, --out, new.gba.
  CliRun import(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"import", romPath.string()});
    return runCli(arguments, inis);
  }
  // Reads the whole file anew, so it sees what the latest run wrote. at() throws for an offset
  // past the end, and a negative offset becomes a huge index that throws as well, so a ROM that is
  // too short fails the test instead of giving a stray byte.
  std::uint8_t byteOf(const std::filesystem::path& file, std::int64_t offset) {
    return readFileBytes(file).at(static_cast<std::size_t>(offset));
  }
  // EXPECT is used because a fatal ASSERT returns without a value and so needs a void function.
  // After a failed export the text still goes back to the caller, where Json::parse throws if it
  // is not JSON.
  std::string exportJson() {
    const CliRun run = runCli({"export", romPath.string()}, inis);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
  // Must stay declared above inis: members are initialized in the order of their declaration, and
  // inis is built from this one.
  TempFolder folder;
  std::filesystem::path inis = folder / "inis";
  std::filesystem::path romPath;
  std::vector<std::uint8_t> original;
  SpeciesRom rom;
};

// One row of the table below, filled by position, so the order of the fields matters. The defaults
// at the end let a refusal stop after its message, while an accepted import goes on to give status
// 0 and the byte to look for.
struct Hostile {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files; // name in the test folder, contents
  // The order counts: when two files give the same record, the message is about the later one and
  // names the earlier one as the first place. An entry can also be a folder, such as "csv".
  std::vector<std::string> inputs;                        // the FILE arguments, in the folder
  // An empty string is found at position 0 of any text, so a row with "" here says nothing about
  // standard error.
  std::string message;                                    // part of standard error
  // 2 stands for a refusal and 0 for an accepted import; new.gba is expected only with 0.
  int status = 2;
  // For an accepted import: a byte of the new ROM (an offset into the base stats of species
  // 25 when below 28) and its value.
  std::optional<std::pair<std::int64_t, std::uint8_t>> byte = std::nullopt;
  std::vector<std::string> extra = {};
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class HostileInputs : public HostileInputTest, public ::testing::WithParamInterface<Hostile> {};

// Runs once for each row: it writes the row's files, lists the folder, imports, then checks the
// status, the message, the ROM and the folder. The checks are EXPECTs, so one that fails does not
// hide the others.
TEST_P(HostileInputs, GetTheirMessageAndLeaveTheRomAsItWas) {
  const Hostile& hostile = GetParam();
  for (const auto& [name, contents] : hostile.files) {
    // A name such as more/stats.csv needs its folder first. For a plain name the parent is the
    // test folder itself, and the call has nothing to do.
    std::filesystem::create_directories((folder / name).parent_path());
    writeTextFile(folder / name, contents);
  }
  // Taken after the row's files are in place and before the run, so that files the row itself
  // wrote do not count as left behind by the import.
  const std::set<std::string> before = filesIn(folder.path());
  const std::filesystem::path out = folder / "new.gba";
  std::vector<std::string> arguments;
  for (const std::string& input : hostile.inputs)
    arguments.push_back((folder / input).string());
  arguments.insert(arguments.end(), {"--out", out.string()});
  arguments.insert(arguments.end(), hostile.extra.begin(), hostile.extra.end());
  const CliRun run = import(arguments);
  EXPECT_EQ(run.status, hostile.status) << run.out << run.err;
  // Messages carry the full path of the file, which differs with the temporary folder, so a row
  // gives only a part, starting at the file's name or later.
  EXPECT_NE(run.err.find(hostile.message), std::string::npos) << run.err;
  // Fails if a message echoes its input whole. The cell of huge_cell is over 1 MiB, yet its
  // message shows 60 characters of it: the five of the escape sequence and 55 letters, then three
  // dots.
  EXPECT_LT(run.err.size(), 2000u) << "messages stay short";
  // This holds for accepted rows too, since --out sends the result to another file.
  EXPECT_EQ(readFileBytes(romPath), original);
  std::set<std::string> after = filesIn(folder.path());
  if (hostile.status == 0) {
    // erase returns how many it removed, so 1 shows that new.gba was made, and removing it lets
    // the comparison at the end serve both outcomes. After a refusal nothing is removed, so a
    // new.gba found then makes the two sets differ.
    EXPECT_EQ(after.erase("new.gba"), 1u);
    if (hostile.byte) {
      const auto [offset, value] = *hostile.byte;
      // A base stats entry is 28 bytes, so that of species 25 starts 700 bytes into the table: the
      // pair {3, 99} looks for speed 99 at byte 703 of it. Offset 6 is the first type and 12 the
      // low byte of the first item. An offset of 28 or more counts from the start of the ROM.
      EXPECT_EQ(byteOf(out, offset < 28 ? rom.tables.baseStats + 28 * 25 + offset : offset), value);
    }
  }
  EXPECT_EQ(after, before) << "no temporary file is left, nothing else is made";
}

// The header is row 1 in messages, so the first line of data is row 2. In species_row_twice the
// repeated species is on the third line of data and is reported as row 4.
const std::string stats = "ID,Name,Speed\r\n";
const std::string evolutions = "ID,Name,Slot,Method,Parameter,Target\r\n";
const std::string learnsets = "ID,Name,Position,Level,Move\r\n";
const std::string game = "Code,Version,Title,CRC-32\r\n";
// Stops after a comma inside the first species object, so this is not valid JSON by itself. A row
// adds at least one member and then }]} to close the object, the array and the document.
const std::string json25 = R"({"species":[{"id":25,"name":"SPECIES25",)";

// The members "TM01": false to "TMnn": false of a tmhm object.
std::string machines(int count) {
  // The comma goes before each member but the first, so a caller can append more. machines(40)
  // gives TM01 to TM40; the row that adds ,"TM05":true makes it member 41, which repeats member 5.
  std::string members;
  for (int i = 1; i <= count; ++i)
    members += std::string(i > 1 ? "," : "") + "\"TM" + (i < 10 ? "0" : "") + std::to_string(i) +
               "\":false";
  return members;
}

// How the limits are reached: the document, species, its record and baseStats are four levels, the
// array at hp is the fifth, and sixty steps of /0 lead to the 65th, the first past 64. Counting
// values and keys, the array at hp is the 12th, so its element 0 is the 13th and element 999988 is
// number 1000001. The UTF-16 strings give their length, 10 or 8, because they would otherwise end
// at the first zero byte. The function at the end names each test after its row, so row names must
// be unique, without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Inputs, HostileInputs,
    ::testing::Values(
        Hostile{"deep_array",
                {{"d.json", json25 + R"("baseStats":{"hp":)" + repeated("[", 100000) +
                                repeated("]", 100000) + "}}]}"}},
                {"d.json"},
                "d.json: /species/0/baseStats/hp" + repeated("/0", 60) +
                    ": nests deeper than 64 objects and arrays"},
        Hostile{"deep_value_chain",
                {{"d.json", json25 + R"("baseStats":{"hp":)" + repeated(R"({"value":)", 30000) +
                                "1" + repeated("}", 30000) + "}}]}"}},
                {"d.json"},
                "d.json: /species/0/baseStats/hp" + repeated("/value", 60) + ": nests deeper"},
        Hostile{
            "json_of_too_many_values",
            {{"d.json", json25 + R"("baseStats":{"hp":[)" + repeated("0,", 1000000) + "0]}}]}"}},
            {"d.json"},
            "d.json: /species/0/baseStats/hp/999988: the document holds more than 1000000 "
            "values and keys"},
        Hostile{"header_of_too_many_columns",
                {{"species.csv", "ID,Name" + repeated(",Speed", 300) + "\r\n"}},
                {"species.csv"},
                "species.csv: row 1: has 302 columns, more than any file of an export"},
        Hostile{"json_key_twice",
                {{"d.json", json25 + R"("baseStats":{"hp":1,"speed":2,"hp":3}}]})"}},
                {"d.json"},
                "d.json: /species/0/baseStats: the key \"hp\" is there twice in one object "
                "(members 1 and 3)"},
        // The second object's keys match the first one's, in the same place, up to the repeat.
        Hostile{"json_key_twice_after_the_keys_of_the_last_object",
                {{"d.json", R"({"species":[{"id":25,"name":"SPECIES25","tmhm":{)" + machines(40) +
                                R"(}},{"id":26,"name":"SPECIES26","tmhm":{)" + machines(40) +
                                R"(,"TM05":true}}]})"}},
                {"d.json"},
                "d.json: /species/1/tmhm: the key \"TM05\" is there twice in one object "
                "(members 5 and 41)"},
        Hostile{"json_species_twice",
                {{"d.json", R"({"species":[{"id":25,"name":"SPECIES25"},)"
                            R"({"id":25,"name":"SPECIES25"}]})"}},
                {"d.json"},
                "d.json: /species/1: species 25 is given twice: here and at "},
        Hostile{"species_row_twice",
                {{"species.csv", stats + "25,SPECIES25,1\r\n24,SPECIES24,1\r\n25,SPECIES25,2\r\n"}},
                {"species.csv"},
                "species.csv: row 4: species 25, base stats, is given twice: here and at "},
        Hostile{"species_in_two_files",
                {{"species.csv", stats + "25,SPECIES25,1\r\n"},
                 {"more/stats.csv", stats + "25,SPECIES25,2\r\n"}},
                {"species.csv", "more/stats.csv"},
                "stats.csv: row 2: species 25, base stats, is given twice: here and at "},
        Hostile{"tmhm_in_two_files",
                {{"tmhm.csv", "ID,Name,TM01\r\n25,SPECIES25,1\r\n"},
                 {"more/machines.csv", "ID,Name,TM02\r\n25,SPECIES25,1\r\n"}},
                {"tmhm.csv", "more/machines.csv"},
                "machines.csv: row 2: species 25, TM/HM, is given twice"},
        Hostile{"evolution_slot_twice",
                {{"evolutions.csv", evolutions + "25,SPECIES25,1,Level,20,26\r\n"
                                                 "25,SPECIES25,1,Level,30,26\r\n"}},
                {"evolutions.csv"},
                "evolutions.csv: row 3: species 25, evolution slot 1, is given twice"},
        // Slot 0 and position 0 name no entry; taken as "what the ROM holds", slot 0 once
        // wrote the entry before the species' block.
        Hostile{"evolution_slot_zero",
                {{"evolutions.csv", evolutions + "25,SPECIES25,0,Level,20,26\r\n"}},
                {"evolutions.csv"},
                "evolutions.csv: row 2, column \"Slot\": \"0\" is not a slot from 1 to 5"},
        Hostile{"learnset_position_zero",
                {{"learnsets.csv", learnsets + "25,SPECIES25,0,1,1\r\n"}},
                {"learnsets.csv"},
                "learnsets.csv: row 2, column \"Position\": \"0\" is not a position from 1 to"},
        Hostile{"learnset_position_twice",
                {{"learnsets.csv", learnsets + "25,SPECIES25,1,1,1\r\n25,SPECIES25,1,2,2\r\n"}},
                {"learnsets.csv"},
                "learnsets.csv: row 3: species 25, learnset position 1, is given twice"},
        Hostile{"json_and_csv_of_one_species",
                {{"species.csv", stats + "25,SPECIES25,1\r\n"},
                 {"d.json", json25 + R"("baseStats":{"hp":1}}]})"}},
                {"species.csv", "d.json"},
                "d.json: /species/0/baseStats: species 25, base stats, is given twice: here and "
                "at "},
        // The first place of a row key given twice, named at the end of the message: a JSON
        // document's record, slot and learnset move.
        Hostile{"csv_after_json_of_one_species",
                {{"d.json", json25 + R"("baseStats":{"hp":1}}]})"},
                 {"species.csv", stats + "25,SPECIES25,1\r\n"}},
                {"d.json", "species.csv"},
                "d.json: /species/0/baseStats\n"},
        Hostile{"evolution_slot_in_json_named_first",
                {{"d.json", json25 + R"("evolutions":[{"slot":1}]}]})"},
                 {"evolutions.csv", evolutions + "25,SPECIES25,1,Level,20,26\r\n"}},
                {"d.json", "evolutions.csv"},
                "d.json: /species/0/evolutions/0\n"},
        Hostile{"learnset_move_in_json_named_first",
                {{"d.json", json25 + R"("learnset":{"moves":[{"level":1}]}}]})"},
                 {"learnsets.csv", learnsets + "25,SPECIES25,1,1,1\r\n"}},
                {"d.json", "learnsets.csv"},
                "d.json: /species/0/learnset/moves/0\n"},
        Hostile{"another_games_folder",
                {{"csv/species.csv", stats + "25,SPECIES25,1\r\n"},
                 {"csv/game.csv", game + "BPRE,0,POKEMON FIRE,DD88761C\r\n"}},
                {"csv"},
                "csv/game.csv: row 2: the file is of another game or version than the ROM (TEST "
                "version 0); --other-game imports it all the same"},
        Hostile{"another_games_folder_allowed",
                {{"csv/species.csv", stats + "25,SPECIES25,99\r\n"},
                 {"csv/game.csv", game + "BPRE,0,POKEMON FIRE,DD88761C\r\n"}},
                {"csv"},
                "",
                0,
                std::pair<std::int64_t, std::uint8_t>{3, 99},
                {"--other-game"}},
        Hostile{"another_games_sheet_beside_its_game_csv",
                {{"csv/species.csv", stats + "25,SPECIES25,1\r\n"},
                 {"csv/game.csv", game + "BPRE,0,POKEMON FIRE,DD88761C\r\n"}},
                {"csv/species.csv"},
                "csv/game.csv: row 2: the file is of another game"},
        Hostile{"same_games_folder",
                {{"csv/species.csv", stats + "25,SPECIES25,99\r\n"},
                 {"csv/game.csv", game + "TEST,0,,00000000\r\n"}},
                {"csv"},
                "",
                0,
                std::pair<std::int64_t, std::uint8_t>{3, 99}},
        Hostile{"lone_sheet_warns_once",
                {{"species.csv", stats + "25,SPECIES25,99\r\n"}},
                {"species.csv"},
                "vendrel-cli: warning: ",
                0,
                std::pair<std::int64_t, std::uint8_t>{3, 99}},
        Hostile{"huge_cell",
                {{"species.csv",
                  "ID,Name,Type 1\r\n25,SPECIES25,\x1B[31m" + repeated("A", 1 << 20) + "\r\n"}},
                {"species.csv"},
                "\"\\x1B[31m" + repeated("A", 55) + "...\" is no type name"},
        Hostile{"huge_json_value",
                {{"d.json", json25 + R"("baseStats":{"type1":"\u0000)" + repeated("B", 1 << 20) +
                                R"("}}]})"}},
                {"d.json"},
                "\"\\x00" + repeated("B", 59) + "...\" is no type name"},
        Hostile{"windows_1252",
                {{"species.csv", "ID,Name,Item 1\r\n25,SPECIES25,King\x92s Rock\r\n"}},
                {"species.csv"},
                "species.csv: row 2: is not UTF-8 text (Windows-1252 or another code page?); "
                "save the sheet as CSV UTF-8, comma-separated"},
        Hostile{"utf_16",
                {{"species.csv", std::string("\xFF\xFEI\0D\0,\0N\0", 10)}},
                {"species.csv"},
                "species.csv: is UTF-16 text, not UTF-8; save the sheet as CSV UTF-8, "
                "comma-separated"},
        Hostile{"utf_16_without_a_mark",
                {{"species.csv", std::string("I\0D\0,\0N\0", 8)}},
                {"species.csv"},
                "is UTF-16 text"},
        Hostile{"semicolons",
                {{"species.csv", "ID;Name;Speed\r\n25;SPECIES25;1\r\n"}},
                {"species.csv"},
                "species.csv: row 1: is separated by semicolons; save the sheet as CSV UTF-8, "
                "comma-separated"},
        Hostile{"type_in_capitals",
                {{"species.csv", "ID,Name,Type 1\r\n25,species25,FIRE\r\n"}},
                {"species.csv"},
                "",
                0,
                std::pair<std::int64_t, std::uint8_t>{6, 10}},
        Hostile{"ascii_apostrophe",
                {{"species.csv", "ID,Name,Item 1\r\n25,SPECIES25,Zed's Rock\r\n"}},
                {"species.csv"},
                "",
                0,
                std::pair<std::int64_t, std::uint8_t>{12, 5}},
        Hostile{"game_apostrophe",
                {{"species.csv", "ID,Name,Item 1\r\n25,SPECIES25,ZED\xE2\x80\x99S ROCK\r\n"}},
                {"species.csv"},
                "",
                0,
                std::pair<std::int64_t, std::uint8_t>{12, 5}},
        Hostile{"item_by_the_roms_name_in_lower_case",
                {{"species.csv", "ID,Name,Item 1\r\n25,SPECIES25,item7\r\n"}},
                {"species.csv"},
                "",
                0,
                std::pair<std::int64_t, std::uint8_t>{12, 7}},
        Hostile{"item_by_the_lists_name",
                {{"species.csv", "ID,Name,Item 1\r\n25,SPECIES25,Great Ball\r\n"}},
                {"species.csv"},
                "",
                0,
                std::pair<std::int64_t, std::uint8_t>{12, 3}},
        Hostile{"names_of_the_rom_and_the_list_differ",
                {{"species.csv", "ID,Name,Item 1\r\n25,SPECIES25,Master Ball\r\n"}},
                {"species.csv"},
                "column \"Item 1\": \"Master Ball\" is item 3 by the ROM's names but item 1 by "
                "the list files; give the number"},
        Hostile{"the_same_with_list_names",
                {{"species.csv", "ID,Name,Item 1\r\n25,Pikachu,Master Ball\r\n"}},
                {"species.csv"},
                "\"Master Ball\" is item 1 by the list files but item 3 by the ROM's names",
                2,
                std::nullopt,
                {"--names", "lists"}}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

TEST_F(HostileInputTest, ALoneSheetWarnsInOneLine) {
  writeTextFile(folder / "species.csv", stats + "25,SPECIES25,99\r\n");
  writeTextFile(folder / "tmhm.csv", "ID,Name,TM01\r\n25,SPECIES25,1\r\n");
  // Both sheets lie in one folder that has no game.csv. The warning is due once and names the
  // sheet given first.
  const CliRun run = import({(folder / "species.csv").string(), (folder / "tmhm.csv").string(),
                             "--out", (folder / "new.gba").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // Compares the whole of standard error, so a second warning, for tmhm.csv, would fail here.
  EXPECT_EQ(run.err, "vendrel-cli: warning: " + (folder / "species.csv").string() +
                         ": no game.csv beside it says which game the sheet is of; read as this "
                         "ROM's\n");
  // A folder named with a slash and a file inside it: still one folder.
  std::filesystem::create_directories(folder / "sheets");
  writeTextFile(folder / "sheets" / "species.csv", stats + "25,SPECIES25,99\r\n");
  writeTextFile(folder / "sheets" / "machines.csv", "ID,Name,TM01\r\n25,SPECIES25,1\r\n");
  const CliRun both =
      import({(folder / "sheets").string() + "/", (folder / "sheets" / "machines.csv").string(),
              "--out", (folder / "both.gba").string()});
  ASSERT_EQ(both.status, 0) << both.err;
  // The warning ends in one line break, so counting line breaks counts warnings. Two would mean
  // that "sheets/" and the folder of machines.csv were taken for different folders.
  EXPECT_EQ(std::count(both.err.begin(), both.err.end(), '\n'), 1) << both.err;
}

TEST_F(HostileInputTest, AnotherGamesDocumentIsRefusedUnlessAsked) {
  // Starting from an export gives a complete game member. Only its code is changed, and that alone
  // must be enough for the refusal.
  Json document = Json::parse(exportJson());
  document["game"]["code"] = "BPRE";
  // nlohmann::json turns a braced list of pairs that begin with strings into an object;
  // Json::array keeps the outer list an array. The result is one species with one stat, so the
  // byte checked at the end comes from this document.
  document["species"] =
      Json::array({{{"id", 25}, {"name", "SPECIES25"}, {"baseStats", {{"hp", 77}}}}});
  writeTextFile(folder / "d.json", document.dump());
  const std::filesystem::path out = folder / "new.gba";
  const CliRun refused = import({(folder / "d.json").string(), "--out", out.string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("d.json: /game: the file is of another game or version than the ROM "
                             "(TEST version 0); --other-game"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  // The file and the output path are those of the refused run, so --other-game alone makes the
  // difference.
  const CliRun allowed =
      import({(folder / "d.json").string(), "--out", out.string(), "--other-game"});
  ASSERT_EQ(allowed.status, 0) << allowed.err;
  // HP is the first byte of the entry, so nothing is added to the 700 bytes that lead to species
  // 25.
  EXPECT_EQ(byteOf(out, rom.tables.baseStats + 28 * 25), 77);
}

TEST_F(HostileInputTest, AFileOver64MiBIsRefusedUnread) {
  const std::filesystem::path big = folder / "species.csv";
  // resize_file works only on a file that exists, so an empty one is made first.
  writeTextFile(big, "");
  // (64 << 20) + 1 is 67108865, one byte more than 64 MiB. The file grows by zero bytes, so the
  // test needs no buffer of that size.
  std::filesystem::resize_file(big, (64u << 20) + 1);
  // With --in-place the ROM itself is the target, so the comparison below would show a write made
  // before the refusal.
  const CliRun run = import({big.string(), "--in-place"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(big.string() + ": is larger than 64 MiB"), std::string::npos) << run.err;
  EXPECT_EQ(readFileBytes(romPath), original);
}

// The CSV export's fifth file names the game, with the CRC-32 of the whole file as zlib
// computes it; the JSON document gives the same.
TEST_F(HostileInputTest, TheExportNamesItsGameAndItsCrc) {
  // A CRC in zlib starts from 0. The leading :: picks zlib's function from the global namespace.
  const uLong crc = ::crc32(0L, original.data(), static_cast<uInt>(original.size()));
  char crcText[16];
  // Eight capital hex digits, padded with zeros: 0x1A2B would read 00001A2B. Without the padding,
  // a CRC with leading zeros would not match the export.
  std::snprintf(crcText, sizeof crcText, "%08lX", crc);
  const CliRun run = runCli(
      {"export", romPath.string(), "--format", "csv", "--out", (folder / "csv").string()}, inis);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string header = fileText(folder / "csv" / "game.csv");
  // Takes the first line with its line break. If there were none, npos + 1 wraps to 0 and the
  // empty string fails the comparison.
  EXPECT_EQ(header.substr(0, header.find('\n') + 1), "Code,Version,Title,CRC-32\r\n");
  // The comma before and the line break after tie the match to the last column, so the digits
  // cannot be found as part of a longer cell.
  EXPECT_NE(header.find(std::string(",") + crcText + "\r\n"), std::string::npos) << header;
  EXPECT_EQ(Json::parse(exportJson())["game"]["crc32"], crcText);
  // The folder of the export imports without a warning, the trade's item too, which the list
  // files name otherwise: it is what the ROM holds.
  const CliRun again = import({(folder / "csv").string(), "--out", (folder / "new.gba").string()});
  EXPECT_EQ(again.status, 0) << again.err;
  // The game.csv in the folder answers the question of which game the sheets are of, so the
  // warning for lone sheets must not appear.
  EXPECT_EQ(again.err, "");
}

TEST(FileCrc, IsTheCrcOfZipAndPng) {
  class Bytes : public RomSource {
  public:
    std::int64_t size() const override { return 9; }
    // Copies whatever slice is asked for, so the CRC does not depend on the size of the pieces
    // read. The caller must stay within size(): index 9 is the literal's closing zero, not data.
    void read(std::int64_t offset, std::span<std::uint8_t> out) override {
      for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>("123456789"[static_cast<std::size_t>(offset) + i]);
    }
  } bytes;
  // 0xCBF43926 is the well-known check value of this CRC for the digits 1 to 9.
  EXPECT_EQ(fileCrc32(bytes), 0xCBF43926u);
}

// Method 6 (trade with an item) takes an item: exported by its name, imported by name.
TEST_F(HostileInputTest, TheParameterOfATradeWithAnItemIsAnItem) {
  const Json document = Json::parse(exportJson());
  // The exported species start at id 1, so index 24 is species 25. Index 1 is its second slot,
  // which SetUp fills with method 6, item 3 and species 26.
  const Json& slot = document["species"][24]["evolutions"][1];
  EXPECT_EQ(slot["parameter"]["kind"], "item");
  EXPECT_EQ(slot["parameter"]["name"], "MASTER BALL");
  const std::filesystem::path csv = folder / "csv";
  ASSERT_EQ(
      runCli({"export", romPath.string(), "--format", "csv", "--out", csv.string()}, inis).status,
      0);
  // Slots count from 1 in the CSV, so index 1 of the JSON array is slot 2 here.
  EXPECT_NE(fileText(csv / "evolutions.csv").find("25,SPECIES25,2,Trade with Item,MASTER BALL,"),
            std::string::npos);
  // ITEM7 differs from the item 3 already in the slot, so the byte checked below shows that the
  // import wrote it. The cell for the target is empty and the row is still accepted.
  writeTextFile(folder / "evolutions.csv",
                evolutions + "25,SPECIES25,2,Trade with Item,ITEM7,\r\n");
  const CliRun run =
      import({(folder / "evolutions.csv").string(), "--out", (folder / "new.gba").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // A species has five slots of 8 bytes, 40 in all. The second slot of species 25 starts 40 * 25 +
  // 8 = 1008 bytes into the table, and its parameter follows the two bytes of the method, at 1010.
  EXPECT_EQ(byteOf(folder / "new.gba", rom.tables.evolutions + 40 * 25 + 8 + 2), 7);
}

// A row that changes the method and its parameter together: the parameter is read by the new
// method, in CSV and in JSON.
TEST_F(HostileInputTest, AMethodAndItsParameterChangeTogether) {
  // The first slot of species 25, 1000 bytes into the table. Its method is at entry and its
  // parameter at entry + 2.
  const std::int64_t entry = rom.tables.evolutions + 40 * 25;
  // The slot holds method 4 with level 16. Read by that old method, ITEM6 would have to be a
  // level, so the new method must be settled before the parameter is looked up.
  writeTextFile(folder / "evolutions.csv", evolutions + "25,SPECIES25,1,Item,ITEM6,\r\n");
  const CliRun csv =
      import({(folder / "evolutions.csv").string(), "--out", (folder / "csv.gba").string()});
  ASSERT_EQ(csv.status, 0) << csv.err;
  // Item is method 7, in place of the 4 that SetUp wrote.
  EXPECT_EQ(byteOf(folder / "csv.gba", entry), 7);
  EXPECT_EQ(byteOf(folder / "csv.gba", entry + 2), 6);

  // Gives no slot number, unlike the CSV row; the first element of the array lands in the first
  // slot. This import also starts from the unchanged ROM and writes its own file, so it cannot
  // pass on the result of the CSV one.
  writeTextFile(folder / "d.json",
                json25 + R"("evolutions":[{"method":"Item","parameter":"ITEM6"}]}]})");
  const CliRun json =
      import({(folder / "d.json").string(), "--out", (folder / "json.gba").string()});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(byteOf(folder / "json.gba", entry), 7);
  EXPECT_EQ(byteOf(folder / "json.gba", entry + 2), 6);
}

struct Shown {
  std::string text, shown;
};

// Up to 60 characters are shown, and a longer text is cut there and ends in three dots: 60 letters
// x stay whole, while 61 of é, 122 bytes, become 60 and the dots. Control characters and bytes
// that are not valid UTF-8 appear as \x and two capital hex digits, one group for each byte.
TEST(ShownText, ShortensAndEscapesWhatAFileGives) {
  for (const Shown& shown : {
           Shown{"Fire", "Fire"},
           Shown{"KING’S ROCK", "KING’S ROCK"},
           Shown{std::string("a\0b", 3), "a\\x00b"},
           Shown{"\x1B[2J\x7F", "\\x1B[2J\\x7F"},
           Shown{"caf\xE9 \xC3", "caf\\xE9 \\xC3"},             // Windows-1252, a cut sequence
           Shown{"\xED\xA0\x80", "\\xED\\xA0\\x80"},            // a surrogate
           Shown{"\xC0\xAF", "\\xC0\\xAF"},                     // an overlong slash
           Shown{repeated("é", 61), repeated("é", 60) + "..."}, // characters, not bytes
           Shown{repeated("x", 60), repeated("x", 60)},
       })
    EXPECT_EQ(cli::shownText(shown.text), shown.shown) << shown.text;
}

} // namespace
} // namespace vendrel
