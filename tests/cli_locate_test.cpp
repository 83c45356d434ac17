/*
 * Runs the `locate` command of vendrel-cli on synthetic ROM images and checks its report, its
 * errors and the data files that `--write` leaves. Each test builds an image with known table
 * addresses or random bytes, writes it to a temporary folder and runs the CLI against the shipped
 * data folder, with a user's folder beside it where writing or reading back matters. Files written
 * by one run are the input of the next, so the order of runs inside a test counts: `info`,
 * `export` and the editor window must then treat the game as known. The refusal tests also check
 * that nothing was written.
 */
#include "tests/fixture/CliRun.h"
#include "tests/fixture/EditorHarness.h"
#include "tests/fixture/SpeciesRomRelease.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>

namespace vendrel {
namespace {

using testing::RomImage;

// The path comes from the build as a macro. Tests that pass it alone to runCli name no user's
// folder; those that write pass UserData::inis(), which sets one beside it.
const std::filesystem::path shippedInis = VENDREL_SHIPPED_INIS;

// FireRed 1.0's layout (inis/BPRE.ini and inis/tables/BPRE.ini) under a game code Vendrel
// does not know.
testing::ReleaseLayout frenchLikeFireRed() {
  // The base stats, evolutions, learnset pointers and TM/HM addresses that the tests expect, such
  // as 0x254784, are not set here, so they are the defaults of ReleaseLayout. A change of those
  // defaults breaks the expected texts below.
  testing::ReleaseLayout layout;
  layout.gameCode = "BPRF";
  layout.tables.learnsets = 0x100000;
  layout.names.speciesNames = 0x245EE0;
  layout.names.moveNames = 0x247094;
  layout.names.abilityNames = 0x24FC40;
  layout.names.nationalDex = 0x251FEE;
  // The report of `locate` has no row for items, so this address shows up in none of the expected
  // texts.
  layout.names.items = 0x3DB028;
  return layout;
}

// The whole output is compared, spacing and row order included, so a change to the report's
// wording or column width has to be made here too.
TEST(CliLocate, PrintsEachTableAndTheLinesOfTheDataFiles) {
  testing::TempFolder folder;
  const std::filesystem::path rom =
      testing::releaseImage(frenchLikeFireRed()).writeTo(folder / "rom.gba");
  const testing::CliRun run = testing::runCli({"locate", rom.string()}, shippedInis);
  EXPECT_EQ(run.status, 0) << run.err;
  // The offsets-file line does not repeat the table addresses: it skips record 0 of each table.
  // Evolutions give 0x259754 + 40 = 0x25977C, learnset pointers 0x25D7B4 + 4 = 0x25D7B8 and TM/HM
  // 0x252BC8 + 8 = 0x252BD0. Base stats lie one byte lower than that rule gives: 0x254784 + 28 - 1
  // = 0x25479F. The addresses under "Tables file:" are the table starts unchanged. The national
  // dex counts 411 records, one fewer than the 412 of the species tables.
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

// Both tables hold the same bytes, so their content cannot tell them apart. The choice must rest
// on how many words of the game point to each.
TEST(CliLocate, UsesTheCopyTheGameNamesBesideAStaleOne) {
  testing::TempFolder folder;
  RomImage image = testing::releaseImage(frenchLikeFireRed());
  constexpr std::int64_t old = 0x254784, copy = 0x7E0000;
  // 412 records of 28 bytes are 11536 (0x2D10) bytes, so the copy ends before 0x7E2D10. The old
  // table stays in place and still decodes.
  std::copy_n(image.bytes.begin() + old, 412 * 28, image.bytes.begin() + copy);
  for (std::int64_t pool = 0x2000; pool < 0x2400; pool += 4) {
    // A pointer to 0x254784 is stored low byte first, as 84 47 25 and then 08 for the ROM's
    // address space. The loop steps by whole 4-byte words. The report then counts 0 words for the
    // old table, so its three words all lie between 0x2000 and 0x2400.
    if (image.at(pool) == 0x84 && image.at(pool + 1) == 0x47 && image.at(pool + 2) == 0x25)
      image.setPointer(pool, copy);
  }
  const testing::CliRun run =
      testing::runCli({"locate", image.writeTo(folder / "rom.gba").string()}, shippedInis);
  EXPECT_EQ(run.status, 0) << run.err;
  // Both candidates are listed in address order, each with its verdict, so a user can see why the
  // lower one was passed over.
  EXPECT_NE(
      run.out.find("base stats         0x254784  412 records decode, named by 0 words; a "
                   "stale copy\n"
                   "base stats         0x7E0000  412 records decode, named by 3 words; used\n"),
      std::string::npos)
      << run.out;
  // The line follows the table that was used: 0x7E0000 + 28 - 1 = 0x7E001B. The other three
  // entries are the same as without the copy.
  EXPECT_NE(run.out.find("Offsets file:      &H7E001B,&H25977C,&H25D7B8,&H252BD0\n"),
            std::string::npos)
      << run.out;
}

TEST(CliLocate, SaysWhyWhenTheTablesAreNotThere) {
  testing::TempFolder folder;
  RomImage image(0x100000);
  // A fixed seed gives the same noise on each run and platform, since the standard defines the
  // output of mt19937. Unseeded noise could by chance hold something that decodes.
  std::mt19937 random(25);
  // The noise covers the header as well, so the game code is random too. Without `--write` that
  // does not matter, as no file has to be named after it.
  for (std::uint8_t& byte : image.bytes)
    byte = static_cast<std::uint8_t>(random());
  const std::filesystem::path rom = image.writeTo(folder / "noise.gba");
  const testing::CliRun run = testing::runCli({"locate", rom.string()}, shippedInis);
  EXPECT_EQ(run.status, 2);
  // The report still goes to standard output when the run fails, so the reason for each table can
  // be read there as well as in the error.
  EXPECT_NE(run.out.find("base stats         not found: no record of species 1 to 3"),
            std::string::npos)
      << run.out;
  // The error lists just the four tables the offsets-file line needs. Names and national dex are
  // missing from the noise too, but they belong to the tables file and do not cause the failure.
  EXPECT_EQ(run.err, "vendrel-cli: " + rom.string() +
                         ": no offsets-file line: base stats not found: no record of species 1 "
                         "to 3 at a 28-byte stride in the file; evolutions not found: no "
                         "evolution block of species 1 at a 40-byte stride in the file; learnset "
                         "pointers not found: no array of pointers whose entries 1 and 2 lead to "
                         "level 1 Tackle in the file; TM/HM not found: no table of 8-byte "
                         "machine rows in the file\n");

  // A ROM that cannot be opened ends with the same status 2 as one without tables, so only the
  // message tells the two apart.
  const testing::CliRun missing =
      testing::runCli({"locate", (folder / "missing.gba").string()}, shippedInis);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find((folder / "missing.gba").string() + ": cannot be opened"),
            std::string::npos)
      << missing.err;
}

// The user's data folder of a test, under its own XDG_DATA_HOME, with the shipped folder.
struct UserData {
  // The tests put their ROMs straight into this folder. That is outside user(), so files() does
  // not list them.
  testing::TempFolder folder;
  std::filesystem::path home() const { return folder / "data"; }
  // Nothing in this struct creates the folder. Tests rely on that when they check that a refused
  // run left no folder behind.
  std::filesystem::path user() const { return home() / "vendrel" / "inis"; }
  DataFolders inis() const { return DataFolders(shippedInis, user()); }
  std::string path(const std::string& name) const { return (user() / name).string(); }
  // The files of the user's folder, with the folder they lie in, sorted.
  std::vector<std::string> files() const {
    // A missing folder is a normal case here: the constructor that takes an error code reports it
    // instead of throwing, the loop is skipped and the list comes back empty.
    std::vector<std::string> names;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(user(), error);
         !error && entry != std::filesystem::recursive_directory_iterator(); ++entry)
      if (entry->is_regular_file())
        names.push_back(entry->path().lexically_relative(user()).string());
    // Directory iteration has no defined order, so the list is sorted to be comparable with a
    // literal one. Capitals sort before small letters and '.' before '_', which gives "BPRF.ini",
    // "BPRF_rev0.ini", "tables/BPRF.ini".
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The game code and version byte, and the header check byte that matches them.
void setHeader(RomImage& image, const std::string& code, std::uint8_t version) {
  // Code and version have to be in place before the sum below is taken, since both lie in the
  // summed range 0xA0 to 0xBC.
  image.set(0xAC, std::vector<std::uint8_t>(code.begin(), code.end()));
  image.set(0xBC, {version});
  unsigned sum = 0x19;
  for (std::int64_t at = 0xA0; at < 0xBD; ++at)
    sum += image.at(at);
  // The check byte brings the low byte of the sum to zero. With a sum of 0x3E5 the low byte is
  // 0xE5 and the check byte 0x100 - 0xE5 = 0x1B. With a low byte of zero the result 0x100 is cut
  // to 0.
  image.set(0xBD, {static_cast<std::uint8_t>(0x100 - (sum & 0xFF))});
}

// The French-like image with a header as a cartridge has it.
RomImage frenchImage() {
  RomImage image = testing::releaseImage(frenchLikeFireRed());
  setHeader(image, "BPRF", 0);
  return image;
}

// Load ROM in an editor over the data folders, as the window does; the messages it showed.
struct WindowLoad {
  // Empty after a successful load. If there is a message, the fields below stay empty strings, so
  // tests look at this list first.
  std::vector<std::string> messages;
  std::string baseStats, evolutions, learnsetPointers, tmHm; // Text8, Text9, Text17, Text54
  std::string firstHp;                                       // Text1 for internal species 1
};

WindowLoad loadInWindow(const DataFolders& inis, const std::filesystem::path& rom) {
  // Dialog and notifier are declared before the editor that is given them, so they are destroyed
  // after it.
  testing::ScriptedDialog dialog;
  testing::CapturingNotifier notifier;
  Editor editor(inis, dialog, notifier);
  bindEvents(editor);
  WindowLoad load;
  // A failed start-up returns through the same message list as a refused ROM, so callers need to
  // check one place only.
  if (!editor.startUp()) {
    load.messages = notifier.messages;
    return load;
  }
  // The answer must be set before the click, because the click runs the load that needs the path.
  dialog.answer = rom.string();
  Form1& form = editor.form();
  form.load_rom.userClick();
  load.messages = notifier.messages;
  if (!load.messages.empty())
    return load;
  load.baseStats = form.Text8.text();
  load.evolutions = form.Text9.text();
  load.learnsetPointers = form.Text17.text();
  load.tmHm = form.Text54.text();
  // The list starts at internal species 1, not at the empty record 0, so index 0 is the species
  // whose HP is read next.
  form.Combo7.userPick(0);
  load.firstHp = form.Text1.text();
  return load;
}

// The files end their lines with CR LF, while the report on standard output uses LF alone. The
// same values therefore need separate literals.
const char* const frenchLine = "&H25479F,&H25977C,&H25D7B8,&H252BD0\r\n";
const char* const frenchTables = "species_names=&H245EE0\r\nmove_names=&H247094\r\n"
                                 "ability_names=&H24FC40\r\nnational_dex=&H251FEE\r\n";
// The note appears in two places: in the output of `info`, and after the ROM's path on the error
// stream of `export` and `diff`.
const std::string foundNote =
    "tables found by their structure; `vendrel-cli locate --write` keeps them";

TEST(CliLocate, WriteMakesTheGameKnownToEveryCommandAndToTheWindow) {
  UserData data;
  const std::filesystem::path rom = frenchImage().writeTo(data.folder / "rom.gba");
  // Read before the first command runs, as the reference for the check that `--write` leaves the
  // ROM alone.
  const std::vector<std::uint8_t> romBytes = testing::readFileBytes(rom);

  const testing::CliRun located = testing::runCli({"locate", rom.string(), "--write"}, data.inis());
  ASSERT_EQ(located.status, 0) << located.err;
  EXPECT_NE(located.out.find("Offsets file:      &H25479F,&H25977C,&H25D7B8,&H252BD0\n"
                             "Tables file:\n"
                             "  species_names=&H245EE0\n"),
            std::string::npos)
      << located.out;
  EXPECT_NE(located.out.find("  national_dex=&H251FEE\n"
                             "Written:           " +
                             data.path("BPRF.ini") +
                             "\nWritten:           " + data.path("BPRF_rev0.ini") +
                             "\nWritten:           " + data.path("tables/BPRF.ini") + "\n"),
            std::string::npos)
      << located.out;
  EXPECT_EQ(located.err, "");
  // For version 0 the offsets line is written twice, under the plain game code and under the
  // `_rev0` name, but the tables file only once, under the plain code.
  EXPECT_EQ(data.files(),
            (std::vector<std::string>{"BPRF.ini", "BPRF_rev0.ini", "tables/BPRF.ini"}));
  EXPECT_EQ(testing::fileText(data.user() / "BPRF.ini"), frenchLine);
  EXPECT_EQ(testing::fileText(data.user() / "BPRF_rev0.ini"), frenchLine);
  EXPECT_EQ(testing::fileText(data.user() / "tables" / "BPRF.ini"), frenchTables);
  EXPECT_EQ(testing::readFileBytes(rom), romBytes); // nothing is written into the ROM

  // Every command reads it as a known game now, through the files written.
  const testing::CliRun info = testing::runCli({"info", rom.string()}, data.inis());
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Offsets file:      " + data.path("BPRF.ini") + "\n" +
                          "Tables file:       " + data.path("tables/BPRF.ini") + "\n"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("Species data:      looks like species data"), std::string::npos)
      << info.out;
  EXPECT_EQ(info.err, "");
  // An empty error stream is part of the proof: for a game without data files, `export` prints a
  // note there that its tables were found by structure.
  const testing::CliRun exported = testing::runCli({"export", rom.string()}, data.inis());
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  const nlohmann::json document = nlohmann::json::parse(exported.out);
  // Entry 0 of the exported array is internal species 1, so the empty record 0 is not exported.
  EXPECT_EQ(document["species"][0]["name"], "SPECIES1");
  EXPECT_EQ(document["species"][0]["baseStats"]["hp"], 45);

  // The window loads it through the same files.
  const WindowLoad window = loadInWindow(data.inis(), rom);
  // The streamed front() is evaluated only when the assertion fails, and then the list is not
  // empty.
  ASSERT_TRUE(window.messages.empty()) << window.messages.front();
  EXPECT_EQ(window.baseStats, "&H25479F");
  EXPECT_EQ(window.evolutions, "&H25977C");
  EXPECT_EQ(window.learnsetPointers, "&H25D7B8");
  EXPECT_EQ(window.tmHm, "&H252BD0");
  EXPECT_EQ(window.firstHp, "45");

  // Another version of the game is refused until its own tables are located.
  RomImage otherVersion = frenchImage();
  setHeader(otherVersion, "BPRF", 1);
  const std::filesystem::path other = otherVersion.writeTo(data.folder / "rev1.gba");
  const testing::CliRun refused = testing::runCli({"info", other.string()}, data.inis());
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "vendrel-cli: " + other.string() +
                             ": is revision 1 of game \"BPRF\", whose tables lie elsewhere than "
                             "in other revisions, and \"" +
                             (shippedInis / "BPRF_rev1.ini").string() +
                             "\" is missing; `vendrel-cli locate --write` finds the tables of "
                             "such a ROM by their structure and writes that file\n");
  const WindowLoad refusedWindow = loadInWindow(data.inis(), other);
  ASSERT_EQ(refusedWindow.messages.size(), 1u);
  EXPECT_NE(refusedWindow.messages.front().find("`vendrel-cli locate --write`"), std::string::npos)
      << refusedWindow.messages.front();
}

// A version other than 0 gets neither a plain BPRF.ini nor a plain tables file: both names carry
// the `_rev2` suffix. Its addresses therefore cannot be taken for those of another version.
TEST(CliLocate, WritesTheFilesOfTheVersionItFinds) {
  UserData data;
  RomImage image = frenchImage();
  setHeader(image, "BPRF", 2);
  const std::filesystem::path rom = image.writeTo(data.folder / "rom.gba");
  const testing::CliRun located = testing::runCli({"locate", rom.string(), "--write"}, data.inis());
  ASSERT_EQ(located.status, 0) << located.err;
  EXPECT_EQ(data.files(), (std::vector<std::string>{"BPRF_rev2.ini", "tables/BPRF_rev2.ini"}));
  EXPECT_EQ(testing::fileText(data.user() / "BPRF_rev2.ini"), frenchLine);
  EXPECT_EQ(testing::fileText(data.user() / "tables" / "BPRF_rev2.ini"), frenchTables);
  const testing::CliRun info = testing::runCli({"info", rom.string()}, data.inis());
  // The status is not asserted, so the error text is streamed as well to show why a line is
  // missing.
  EXPECT_NE(info.out.find("Offsets file:      " + data.path("BPRF_rev2.ini") + "\n"),
            std::string::npos)
      << info.out << info.err;
  EXPECT_TRUE(loadInWindow(data.inis(), rom).messages.empty());
}

TEST(CliLocate, WritesOnlyTheTablesFoundOfAJapaneseLikeGame) {
  UserData data;
  testing::ReleaseLayout layout = frenchLikeFireRed();
  layout.nameSize = 6; // the Japanese releases' names, which are not searched
  RomImage image = testing::releaseImage(layout);
  setHeader(image, "BPRJ", 0);
  const std::filesystem::path rom = image.writeTo(data.folder / "rom.gba");
  const testing::CliRun located = testing::runCli({"locate", rom.string(), "--write"}, data.inis());
  // Name tables that are not found do not fail the run. The four tables of the offsets-file line
  // are enough for status 0 and for writing.
  ASSERT_EQ(located.status, 0) << located.err;
  EXPECT_NE(located.out.find("species names      not found: no 11-byte name record of ten 0xAC "
                             "and an 0xFF in the file; the Japanese releases use 6-byte names, "
                             "which are not searched\n"),
            std::string::npos)
      << located.out;
  EXPECT_EQ(testing::fileText(data.user() / "BPRJ.ini"), frenchLine);
  // A table that was not found gets no line at all, so species, move and ability names are simply
  // left out of the file.
  EXPECT_EQ(testing::fileText(data.user() / "tables" / "BPRJ.ini"), "national_dex=&H251FEE\r\n");
  const WindowLoad window = loadInWindow(data.inis(), rom);
  ASSERT_TRUE(window.messages.empty()) << window.messages.front();
  EXPECT_EQ(window.firstHp, "45");
}

TEST(CliLocate, WriteReplacesAFileThatIsThereOnlyWithForce) {
  UserData data;
  const std::filesystem::path rom = frenchImage().writeTo(data.folder / "rom.gba");
  // The user's folder does not exist in a fresh UserData, so it is created here together with its
  // parents.
  std::filesystem::create_directories(data.user() / "tables");
  // The address differs from the located 0x245EE0, so the text shows whether the file was kept or
  // replaced.
  const std::string own = "species_names=&H100\r\n";
  testing::writeTextFile(data.user() / "tables" / "BPRF.ini", own);

  const testing::CliRun refused = testing::runCli({"locate", rom.string(), "--write"}, data.inis());
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "vendrel-cli: " + data.path("tables/BPRF.ini") +
                             ": is there already: nothing written; --force replaces it\n");
  // Only the tables file was in the way, yet the two offsets files are not written either. The
  // check for existing files has to come before the first write, or a refused run would leave half
  // a set.
  EXPECT_EQ(data.files(), std::vector<std::string>{"tables/BPRF.ini"});
  EXPECT_EQ(testing::fileText(data.user() / "tables" / "BPRF.ini"), own);

  const testing::CliRun forced =
      testing::runCli({"locate", rom.string(), "--write", "--force"}, data.inis());
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(data.files(),
            (std::vector<std::string>{"BPRF.ini", "BPRF_rev0.ini", "tables/BPRF.ini"}));
  EXPECT_EQ(testing::fileText(data.user() / "tables" / "BPRF.ini"), frenchTables);

  // --force alone writes nothing: it goes with --write.
  const testing::CliRun alone = testing::runCli({"locate", rom.string(), "--force"}, data.inis());
  EXPECT_EQ(alone.status, 2);
  EXPECT_NE(alone.err.find("--force requires --write"), std::string::npos) << alone.err;
}

// A game the shipped folder knows keeps its shipped files, with their items, free space and
// pictures, unless --force puts the user's in their place.
TEST(CliLocate, WriteKeepsTheShippedFilesOfAKnownGameUnlessForced) {
  UserData data;
  RomImage image = testing::releaseImage(frenchLikeFireRed());
  setHeader(image, "BPRE", 0);
  const std::filesystem::path rom = image.writeTo(data.folder / "rom.gba");
  // The user's folder is still empty, so it is the shipped BPRE.ini alone that blocks the write.
  const testing::CliRun refused = testing::runCli({"locate", rom.string(), "--write"}, data.inis());
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "vendrel-cli: " + (shippedInis / "BPRE.ini").string() +
                             ": is there already, in the shipped data folder: nothing written; "
                             "--force writes a file of the user's in its place\n");
  // Not even the empty folder may be left behind, so the refusal has to come before any directory
  // is created.
  EXPECT_FALSE(std::filesystem::exists(data.user()));

  const testing::CliRun forced =
      testing::runCli({"locate", rom.string(), "--write", "--force"}, data.inis());
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(forced.out.find("Written:           " + data.path("BPRE.ini") +
                            " (in place of the shipped " + (shippedInis / "BPRE.ini").string() +
                            ")\n"),
            std::string::npos)
      << forced.out;
  // The shipped offsets file and the one written are the same line.
  EXPECT_EQ(testing::fileText(data.user() / "BPRE.ini"),
            testing::fileText(shippedInis / "BPRE.ini"));
}

TEST(CliLocate, WriteRefusesWhatNoFileCanBeNamedAfterOrNoTableResolves) {
  struct Case {
    const char* name;
    std::function<void(RomImage&)> change;
    std::string error; // after "vendrel-cli: ROM: "
  };
  // Each case changes one thing in an image that would otherwise be accepted. The first two spoil
  // the file name, the last two leave the base stats without a single answer.
  const Case cases[] = {
      {"a game code with a dash", [](RomImage& image) { setHeader(image, "BP-F", 0); },
       "nothing written: its game code at 0xAC, \"BP-F\", is not four letters or digits, so no "
       "data file can be named after it"},
      {"a game code of control bytes",
       [](RomImage& image) {
         // Only the code is cleared; the check byte still belongs to "BPRF". The message is about
         // the code alone and shows each zero byte as '?'.
         image.set(0xAC, {0, 0, 0, 0});
       },
       "nothing written: its game code at 0xAC, \"????\", is not four letters or digits, so no "
       "data file can be named after it"},
      {"two base-stats tables the game's words name",
       [](RomImage& image) {
         std::copy_n(image.bytes.begin() + 0x254784, 412 * 28, image.bytes.begin() + 0x7E0000);
         // The word lies past the copy, which ends before 0x7E2D10, so it does not damage a
         // record. The old table keeps its three words against this single one, and that majority
         // must not decide: two tables that are both named count as a tie.
         image.setPointer(0x7F0000, 0x7E0000);
       },
       "nothing written, no offsets-file line: base stats found at 0x254784 and 0x7E0000, and "
       "the game's words name more than one of them"},
      {"a stale copy no word names beside a live table no word names",
       [](RomImage& image) {
         std::copy_n(image.bytes.begin() + 0x254784, 412 * 28, image.bytes.begin() + 0x7E0000);
         // This scan covers the whole image, not just the pool, so it also compares the top byte
         // 08. Data that merely shares the three lower bytes is left alone. With the words
         // cleared, neither table is named and both still decode, so there is nothing to choose
         // by.
         for (std::int64_t at = 0; at + 4 <= static_cast<std::int64_t>(image.bytes.size()); at += 4)
           if (image.at(at) == 0x84 && image.at(at + 1) == 0x47 && image.at(at + 2) == 0x25 &&
               image.at(at + 3) == 0x08)
             image.set(at, {0, 0, 0, 0});
       },
       "nothing written, no offsets-file line: base stats found at 0x254784 and 0x7E0000, and "
       "no word of the game names any of them"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps a file written by one case from causing or hiding the
    // refusal of the next.
    UserData data;
    RomImage image = frenchImage();
    c.change(image);
    const std::filesystem::path rom = image.writeTo(data.folder / "rom.gba");
    const testing::CliRun run = testing::runCli({"locate", rom.string(), "--write"}, data.inis());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vendrel-cli: " + rom.string() + ": " + c.error + "\n");
    // Checked per case, because a message that says "nothing written" could still follow a partial
    // write.
    EXPECT_FALSE(std::filesystem::exists(data.user()));
  }
}

// Reading may rely on tables found by structure, because a wrong guess changes nothing. Importing
// writes into the ROM, so it demands a data file that names the tables.
TEST(CliLocate, ReadCommandsFindTheTablesOfAnUnknownGameAndImportRefuses) {
  UserData data;
  const std::filesystem::path rom = frenchImage().writeTo(data.folder / "rom.gba");
  const std::vector<std::uint8_t> romBytes = testing::readFileBytes(rom);
  const std::string note = "vendrel-cli: " + rom.string() + ": " + foundNote + "\n";

  const testing::CliRun info = testing::runCli({"info", rom.string()}, data.inis());
  ASSERT_EQ(info.status, 0) << info.err;
  // `info` puts the note where the path of the offsets file would stand, so its output says where
  // the addresses came from.
  EXPECT_NE(info.out.find("Offsets file:      none: " + foundNote + "\nTables file:       none\n"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("Base stats:        0x254784"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Species data:      looks like species data"), std::string::npos)
      << info.out;

  const testing::CliRun exported = testing::runCli({"export", rom.string()}, data.inis());
  ASSERT_EQ(exported.status, 0) << exported.err;
  // The note goes to the error stream, which keeps standard output pure JSON for the parse below.
  EXPECT_EQ(exported.err, note);
  EXPECT_EQ(nlohmann::json::parse(exported.out)["species"][0]["name"], "SPECIES1");

  const testing::CliRun diff =
      testing::runCli({"diff", rom.string(), rom.string(), "--format", "json"}, data.inis());
  EXPECT_EQ(diff.status, 0) << diff.err;
  // The same ROM is given twice and each side is loaded by itself, so the note comes twice.
  EXPECT_EQ(diff.err, note + note);
  EXPECT_TRUE(nlohmann::json::accept(diff.out)) << diff.out;

  testing::writeTextFile(data.folder / "edit.json", "{\"species\": []}");
  // With `--in-place` and `--no-backup` the ROM itself would be the file written, so the byte
  // comparison afterwards shows that the refusal came before any write.
  const testing::CliRun imported = testing::runCli(
      {"import", rom.string(), (data.folder / "edit.json").string(), "--in-place", "--no-backup"},
      data.inis());
  EXPECT_EQ(imported.status, 2);
  EXPECT_EQ(imported.err, "vendrel-cli: " + rom.string() +
                              ": has the game code \"BPRF\", for which the data folder holds no "
                              "\"BPRF.ini\" (" +
                              shippedInis.string() +
                              "); `vendrel-cli locate --write` finds the tables of such a ROM by "
                              "their structure and writes that file; an import writes only into "
                              "tables a data file names\n");
  EXPECT_EQ(testing::readFileBytes(rom), romBytes);

  // The window's refusal names the command that makes the game known.
  const WindowLoad window = loadInWindow(data.inis(), rom);
  // Unlike the read commands, the window does not fall back to a search by structure: it shows one
  // message and loads nothing.
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_NE(window.messages.front().find("no \"BPRF.ini\""), std::string::npos)
      << window.messages.front();
  EXPECT_NE(window.messages.front().find("`vendrel-cli locate --write` finds the tables"),
            std::string::npos)
      << window.messages.front();

  // Random data of an unknown code: the read commands say that nothing was found either.
  RomImage noise(0x100000, "NOIS");
  std::mt19937 random(25);
  // The noise starts at 0xC0, behind the header, so the game code "NOIS" at 0xAC survives and the
  // error can name the missing file.
  for (std::size_t at = 0xC0; at < noise.bytes.size(); ++at)
    noise.bytes[at] = static_cast<std::uint8_t>(random());
  const std::filesystem::path noiseRom = noise.writeTo(data.folder / "noise.gba");
  const testing::CliRun nothing = testing::runCli({"info", noiseRom.string()}, data.inis());
  EXPECT_EQ(nothing.status, 2);
  EXPECT_NE(nothing.err.find("no \"NOIS.ini\""), std::string::npos) << nothing.err;
  // The error joins both reasons, the missing data file and the failed search, so the user is not
  // sent to `locate --write` in vain.
  EXPECT_NE(nothing.err.find(", and its tables are not found by their structure either: base "
                             "stats not found: no record of species 1 to 3"),
            std::string::npos)
      << nothing.err;
}

// The built program writes into the user's folder of XDG_DATA_HOME and then reads it there.
TEST(CliLocate, TheProgramWritesIntoTheUsersFolderOfXdgDataHome) {
  UserData data;
  const std::filesystem::path rom = frenchImage().writeTo(data.folder / "rom.gba");
  // The other tests hand the data folders over as an argument; here the program must work out the
  // user's folder from the environment. The assignment in front of the command holds for that one
  // command only, and the quotes keep paths with spaces whole.
  const std::string program =
      "XDG_DATA_HOME='" + data.home().string() + "' " + VENDREL_CLI_PROGRAM + " ";
  std::string output;
  // `2>&1` joins the error stream to the captured output, so a failure shows the program's own
  // message.
  EXPECT_EQ(
      testing::runShellCommand(program + "locate --write '" + rom.string() + "' 2>&1", output), 0)
      << output;
  EXPECT_EQ(testing::fileText(data.user() / "BPRF.ini"), frenchLine);
  // The string is used again for the second run. Clearing it keeps text of the first run out of
  // the check below.
  output.clear();
  EXPECT_EQ(testing::runShellCommand(program + "info '" + rom.string() + "' 2>&1", output), 0)
      << output;
  EXPECT_NE(output.find("Offsets file:      " + data.path("BPRF.ini") + "\n"), std::string::npos)
      << output;
}

} // namespace
} // namespace vendrel
