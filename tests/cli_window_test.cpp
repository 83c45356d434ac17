// The shipped FireRed data read through vendrel-cli gives what the window shows for the same
// fixture ROM: the ten base-stat values, the first evolution, every learnset word and the
// TM/HM checks. What vendrel-cli import writes, the window reads as it reads a clean game.

#include "cli/CliMain.h"
#include "tests/fixture/CliRun.h"
#include "tests/fixture/EditorHarness.h"
#include "tests/fixture/SpeciesRom.h"
#include "tests/fixture/SpeciesRomExpanded.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>

namespace vendrel {
namespace {

using namespace vendrel::testing;
using Json = nlohmann::json;

// One ROM image is written to disk and read twice, first by the CLI's JSON export and then by the
// editor window through its load button. The controls are then compared with the JSON for species
// 1, 133 and 277, so a difference means the two readers disagree about the same bytes.
TEST(CliReadsAsTheWindow, ShippedFireRedData) {
  SpeciesRom rom(fireRedTables(), 16 << 20, "BPRE");
  FullSpecies bulbasaur;
  bulbasaur.baseStats = {45, 49, 49, 45, 65, 65, 12, 3, 45, 64, 0, 1, 0, 0,
                         0,  0,  31, 20, 70, 3,  1,  7, 65, 0,  0, 3, 0, 0};
  // Method, parameter and target are 16-bit values with the low byte first: method 4 (level),
  // level 16, target species 2. Two filler bytes complete the record.
  bulbasaur.evolutions = {4, 0, 16, 0, 2, 0, 0, 0};
  // A learnset word holds the level above the low nine bits and the move in them: 7 << 9 | 73 is
  // 3657, level 7 and move 73.
  bulbasaur.learnset = {1 << 9 | 33, 4 << 9 | 45, 7 << 9 | 73, 10 << 9 | 22};
  bulbasaur.tmHm = {0x20, 0x03, 0x80, 0x10, 0x00, 0x00, 0x41, 0x02};
  rom.place(1, bulbasaur);
  FullSpecies treecko;
  treecko.baseStats = {40, 45, 35, 70, 65, 55, 12, 12, 45, 65};
  // Target 278 does not fit in one byte: 22 + 1 * 256. It also lies past entry 256 of the target
  // chooser, where entry numbers and species numbers differ by one.
  treecko.evolutions = {4, 0, 16, 0, 278 - 256, 1, 0, 0};
  // Twenty words from level 1, move 10 up to level 58, move 143. Moves stay below 512, so they do
  // not run into the level bits.
  for (std::uint16_t i = 0; i < 20; ++i)
    treecko.learnset.push_back(static_cast<std::uint16_t>((3 * i + 1) << 9 | (10 + 7 * i)));
  // The first byte sets the first eight flags; 0x03 in the last byte sets bits 56 and 57, the end
  // of the 58-entry list.
  treecko.tmHm = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03};
  rom.place(277, treecko);
  FullSpecies eevee;
  eevee.baseStats = {55, 55, 50, 55, 45, 65, 0, 0, 45, 92};
  // Method 7 takes an item, 96 in the first record, so this species reaches the branch below that
  // compares a parameter by name. The second record is filled in but not compared.
  eevee.evolutions = {7, 0, 96, 0, 135, 0, 0, 0, 7, 0, 97, 0, 134, 0, 0, 0};
  eevee.learnset = {1 << 9 | 33};
  rom.place(133, eevee);

  TempFolder folder;
  copyShippedInis(folder / "inis");
  const std::string file = rom.image.writeTo(folder / "firered.gba").string();
  std::ostringstream out, err;
  const char* argv[] = {"vendrel-cli", "export", file.c_str()};
  ASSERT_EQ(cli::runCli(3, argv, out, err, folder / "inis"), 0) << err.str();
  const Json document = Json::parse(out.str());

  ScriptedDialog dialog;
  CapturingNotifier notifier;
  Editor editor(folder / "inis", dialog, notifier);
  bindEvents(editor);
  ASSERT_TRUE(editor.startUp());
  // The click on load_rom gets its file from the scripted dialog, so the answer has to be set
  // first.
  dialog.answer = file;
  Form1& form = editor.form();
  form.load_rom.userClick();
  // The streamed text is evaluated only when the assertion fails, so front() is not called on an
  // empty list.
  ASSERT_TRUE(notifier.messages.empty()) << notifier.messages.front();

  for (const int id : {1, 133, 277}) {
    SCOPED_TRACE("species " + std::to_string(id));
    // The species chooser starts at species 1, so species 277 is entry 276. The JSON array is
    // indexed the same way, and the id check below confirms the position.
    form.Combo7.userPick(id - 1);
    const Json& species = document["species"][static_cast<std::size_t>(id - 1)];
    ASSERT_EQ(species["id"], id);
    EXPECT_EQ(species["name"], form.Combo7.entry(form.Combo7.listIndex()));
    const Json& stats = species["baseStats"];
    const std::pair<const char*, TextBox*> boxes[] = {
        {"hp", &form.Text1},         {"attack", &form.Text2},         {"defense", &form.Text3},
        {"speed", &form.Text4},      {"spAttack", &form.Text5},       {"spDefense", &form.Text6},
        {"catchRate", &form.Text55}, {"baseExperience", &form.Text56}};
    // The JSON holds numbers and the boxes hold text, so the number is converted and the
    // comparison also catches padding or stray characters in a box.
    for (const auto& [key, box] : boxes)
      EXPECT_EQ(std::to_string(stats[key].get<int>()), box->text()) << key;
    EXPECT_EQ(stats["type1"]["value"], form.Combo1.listIndex());
    EXPECT_EQ(stats["type2"]["value"], form.Combo2.listIndex());
    EXPECT_EQ(stats["type1"]["name"], form.Combo1.entry(form.Combo1.listIndex()));

    const Json& evolution = species["evolutions"][0];
    EXPECT_EQ(evolution["method"]["value"], form.Combo4.listIndex());
    EXPECT_EQ(evolution["method"]["name"], form.Combo4.entry(form.Combo4.listIndex()));
    // The target is compared by name because its chooser index is not the species number
    // throughout: species 278 is entry 277.
    EXPECT_EQ(evolution["target"]["name"], form.Combo6.entry(form.Combo6.listIndex()));
    // A level is shown as a number in Text7; other kinds of parameter are looked up by name in
    // Combo5.
    if (evolution["parameter"]["kind"] == "level") {
      EXPECT_EQ(std::to_string(evolution["parameter"]["value"].get<int>()), form.Text7.text());
    } else {
      EXPECT_EQ(evolution["parameter"]["name"], form.Combo5.entry(form.Combo5.listIndex()));
    }

    // Every learnset word, stepping "->" in the window.
    const Json& moves = species["learnset"]["moves"];
    // With no moves the loop below would pass without comparing anything.
    ASSERT_FALSE(moves.empty());
    for (std::size_t position = 0; position < moves.size(); ++position) {
      SCOPED_TRACE("learnset word " + std::to_string(position + 1));
      EXPECT_EQ(std::to_string(moves[position]["level"].get<int>()), form.Text24.text());
      EXPECT_EQ(moves[position]["move"]["value"], form.Combo8.listIndex());
      EXPECT_EQ(moves[position]["move"]["name"], form.Combo8.entry(form.Combo8.listIndex()));
      // There is no step after the last word, where the window has nothing further to show.
      if (position + 1 < moves.size()) {
        ASSERT_TRUE(form.Command2.enabled());
        form.Command2.userClick();
      }
    }

    // The checklist has the 58 entries of the TM/HM list.
    ASSERT_EQ(form.List1.entries().size(), 58u);
    for (int machine = 0; machine < 58; ++machine) {
      // The machines array gives the key of each checklist row, and that key selects the species'
      // flag. Row order and flag are thus checked together.
      const Json& entry = document["machines"][machine];
      EXPECT_EQ(species["tmhm"][entry["key"].get<std::string>()].get<bool>(),
                form.List1.checked(machine))
          << "entry " << machine;
      EXPECT_EQ(entry["name"], form.List1.entries()[static_cast<std::size_t>(machine)]);
    }
  }
}

std::string fileText(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = readFileBytes(file);
  return {bytes.begin(), bytes.end()};
}

// Runs the CLI in-process with the program name put in front of the arguments. On return err holds
// the error stream followed by standard output, so callers can search for a message without
// knowing which stream carried it.
int runCliWith(std::vector<std::string> arguments, const std::filesystem::path& inis,
               std::string& err) {
  std::vector<const char*> argv = {"vendrel-cli"};
  // The loop variable must be a reference: argv keeps pointers into the strings of arguments,
  // which live until this function returns, whereas a copy would be gone after each pass.
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  std::ostringstream out, errors;
  const int status = cli::runCli(static_cast<int>(argv.size()), argv.data(), out, errors, inis);
  err = errors.str() + out.str();
  return status;
}

// The shipped FireRed data: an unchanged export imports to the same bytes; a learnset grown by
// three moves with --repoint lies in the game's free space and reads back in the window's own
// learnset reader, word by word.
TEST(CliImportReadsInTheWindow, ALearnsetGrownByThreeMoves) {
  SpeciesRom rom(fireRedTables(), 16 << 20, "BPRE");
  FullSpecies bulbasaur;
  bulbasaur.baseStats = {45, 49, 49, 45, 65, 65, 12, 3, 45, 64};
  bulbasaur.learnset = {1 << 9 | 33, 4 << 9 | 45, 7 << 9 | 73, 10 << 9 | 22};
  rom.place(1, bulbasaur);
  // Free space where the game's tables file puts it: 0x800000 on.
  std::fill(rom.image.bytes.begin() + 0x800000, rom.image.bytes.begin() + 0x900000, 0xFF);
  TempFolder folder;
  copyShippedInis(folder / "inis");
  const std::filesystem::path file = rom.image.writeTo(folder / "firered.gba");
  const std::vector<std::uint8_t> original = readFileBytes(file);
  const std::filesystem::path csv = folder / "csv";
  std::string err;
  ASSERT_EQ(runCliWith({"export", file.string(), "--format", "csv", "--out", csv.string()},
                       folder / "inis", err),
            0)
      << err;
  // The unchanged import goes to a second file, so firered.gba is still the original when the
  // grown learnset is imported.
  ASSERT_EQ(
      runCliWith({"import", file.string(), csv.string(), "--out", (folder / "same.gba").string()},
                 folder / "inis", err),
      0)
      << err;
  EXPECT_EQ(readFileBytes(folder / "same.gba"), original);

  std::string learnsets = fileText(csv / "learnsets.csv");
  // The line break before "1," ties the match to the start of a row, so species 11 or a 1 in a
  // later column is not found.
  const std::size_t row = learnsets.find("\r\n1,");
  ASSERT_NE(row, std::string::npos);
  // Copies the row's first two columns with their commas. The row starts at row + 2 and its second
  // column at row + 4; the length reaches through the comma that ends that column.
  const std::string prefix = learnsets.substr(row + 2, learnsets.find(',', row + 4) - row - 1);
  // The added rows continue after the four existing moves: position, level, move, so "5,13,77" is
  // the fifth word, level 13 and move 77.
  for (const char* added : {"5,13,77", "6,15,75", "7,20,74"})
    learnsets += prefix + added + "\r\n";
  writeTextFile(csv / "learnsets.csv", learnsets);
  // Importing in place changes the file that the window opens below. Seven words and an end marker
  // need more room than the old four, hence --repoint.
  ASSERT_EQ(runCliWith({"import", file.string(), (csv / "learnsets.csv").string(), "--in-place",
                        "--repoint"},
                       folder / "inis", err),
            0)
      << err;
  EXPECT_NE(err.find("(7 moves) repointed to 0x800000"), std::string::npos) << err;

  ScriptedDialog dialog;
  CapturingNotifier notifier;
  Editor editor(folder / "inis", dialog, notifier);
  bindEvents(editor);
  ASSERT_TRUE(editor.startUp());
  dialog.answer = file.string();
  Form1& form = editor.form();
  form.load_rom.userClick();
  ASSERT_TRUE(notifier.messages.empty()) << notifier.messages.front();
  form.Combo7.userPick(0);
  // Level and move of each word in order; the last three are the rows added to the CSV.
  const std::pair<int, int> words[] = {{1, 33},  {4, 45},  {7, 73}, {10, 22},
                                       {13, 77}, {15, 75}, {20, 74}};
  for (std::size_t position = 0; position < std::size(words); ++position) {
    SCOPED_TRACE("learnset word " + std::to_string(position + 1));
    EXPECT_EQ(form.Text24.text(), std::to_string(words[position].first));
    EXPECT_EQ(form.Combo8.listIndex(), words[position].second);
    if (position + 1 < std::size(words)) {
      ASSERT_TRUE(form.Command2.enabled());
      form.Command2.userClick();
    }
  }
  EXPECT_FALSE(form.Command2.enabled()) << "the end marker follows the seventh word";
}

// The window edits exactly the layout that vendrel-cli reads in the clean records' shapes, by
// one rule: FireRed 1.0 larger than 16 MiB is an expansion, which the window refuses, and a
// cartridge of another game keeps the clean shapes up to 32 MiB in both.
TEST(CliReadsAsTheWindow, TheSameLayoutIsTheClean) {
  struct Row {
    const char* what;
    // A function rather than a finished image, so each ROM of up to 32 MiB is built only when its
    // row runs.
    std::function<SpeciesRom()> image;
    const char* gameCode;
    const char* layout; // the start of info's layout line
  };
  const Row rows[] = {
      {"FireRed 1.0 in 16 MiB", [] { return cleanFireRed(sixteenMiB); }, "BPRE",
       "clean: 412 species, 5"},
      {"FireRed 1.0 in 32 MiB without the marker",
       [] {
         ExpandedShape shape;
         // Without the marker, the file size is what the expected layout line gives as the reason
         // for calling the image expanded.
         shape.marker = false;
         return expandedFireRed(shape).rom;
       },
       "BPRE", "expanded (the file is larger than 16 MiB): 1268 species"},
      {"another game in 32 MiB",
       [] {
         SpeciesRom rom(TestTables{}, 2 * sixteenMiB, "TEST");
         rom.writeNameTables();
         return rom;
       },
       "TEST", "clean: 412 species, 5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    const SpeciesRom made = row.image();
    writeCliInis(folder / "inis", made.tables, &made.names, row.gameCode);
    const std::filesystem::path file = made.image.writeTo(folder / "rom.gba");
    const CliRun info = runCli({"info", file.string()}, folder / "inis");
    ASSERT_EQ(info.status, 0) << info.err;
    // The leading line break and the exact padding tie the match to the start of the layout line
    // and its value.
    const std::string line = "\nLayout:            " + std::string(row.layout);
    EXPECT_NE(info.out.find(line), std::string::npos) << info.out;
    // A starts-with test: rfind from position 0 can match only at the beginning. The same expected
    // text thus decides whether the window must open the file or refuse it.
    const bool clean = std::string(row.layout).rfind("clean: 412 species, 5", 0) == 0;

    ScriptedDialog dialog;
    CapturingNotifier notifier;
    Editor editor(folder / "inis", dialog, notifier);
    bindEvents(editor);
    ASSERT_TRUE(editor.startUp());
    dialog.answer = file.string();
    editor.form().load_rom.userClick();
    if (clean) {
      EXPECT_TRUE(notifier.messages.empty()) << notifier.messages.front();
    } else {
      // Stops here unless there is exactly one message, so the index below is valid.
      ASSERT_EQ(notifier.messages.size(), 1u);
      EXPECT_NE(notifier.messages[0].find("has species tables of another layout"),
                std::string::npos)
          << notifier.messages[0];
    }
  }
}

} // namespace
} // namespace vendrel
