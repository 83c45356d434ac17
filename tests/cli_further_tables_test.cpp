// vendrel-cli over the tables a species has beside its records: move tutors, egg moves and
// Pokédex entries exported as sheets and JSON members, for a game of each family.

#include "gamedata/EggMoves.h"
#include "tests/fixture/CliRun.h"
#include "tests/fixture/RomBuilder.h"
#include "tests/fixture/SpeciesRom.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace vendrel {
namespace {

using namespace vendrel::testing;
using Json = nlohmann::json;

// A test game of the code with its further tables written and named in its tables file; in
// FireRed, Frenzy Plant (move 338, "MOVE338" in the test game) fixed for species 3 by the tables
// file.
class FurtherTablesCli {
public:
  // moveEggMovesTo: FireRed's code words written, and the egg-move table moved there as a hack's
  // tool moves it, the tables file left naming the stale copy.
  explicit FurtherTablesCli(const std::string& code, std::int64_t moveEggMovesTo = 0)
      : rom(TestTables{}, moveEggMovesTo == 0 ? 0x40000 : 0x130000, code) {
    rom.writeNameTables();
    rom.writeExtraTables();
    // A moved table needs the larger image of 0x130000 bytes, because the tests move it to
    // 0x100000, past the end of the usual 0x40000. The keys below still take the old start from
    // rom.extras, which is how the tables file comes to name the stale copy.
    if (moveEggMovesTo != 0) {
      rom.writeTableWords(true);
      rom.moveTable(rom.extras.eggMoves, moveEggMovesTo, rom.extras.eggMovesSize);
    }
    writeCliInis(inis, rom.tables, &rom.names, code);
    const ExtraTables& extras = rom.extras;
    // Each table key gives a start and a length in bytes, both written by hexField and parted by a
    // comma.
    std::string keys = "egg_moves=" + hexField(extras.eggMoves) + "," +
                       hexField(extras.eggMovesSize) +
                       "\r\npokedex_entries=" + hexField(extras.pokedex) + "," +
                       hexField(extras.pokedexSize) + "\r\n";
    // A game without tutors, such as AXVE here, gets none of these keys. Emerald gets
    // frenzy_plant_species as well, though the sheets are expected to show no fixed tutor for it.
    if (extras.tutorMovesSize > 0)
      keys += "tutor_moves=" + hexField(extras.tutorMoves) + "," + hexField(extras.tutorMovesSize) +
              "\r\ntutor_compatibility=" + hexField(extras.tutorBits) + "," +
              hexField(extras.tutorBitsSize) + "\r\nfrenzy_plant_species=3\r\n";
    // Appends to the tables file that writeCliInis has written, so it has to come after that call.
    // The stream is a temporary that closes at the end of the statement, so the keys are on disk
    // before a command runs.
    std::ofstream(inis / "tables" / (code + ".ini"), std::ios::app | std::ios::binary) << keys;
    // Written last, when all tables are in the image. A test that changes rom.image afterwards has
    // to write it to romPath again, or the command still sees the old bytes.
    romPath = rom.image.writeTo(folder / "rom.gba");
  }
  CliRun run(std::vector<std::string> arguments) { return runCli(arguments, inis); }

  // The order of these members matters: inis is built from folder, so folder must be declared
  // before it.
  TempFolder folder;
  std::filesystem::path inis = folder / "inis";
  std::filesystem::path romPath;
  SpeciesRom rom;
};

// What sets the families apart in the exports: the number of tutor columns, and whether a Pokédex
// entry has a second description.
struct FamilyCase {
  const char* code;
  int tutors; // 0: no tutors.csv
  bool twoPages;
};
constexpr FamilyCase families[] = {{"BPRE", 15, false}, {"BPEE", 30, false}, {"AXVE", 0, true}};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> rows;
  for (std::size_t from = 0; from < text.size();) {
    // For "a\r\nb\r\n" the line ends are found at 1 and 4, and from then reaches 6, the size, so
    // no empty row follows the last line end. A last row without a line end is kept: find gives
    // npos, and substr takes the rest.
    const std::size_t end = text.find("\r\n", from);
    rows.push_back(text.substr(from, end - from));
    from = end == std::string::npos ? text.size() : end + 2;
  }
  return rows;
}

TEST(FurtherTablesCli, CsvSheetsOfEveryFamily) {
  for (const FamilyCase& family : families) {
    SCOPED_TRACE(family.code);
    FurtherTablesCli game(family.code);
    const std::filesystem::path out = game.folder / "csv";
    const CliRun run =
        game.run({"export", game.romPath.string(), "--format", "csv", "--out", out.string()});
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_EQ(std::filesystem::exists(out / "tutors.csv"), family.tutors > 0);
    if (family.tutors > 0) {
      const std::vector<std::string> tutors = lines(fileText(out / "tutors.csv"));
      // Tutor columns are numbered with two digits from 01, so the last one is Tutor15 in FireRed
      // and Tutor30 in Emerald.
      EXPECT_EQ(tutors[0].rfind("ID,Name,Tutor01 ", 0), 0U) << tutors[0];
      EXPECT_NE(tutors[0].find(",Tutor" + std::to_string(family.tutors) + " "), std::string::npos);
      // The text compared is 18 characters long with its comma, which makes this column the last
      // of the header.
      EXPECT_EQ(tutors[0].substr(tutors[0].size() - 18), ",Fixed by the game");
      EXPECT_EQ(tutors.size(), 411U + 1); // species 1 to 411
      // Frenzy Plant is fixed for species 3 in FireRed only: Emerald's code has no such tutors.
      const bool fixed = tutors[3].substr(tutors[3].rfind(',') + 1) == "MOVE338";
      EXPECT_EQ(fixed, std::string(family.code) == "BPRE") << tutors[3];
    }

    const std::vector<std::string> eggMoves = lines(fileText(out / "eggmoves.csv"));
    EXPECT_EQ(eggMoves[0], "ID,Name,Position,Move");
    // The sheet has one row for each egg move, so a species without any has no row at all. The
    // total comes from the ROM builder's own lists, not from the exported text.
    std::size_t moves = 0;
    for (int id = 1; id <= 411; ++id)
      moves += game.rom.eggMovesOf(id).size();
    EXPECT_EQ(eggMoves.size(), moves + 1);

    const std::vector<std::string> pokedex = lines(fileText(out / "pokedex.csv"));
    // Ruby's header has one column more, because its entries have a second page of description.
    EXPECT_EQ(pokedex[0], std::string("ID,Name,National dex,Category,Height,Weight,Description") +
                              (family.twoPages ? ",Description 2" : "") +
                              ",Pokémon scale,Pokémon offset,Trainer scale,Trainer offset");
    EXPECT_GT(pokedex.size(), 1U);
  }
}

TEST(FurtherTablesCli, JsonMembersOfEveryFamily) {
  for (const FamilyCase& family : families) {
    SCOPED_TRACE(family.code);
    FurtherTablesCli game(family.code);
    const CliRun run = game.run({"export", game.romPath.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json document = Json::parse(run.out);
    const Json& species = document["species"];
    bool someWithoutEntry = false;
    for (const Json& entry : species) {
      const int id = entry["id"].get<int>();
      EXPECT_EQ(entry.contains("tutors"), family.tutors > 0);
      if (family.tutors > 0) {
        EXPECT_EQ(entry["tutors"].size(), static_cast<std::size_t>(family.tutors));
      }
      // An assertion, because the loop below indexes both lists with the same i and needs them to
      // be equally long.
      ASSERT_EQ(entry["eggMoves"].size(), game.rom.eggMovesOf(id).size()) << id;
      for (std::size_t i = 0; i < entry["eggMoves"].size(); ++i)
        EXPECT_EQ(entry["eggMoves"][i]["value"], game.rom.eggMovesOf(id)[i]);
      if (entry["pokedex"].is_null()) {
        someWithoutEntry = true;
        continue;
      }
      EXPECT_EQ(entry["pokedex"]["national"], entry["nationalDex"]);
      EXPECT_EQ(entry["pokedex"].contains("description2"), family.twoPages);
    }
    EXPECT_TRUE(someWithoutEntry); // species past national number 386 have no entry
    if (family.tutors > 0) {
      // The array starts with species 1, so index 2 is species 3. In Emerald the member is still
      // present, as an empty array.
      EXPECT_EQ(species[2]["fixedTutors"],
                std::string(family.code) == "BPRE" ? Json::array({"MOVE338"}) : Json::array());
    }
  }
}

// Every family's files read back write nothing: the new ROM is the old one, byte for byte.
TEST(FurtherTablesCli, RoundTripsAreByteIdentical) {
  for (const FamilyCase& family : families) {
    SCOPED_TRACE(family.code);
    FurtherTablesCli game(family.code);
    const std::filesystem::path csv = game.folder / "csv", json = game.folder / "d.json";
    ASSERT_EQ(game.run({"export", game.romPath.string(), "--format", "csv", "--out", csv.string()})
                  .status,
              0);
    ASSERT_EQ(game.run({"export", game.romPath.string(), "--out", json.string()}).status, 0);
    // The folder brings in all sheets together, tutors.csv among them where the game has one. The
    // two sheets named singly show that one file alone also changes nothing.
    for (const std::filesystem::path& input :
         {csv, csv / "eggmoves.csv", csv / "pokedex.csv", json}) {
      SCOPED_TRACE(input.string());
      const std::filesystem::path out = game.folder / "new.gba";
      // Without this, a file left by the previous input could pass for the output of this run.
      std::filesystem::remove(out);
      const CliRun run =
          game.run({"import", game.romPath.string(), input.string(), "--out", out.string()});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_NE(run.out.find("0 species changed, 0 bytes"), std::string::npos) << run.out;
      // The image in memory is the one romPath was written from, so it serves as the original.
      EXPECT_EQ(readFileBytes(out), game.rom.image.bytes);
    }
  }
}

// An edited document imported, and where the game reads each table.
class FurtherEdit : public ::testing::Test {
protected:
  Json document() {
    const CliRun run = game.run({"export", game.romPath.string()});
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(run.status, 0) << run.err;
    return Json::parse(run.out);
  }
  // Imports the edited document over the unchanged ROM and writes to out. Any earlier result is
  // deleted first, so a test that still needs it must read it before the next import.
  CliRun import(const Json& edited, std::vector<std::string> more = {}) {
    const std::filesystem::path json = game.folder / "e.json";
    writeTextFile(json, edited.dump());
    std::filesystem::remove(out);
    std::vector<std::string> arguments = {"import", game.romPath.string(), json.string(), "--out",
                                          out.string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return game.run(arguments);
  }
  // Reads size bytes, at most four, with the lowest byte first: 0x34 followed by 0x12 gives
  // 0x1234. The multiplication binds tighter than the shift, so byte i moves up by 8 * i bits.
  std::uint32_t wordAt(const std::vector<std::uint8_t>& bytes, std::int64_t at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
      value |= std::uint32_t{bytes[static_cast<std::size_t>(at + i)]} << 8 * i;
    return value;
  }
  // Declared before out, whose initial value uses the game's folder.
  FurtherTablesCli game{"BPRE"};
  std::filesystem::path out = game.folder / "new.gba";
};

TEST_F(FurtherEdit, ATutorBitLandsInTheSpeciesField) {
  Json edited = document();
  Json& tutors = edited["species"][4]["tutors"]; // species 5
  tutors[0] = !tutors[0].get<bool>();
  const CliRun run = import(edited);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::uint8_t> bytes = readFileBytes(out);
  // Two bytes for each species, counted from species 0, so the field of species 5 starts 10 bytes
  // into the table. Sixteen bits are enough for FireRed's 15 tutors, and the first tutor is bit 0,
  // hence the exclusive or with 1 below.
  const std::int64_t field = game.rom.extras.tutorBits + 2 * 5;
  EXPECT_EQ(wordAt(bytes, field, 2), wordAt(game.rom.image.bytes, field, 2) ^ 1U);
  // A flipped bit changes a single byte. Counting over the whole file shows that the import wrote
  // nothing else.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    differing += bytes[i] != game.rom.image.bytes[i];
  EXPECT_EQ(differing, 1U);
}

// A shrunk list rewrites the table as the game searches it: the blocks in species order, the
// end after the last, and 0xFFFF up to the length, so no old marker is left to find.
TEST_F(FurtherEdit, AShrunkEggMoveTableLeavesNoOldMarker) {
  Json edited = document();
  int species = 1;
  // Finds the first species that has egg moves. The search relies on the test game giving some to
  // at least one species.
  while (game.rom.eggMovesOf(species).empty())
    ++species;
  Json& moves = edited["species"][species - 1]["eggMoves"];
  // Keeps the first move and drops the others. The block stays in the table but gets shorter, so
  // the blocks after it have to move forward.
  moves.erase(moves.begin() + 1, moves.end());
  const CliRun run = import(edited, {});
  ASSERT_EQ(run.status, 0) << run.err;
  // Indexed by species number, with an empty list at 0, which makes 412 lists for species 1 to
  // 411.
  std::vector<std::vector<std::uint16_t>> expected(412);
  for (int id = 1; id < 412; ++id)
    expected[static_cast<std::size_t>(id)] = game.rom.eggMovesOf(id);
  expected[static_cast<std::size_t>(species)].resize(1);
  std::vector<std::uint16_t> words = eggMovesWords(expected);
  // The table's size is in bytes, and an entry takes two.
  const auto length = static_cast<std::size_t>(game.rom.extras.eggMovesSize / 2);
  // The table is full before the edit, so being shorter now shows that moves were really dropped
  // and that there is a tail to fill.
  ASSERT_LT(words.size(), length);
  words.resize(length, 0xFFFF);
  const std::vector<std::uint8_t> bytes = readFileBytes(out);
  for (std::size_t i = 0; i < length; ++i)
    ASSERT_EQ(wordAt(bytes, game.rom.extras.eggMoves + 2 * static_cast<std::int64_t>(i), 2),
              words[i])
        << i;
}

TEST_F(FurtherEdit, PokedexFieldsLandInTheEntry) {
  Json edited = document();
  Json& dex = edited["species"][0]["pokedex"];
  const int national = dex["national"].get<int>();
  dex["category"] = "SEED";
  dex["height"] = 123;
  dex["description"] = "Short.";
  const CliRun run = import(edited);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::uint8_t> bytes = readFileBytes(out);
  // Entries are found by national number, not by species number, and take 36 bytes each in
  // FireRed. National number 3 would start 108 bytes into the table.
  const std::int64_t entry = game.rom.extras.pokedex + 36 * std::int64_t{national};
  std::vector<std::uint8_t> category = gameBytes("SEED");
  // The category field is 12 bytes: four for the letters of SEED, the end mark 0xFF, and seven
  // zeros, so nothing of a longer old name remains.
  category.push_back(0xFF);
  category.resize(12, 0x00);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + entry, bytes.begin() + entry + 12), category);
  EXPECT_EQ(wordAt(bytes, entry + 0x0C, 2), 123U);
  // The entry holds the address at which the game sees the text. Taking off 0x08000000 gives the
  // offset in the file.
  const std::int64_t text = wordAt(bytes, entry + 0x10, 4) - 0x08000000;
  // The new text fits where the old one stood, so the pointer must not have changed.
  EXPECT_EQ(text, wordAt(game.rom.image.bytes, entry + 0x10, 4) - 0x08000000); // in place
  const std::vector<std::uint8_t> shown = dexTextBytes("Short.");
  EXPECT_EQ(
      std::vector<std::uint8_t>(bytes.begin() + text,
                                bytes.begin() + text + static_cast<std::int64_t>(shown.size())),
      shown);
}

// diff names what changed in the further tables, as the dry run of the import that made it
// does, and counts none of their bytes as other bytes.
TEST_F(FurtherEdit, DiffAndDryRunReportTheChanges) {
  Json edited = document();
  Json& species = edited["species"][0]; // species 1
  // Index 2 is the third tutor, which the line printed by diff calls Tutor03.
  species["tutors"][2] = !species["tutors"][2].get<bool>();
  species["eggMoves"] = Json::array({7});
  species["pokedex"]["category"] = "SEED";
  species["pokedex"]["description"] = "New."; // shorter: written in place
  ASSERT_EQ(import(edited).status, 0);
  const CliRun diff = game.run({"diff", game.romPath.string(), out.string()});
  // As with the usual diff tools, status 1 says that differences were found and is no error.
  EXPECT_EQ(diff.status, 1);
  const std::string line = diff.out.substr(0, diff.out.find('\n'));
  // The checks on this line follow the order in which the changes are printed: tutors, egg moves,
  // then the fields of the Pokédex entry.
  EXPECT_EQ(line.rfind("1 SPECIES1: Tutor03 ", 0), 0U) << line;
  EXPECT_NE(line.find("; egg moves "), std::string::npos) << line;
  EXPECT_NE(line.find(" -> MOVE7; Category \"CAT"), std::string::npos) << line;
  EXPECT_NE(line.find("\" -> \"SEED\""), std::string::npos) << line;
  EXPECT_NE(line.find("; Description \""), std::string::npos) << line;
  EXPECT_NE(line.find("\" -> \"New.\""), std::string::npos) << line;
  EXPECT_NE(diff.out.find("\n0 other bytes differ"), std::string::npos) << diff.out;
  const CliRun json = game.run({"diff", game.romPath.string(), out.string(), "--format", "json"});
  EXPECT_EQ(Json::parse(json.out)["species"][0]["fields"][0]["record"], "tutors");

  // This has to come after both diffs, because import deletes out before it runs and a dry run
  // does not write it again.
  const CliRun dryRun = import(edited, {"--dry-run"});
  ASSERT_EQ(dryRun.status, 0) << dryRun.err;
  EXPECT_EQ(dryRun.out.substr(0, dryRun.out.find('\n')), line);
}

// The report against the clean image names the tutor and egg moves a species gained or lost.
TEST_F(FurtherEdit, TheReportShowsTutorAndEggMovesGainedOrLost) {
  Json edited = document();
  Json& species = edited["species"][0]; // species 1
  int tutor = 0;                        // a tutor it does not have...
  // Looks for the first tutor whose move the species lacks, so that setting it is a gain. It
  // relies on the species not having all of them.
  while (species["tutors"][static_cast<std::size_t>(tutor)].get<bool>())
    ++tutor;
  species["tutors"][static_cast<std::size_t>(tutor)] = true;
  species["eggMoves"] = Json::array({7}); // ...and one egg move in place of its own
  ASSERT_EQ(import(edited).status, 0);
  const std::filesystem::path page = game.folder / "page.html";
  const CliRun run = game.run(
      {"report", out.string(), "--against", game.romPath.string(), "--out", page.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = fileText(page);
  // The test game gives tutor i the move 5 + 11 * i, so tutor 0 teaches MOVE5 and tutor 2 teaches
  // MOVE27.
  const std::string taught = "MOVE" + std::to_string(5 + 11 * tutor); // the test game's tutors
  for (const std::string& shown : {std::string("Move tutors"), std::string("Egg moves"),
                                   "<span class=\"move\">" + taught + "</span>",
                                   std::string("<span class=\"move\">MOVE7</span>")})
    EXPECT_NE(html.find(shown), std::string::npos) << shown;
}

// A longer description moves into free space only with --repoint, its pointer set to it.
TEST(FurtherTablesCli, ALongerDescriptionIsRepointed) {
  FurtherTablesCli game("BPEE");
  // Makes room for the moved text: 0x3000 bytes of 0xFF, the same range that the free_space key
  // names below. The image was already written by the constructor, so it is written again after
  // the loop.
  for (std::int64_t at = 0x3C000; at < 0x3F000; ++at)
    game.rom.image.bytes[static_cast<std::size_t>(at)] = 0xFF;
  game.rom.image.writeTo(game.romPath);
  std::ofstream(game.inis / "tables" / "BPEE.ini", std::ios::app | std::ios::binary)
      << "free_space=&H3C000,&H3F000\r\n";
  const CliRun exported = game.run({"export", game.romPath.string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  Json edited = Json::parse(exported.out);
  Json& dex = edited["species"][0]["pokedex"];
  const int national = dex["national"].get<int>();
  const std::string longer = dex["description"].get<std::string>() + " And a third line.";
  dex["description"] = longer;
  const std::filesystem::path json = game.folder / "e.json", out = game.folder / "new.gba";
  writeTextFile(json, edited.dump());
  // The same import is tried first without --repoint. It must be refused with a message that names
  // the option, and must leave no output file.
  const CliRun refused =
      game.run({"import", game.romPath.string(), json.string(), "--out", out.string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--repoint"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  const CliRun run = game.run(
      {"import", game.romPath.string(), json.string(), "--out", out.string(), "--repoint"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::uint8_t> bytes = readFileBytes(out);
  // An entry takes 32 bytes in Emerald, not 36 as in FireRed, but the pointer to the description
  // is at 0x10 in both.
  const std::int64_t entry = game.rom.extras.pokedex + 32 * std::int64_t{national} + 0x10;
  std::int64_t text = 0;
  for (int i = 0; i < 4; ++i)
    text |= std::int64_t{bytes[static_cast<std::size_t>(entry + i)]} << 8 * i;
  text -= 0x08000000;
  // The text must start inside the free range: 0x3C000 is its first byte, and 0x3F000 is the first
  // one after it.
  EXPECT_GE(text, 0x3C000);
  EXPECT_LT(text, 0x3F000);
  const std::vector<std::uint8_t> shown = dexTextBytes(longer);
  EXPECT_EQ(
      std::vector<std::uint8_t>(bytes.begin() + text,
                                bytes.begin() + text + static_cast<std::int64_t>(shown.size())),
      shown);
}

// A further table past the end of the file is left out with a warning; the rest exports.
TEST(FurtherTablesCli, ATableOutsideTheFileIsLeftOut) {
  FurtherTablesCli game("BPRE");
  const std::filesystem::path ini = game.inis / "tables" / "BPRE.ini";
  std::string text = fileText(ini);
  const std::string key = "pokedex_entries=" + hexField(game.rom.extras.pokedex);
  const std::size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos);
  // Replaces the start and keeps the length that follows the comma. From 0x3FF00 there are 256
  // bytes left in the file of 0x40000, too few for the table.
  text.replace(at, key.size(), "pokedex_entries=" + hexField(0x3FF00));
  writeTextFile(ini, text);
  const std::filesystem::path out = game.folder / "csv";
  const CliRun run =
      game.run({"export", game.romPath.string(), "--format", "csv", "--out", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // The warning goes to the error output while the status stays 0, so a script that checks the
  // status alone does not learn that a sheet is missing.
  EXPECT_NE(run.err.find("warning: " + game.romPath.string() + ": Pokédex entries: "),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(out / "pokedex.csv"));
  EXPECT_TRUE(std::filesystem::exists(out / "eggmoves.csv"));
  // An import of sheets without pokedex.csv reads no Pokédex entries, and warns all the same.
  const CliRun imported =
      game.run({"import", game.romPath.string(), out.string(), "--in-place", "--dry-run"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("warning: " + game.romPath.string() + ": Pokédex entries: "),
            std::string::npos)
      << imported.err;
}

// The game's code searches the egg-move table for a length of its own: a table found away from
// the data folder's start is exported from where the game reads it, and no change is written.
TEST(FurtherTablesCli, AMovedEggMoveTableIsNotRewritten) {
  FurtherTablesCli game("BPRE", 0x100000);
  const CliRun exported = game.run({"export", game.romPath.string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  Json edited = Json::parse(exported.out);
  int species = 1;
  while (game.rom.eggMovesOf(species).empty())
    ++species;
  // Shows that the export followed the game's own pointers to the new place, although the tables
  // file names the old one.
  ASSERT_EQ(edited["species"][species - 1]["eggMoves"].size(), game.rom.eggMovesOf(species).size());
  edited["species"][species - 1]["eggMoves"] = Json::array({7});
  const std::filesystem::path json = game.folder / "e.json", out = game.folder / "new.gba";
  writeTextFile(json, edited.dump());
  const CliRun run =
      game.run({"import", game.romPath.string(), json.string(), "--out", out.string()});
  // Reading the moved table is allowed, writing it is not: the import must fail as a whole and
  // leave no file, even though the new list is a valid one.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("the egg-move table was found away from the start the tables file gives"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// info checks each further table where the game reads it.
TEST(FurtherTablesCli, InfoChecksTheFurtherTables) {
  // Each case expects the start of the report's line after the named damage. The damage is a plain
  // function pointer, which the lambdas below can turn into because they capture nothing.
  struct Case {
    const char* code;
    void (*damage)(SpeciesRom& rom); // nullptr: the tables as the game has them
    const char* line;
  };
  const Case cases[] = {
      {"BPRE", nullptr,
       "Further tables:    decode (tutor moves, tutor compatibility, egg moves, Pokédex "
       "entries)\n"},
      {"AXVE", nullptr, "Further tables:    decode (egg moves, Pokédex entries)\n"},
      {"BPEE", [](SpeciesRom& rom) { rom.image.set(rom.extras.tutorBits, {1}); },
       "Further tables:    tutor compatibility at 0x23100: species 0 has tutor bits"},
      {"BPRE", [](SpeciesRom& rom) { rom.image.set(rom.extras.pokedex + 0x0C, {7}); },
       "Further tables:    Pokédex entries at 0x24000: "},
      {"AXVE", [](SpeciesRom& rom) { rom.image.setWord(rom.extras.eggMoves + 2, 0x1000); },
       "Further tables:    egg moves at 0x22000: "},
  };
  for (const Case& check : cases) {
    SCOPED_TRACE(check.line);
    FurtherTablesCli game(check.code);
    if (check.damage != nullptr) {
      // The constructor has already written the ROM, so the damaged image must be written to
      // romPath again before info reads it.
      check.damage(game.rom);
      game.rom.image.writeTo(game.romPath);
    }
    const CliRun run = game.run({"info", game.romPath.string()});
    // A table that does not decode is a finding in the report, not a failure of the command, so
    // the status is 0 for the damaged games too.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(check.line), std::string::npos) << run.out;
  }
}

// Inputs an import refuses, each naming why, writing nothing.
TEST(FurtherTablesCli, BadInputsAreRefused) {
  struct Case {
    const char* name;
    const char* code;
    // Gets the whole array of species, not a single one, so an edit picks its species by number
    // less one.
    void (*edit)(Json& species, const FurtherTablesCli& game);
    const char* message;
  };
  const auto firstWithEggMoves = [](const FurtherTablesCli& game) {
    int id = 1;
    while (game.rom.eggMovesOf(id).empty())
      ++id;
    return id;
  };
  // The edits are function pointers and cannot capture a local variable. A static one can be used
  // inside them without a capture, which is why the helper is stored here a second time.
  static const auto withEggMoves = firstWithEggMoves;
  const Case cases[] = {
      {"an egg-move table that would outgrow its length", "BPRE",
       [](Json& species, const FurtherTablesCli& game) {
         // The test game's table is exactly full, and one more move takes one more halfword, which
         // gives the count of 1 in the message.
         species[withEggMoves(game) - 1]["eggMoves"].push_back(1);
       },
       "1 halfword more than the table's length"},
      {"11 egg moves", "BPRE",
       [](Json& species, const FurtherTablesCli& game) {
         Json& moves = species[withEggMoves(game) - 1]["eggMoves"];
         moves = Json::array();
         // One move above the limit of ten, so the refusal is about the species' own list and not
         // about the length of the table.
         for (int move = 1; move <= 11; ++move)
           moves.push_back(move);
       },
       "has 11 egg moves; the game reads at most 10"},
      {"a tutor member for Ruby", "AXVE",
       [](Json& species, const FurtherTablesCli&) { species[0]["tutors"] = Json::array({true}); },
       "the game has no move tutors"},
      {"a category of 12 characters", "BPRE",
       [](Json& species, const FurtherTablesCli&) {
         // Twelve letters would fill the field's 12 bytes and leave no room for the end mark, so
         // eleven is the most it can hold.
         species[0]["pokedex"]["category"] = "ABCDEFGHIJKL";
       },
       "has 12 characters; the game's field holds 11"},
      {"a description with a character the game lacks", "AXVE",
       [](Json& species, const FurtherTablesCli&) { species[0]["pokedex"]["description"] = "A{B"; },
       "the game has no character \"{\""},
      {"a fixed tutor changed", "BPRE",
       [](Json& species, const FurtherTablesCli&) { species[2]["fixedTutors"] = Json::array(); },
       "the game's code decides them"},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.name);
    FurtherTablesCli game(bad.code);
    const CliRun exported = game.run({"export", game.romPath.string()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    Json edited = Json::parse(exported.out);
    bad.edit(edited["species"], game);
    const std::filesystem::path json = game.folder / "e.json", out = game.folder / "new.gba";
    writeTextFile(json, edited.dump());
    const CliRun run =
        game.run({"import", game.romPath.string(), json.string(), "--out", out.string()});
    // Status 2 marks a refused import, and one bad value is enough to refuse all of it: no output
    // file may exist afterwards.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // tutors.csv given to Ruby, which has no tutors.
  FurtherTablesCli ruby("AXVE");
  const std::filesystem::path sheet = ruby.folder / "tutors.csv";
  // The sheet is well formed, so what is refused is the game's lack of tutors and not the shape of
  // the file.
  writeTextFile(sheet, "ID,Name,Tutor01,Fixed by the game\r\n1,SPECIES1,1,\r\n");
  const CliRun run = ruby.run({"import", ruby.romPath.string(), sheet.string(), "--dry-run",
                               "--out", (ruby.folder / "n.gba").string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("tutors.csv: the game has no move tutors"), std::string::npos) << run.err;
  // One species' egg moves given by two files.
  FurtherTablesCli fireRed("BPRE");
  // Both files need the name eggmoves.csv, so they are put in two folders. They say the same
  // thing, which shows that giving a species' moves twice is refused even without a contradiction.
  const std::filesystem::path first = fireRed.folder / "a" / "eggmoves.csv",
                              second = fireRed.folder / "b" / "eggmoves.csv";
  for (const std::filesystem::path& file : {first, second}) {
    std::filesystem::create_directories(file.parent_path());
    writeTextFile(file, "ID,Name,Position,Move\r\n1,SPECIES1,1,5\r\n");
  }
  const CliRun twice = fireRed.run({"import", fireRed.romPath.string(), first.string(),
                                    second.string(), "--out", (fireRed.folder / "n.gba").string()});
  EXPECT_EQ(twice.status, 2);
  // The message names the first file, so the user can find the other place where the moves were
  // given.
  EXPECT_NE(twice.err.find("the egg moves of species 1 are given already, at " + first.string()),
            std::string::npos)
      << twice.err;
}

} // namespace
} // namespace vendrel
