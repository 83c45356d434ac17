/*
 * Checks how the editor starts up from its list files and how it takes in a ROM, above all that a
 * refused load leaves the earlier state standing. A test writes an image, and where needed an
 * offsets file named after its game code, into a temporary folder and then loads the image through
 * the form. The offsets file has to be there before the load. Most refusals are proved by a
 * snapshot taken before the load and compared after it, together with the one message the notifier
 * caught. The later tables use FireRed images whose tables were moved or reshaped.
 */
#include "tests/fixture/EditorHarness.h"
#include "tests/fixture/RowName.h"
#include "tests/fixture/SpeciesRomExpanded.h"
#include "tests/fixture/SpeciesRomTables.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace vendrel {
namespace {

using namespace vendrel::testing;

// The list sizes all differ, so a chooser filled from the wrong list shows a wrong count. Combo1
// and Combo2 share the types. Text10 and Text11 still hold their own names, which shows that
// selecting slot one read no record.
TEST(StartUpTest, FillsTheChoosersAndShowsSlotOneWithoutReadingAnything) {
  EditorHarness harness(ListSizes{
      .species = 3, .targets = 4, .items = 5, .types = 2, .methods = 6, .moves = 7, .tms = 8});
  ASSERT_TRUE(harness.started);
  Form1& form = harness.form();
  EXPECT_EQ(form.Combo7.count(), 3);
  EXPECT_EQ(form.Combo6.count(), 4);
  EXPECT_EQ(form.Combo5.count(), 5);
  EXPECT_EQ(form.Combo1.entries(), form.Combo2.entries());
  EXPECT_EQ(form.Combo1.count(), 2);
  EXPECT_EQ(form.Combo4.count(), 6);
  EXPECT_EQ(form.Combo8.count(), 7);
  EXPECT_EQ(form.List1.count(), 8);
  EXPECT_EQ(form.Combo7.entry(2), "Species 2");
  for (const ComboBox* chooser : {&form.Combo7, &form.Combo6, &form.Combo5, &form.Combo1,
                                  &form.Combo2, &form.Combo4, &form.Combo8})
    EXPECT_EQ(chooser->listIndex(), -1) << chooser->name();
  EXPECT_EQ(form.Combo3.listIndex(), 0);
  EXPECT_EQ(form.Text10.text(), "Text10") << "the evolution reader stopped at its first step";
  EXPECT_EQ(form.Text11.text(), "Text11");
  EXPECT_TRUE(harness.notifier.messages.empty());
}

// Each of the three files is broken in each of three ways, in a fresh folder, so a start-up meets
// one fault at a time and must report it in one message.
TEST(StartUpTest, AMissingEmptyOrOversizedListFileStopsStartUpNamingTheFileAndWhy) {
  enum class Broken { Missing, Empty, Oversized };
  const struct {
    Broken how;
    const char* reason;
  } ways[] = {{Broken::Missing, "is missing"},
              {Broken::Empty, "holds no name"},
              {Broken::Oversized, "is larger than 16 MiB"}};
  for (const char* broken : {"pokemon.ini", "types.ini", "tms.ini"}) {
    for (const auto& way : ways) {
      TempFolder folder;
      writeTestInis(folder / "inis");
      const auto file = folder / "inis" / broken;
      // A lone line break makes a file that exists but holds no name. The oversized file starts
      // with a good name and has 6 bytes more than 16 MiB, so its size is the only reason to
      // refuse it.
      if (way.how == Broken::Missing)
        std::filesystem::remove(file);
      else if (way.how == Broken::Empty)
        writeTextFile(file, "\r\n");
      else
        writeTextFile(file, std::string("Name\r\n").append(16 << 20, '\n'));
      ScriptedDialog dialog;
      CapturingNotifier notifier;
      // The editor is built by hand because the list file has to be broken before start-up reads
      // it.
      Editor editor(folder / "inis", dialog, notifier);
      bindEvents(editor);
      EXPECT_FALSE(editor.startUp()) << broken;
      ASSERT_EQ(notifier.messages.size(), 1u) << broken;
      const std::string named = '"' + file.string() + "\" " + way.reason;
      EXPECT_NE(notifier.messages[0].find(named), std::string::npos) << notifier.messages[0];
    }
  }
}

struct LoadHarness : EditorHarness {
  // The state a load may change, to compare before and after a refused load.
  struct Snapshot {
    // A load touches more than this: the captions of Label13 and Label14 are not compared. A new
    // member must also be added in snapshot(), in the same order.
    std::string romPath, text8, text9, text17, text54;
    bool saveEnabled, panelEnabled, speciesEnabled;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    Form1& f = form();
    return {state().romPath, f.Text8.text(),       f.Text9.text(),     f.Text17.text(),
            f.Text54.text(), f.save_rom.enabled(), f.Frame2.enabled(), f.Combo7.enabled()};
  }
};

TEST(LoadRomTest, ASuccessfulLoadStoresTheBasesAndEnablesEditing) {
  LoadHarness harness;
  const auto file = harness.writeRom();
  harness.load(file);
  Form1& form = harness.form();
  EXPECT_EQ(harness.dialog.lastTitle, "Open a ROM...");
  // The title has 11 letters and a NUL. The length is given because a string built from the
  // literal alone would end at the NUL and lose the twelfth byte.
  EXPECT_EQ(form.Label13.caption(), std::string("VENDRELTEST\0", 12)) << "all 12 bytes";
  EXPECT_EQ(form.Label14.caption(), "TEST");
  const TestTables tables;
  EXPECT_EQ(form.Text8.text() + "," + form.Text9.text() + "," + form.Text17.text() + "," +
                form.Text54.text() + "\r\n",
            tables.offsetsFileText())
      << "the fields are stored as written, prefix included";
  EXPECT_TRUE(form.save_rom.enabled());
  EXPECT_TRUE(form.Frame2.enabled());
  EXPECT_TRUE(form.Combo7.enabled());
  EXPECT_EQ(form.Combo7.listIndex(), -1) << "no species is chosen by a load";
  EXPECT_EQ(form.Text1.text(), "") << "no record is read by a load";
  EXPECT_EQ(harness.state().romPath, file.string());
  EXPECT_TRUE(harness.notifier.messages.empty());
}

// An empty dialog answer stands for cancel. It is tried with nothing open, where editing must stay
// off, and again with a ROM open, which must stay as it was.
TEST(LoadRomTest, CancelChangesNothingBeforeAndAfterAGoodLoad) {
  LoadHarness harness;
  const auto before = harness.snapshot();
  harness.dialog.answer.reset();
  harness.form().load_rom.userClick();
  EXPECT_EQ(harness.snapshot(), before);
  EXPECT_FALSE(harness.form().Frame2.enabled());

  harness.load(harness.writeRom());
  const auto loaded = harness.snapshot();
  harness.dialog.answer.reset();
  harness.form().load_rom.userClick();
  EXPECT_EQ(harness.snapshot(), loaded);
  EXPECT_TRUE(harness.notifier.messages.empty()) << "cancel says nothing";
}

struct FailedLoadCase {
  const char* what;
  // 0 writes no image, which leaves the file missing or makes room for the folder; 1 stands for an
  // empty file; any other value is the image's length in bytes.
  std::size_t size;
  std::string gameCode;
  std::string offsetsFile; // written as "<gameCode>.ini" when not empty
  bool makeFolder;
  const char* reason;
  // A complete offsets file that the code would reach as a path, relative to the data folder.
  std::string reachable;
};

std::vector<FailedLoadCase> failedLoadCases() {
  // 191 bytes is one short of the 192-byte header. The rows with a reachable file put a complete
  // offsets file where the raw code would lead, so the refusal must come from the code itself and
  // not from a missing file. In the NUL row that path is X, because a C string made from the code
  // and .ini ends at the first NUL.
  return {
      {"a missing file", 0, "", "", false, "cannot be opened", ""},
      {"a folder", 0, "", "", true, "cannot be opened", ""},
      {"an empty file", 1, "TEST", "", false, "too short", ""},
      {"176 bytes", 176, "TEST", "", false, "too short", ""},
      {"191 bytes", 191, "TEST", "", false, "too short", ""},
      {"no offsets file", 0x400, "ZZZZ", "", false, "ZZZZ.ini", ""},
      {"a game code with a dot", 0x400, "TE.T", "", false, "no", ""},
      {"a game code with a slash", 0x400, "TE/T", "", false, "no", ""},
      {"a game code with a blank", 0x400, "TE T", "", false, "no", ""},
      {"a code that climbs out of the data folder", 0x400, "../X", "", false, "<code>.ini",
       "../X.ini"},
      {"a code with backslashes", 0x400, "..\\X", "", false, "<code>.ini", "..\\X.ini"},
      {"a code cut short by NULs", 0x400, std::string("X\0\0\0", 4), "", false, "<code>.ini", "X"},
      {"five fields", 0x400, "FIVE", "1,2,3,4,5\r\n", false, "incomplete", ""},
      {"three fields", 0x400, "THRE", "1,2,3\r\n", false, "incomplete", ""},
  };
}

// Each case once as the first load and once after a good load.
class FailedLoads : public ::testing::TestWithParam<std::tuple<bool, FailedLoadCase>> {};

TEST_P(FailedLoads, KeepThePreviousRomAndSayWhyNamingTheFile) {
  const auto& [afterGoodLoad, c] = GetParam();
  LoadHarness harness;
  if (afterGoodLoad)
    harness.load(harness.writeRom("good.gba"));
  const auto before = harness.snapshot();
  const auto file = harness.folder / "chosen.gba";
  if (c.makeFolder) {
    std::filesystem::create_directory(file);
  } else if (c.size > 0) {
    RomImage image(c.size, c.gameCode);
    if (c.size == 1)
      image.bytes.clear();
    image.writeTo(file);
  }
  if (!c.offsetsFile.empty())
    writeTextFile(harness.inis() / (c.gameCode + ".ini"), c.offsetsFile);
  if (!c.reachable.empty())
    writeTextFile(harness.inis() / c.reachable, "&H100,&H200,&H300,&H400\r\n");
  harness.load(file);
  EXPECT_EQ(harness.snapshot(), before) << c.what;
  ASSERT_EQ(harness.notifier.messages.size(), 1u) << c.what;
  const std::string& message = harness.notifier.messages[0];
  EXPECT_NE(message.find(file.string()), std::string::npos) << message;
  EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  EXPECT_NE(message.find(afterGoodLoad ? "good.gba\" stays open" : "No ROM is open"),
            std::string::npos)
      << message;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FailedLoads,
    ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(failedLoadCases())),
    [](const ::testing::TestParamInfo<std::tuple<bool, FailedLoadCase>>& info) {
      // The prefix keeps the names of the two runs of a case apart, since test names within a
      // suite must be unique.
      return std::string(std::get<0>(info.param) ? "AfterAGoodLoad" : "AsTheFirstLoad") +
             testing::rowName(std::get<1>(info.param).what);
    });

// Sets the header's check byte at 0xBD to -(0x19 + the sum of 0xA0 to 0xBC) mod 256, or to a
// value off by one.
void setHeaderCheck(RomImage& image, bool holds) {
  unsigned sum = 0x19;
  for (std::int64_t offset = 0xA0; offset <= 0xBC; ++offset)
    sum += image.at(offset);
  // A sum ending in 0x19 gives 0x100 - 0x19 = 0xE7. A sum ending in 0x00 gives 0x100, which the
  // cast turns into 0. The title and code lie in the summed range, so they must be set before this
  // is called.
  image.set(0xBD, {static_cast<std::uint8_t>(0x100 - (sum & 0xFF) + (holds ? 0 : 1))});
}

// The hint needs both signs together: a code without usable offsets and a failed check. With a
// good check the ZZZZ image is still refused but not called a non-ROM, and TEST loads even with a
// bad check because its offsets file exists.
TEST(LoadRomTest, AnUnknownGameCodeWithAFailedHeaderCheckDoesNotLookLikeARom) {
  constexpr const char* notARom = "does not look like a Game Boy Advance ROM";
  const struct {
    const char* gameCode;
    bool checkHolds;
    bool loads;
    bool saysNotARom;
  } cases[] = {
      {"ZZZZ", false, false, true}, {"ZZZZ", true, false, false}, {"Z/ZZ", false, false, true},
      {"TEST", false, true, false}, {"TEST", true, true, false},
  };
  for (const auto& c : cases) {
    LoadHarness harness;
    RomImage image(0x400, c.gameCode, "SOME TITLE");
    setHeaderCheck(image, c.checkHolds);
    harness.load(image.writeTo(harness.folder / "chosen.gba"));
    const std::string what = std::string(c.gameCode) + (c.checkHolds ? ", check holds" : "");
    EXPECT_EQ(harness.form().Combo7.enabled(), c.loads) << what;
    const std::string message =
        harness.notifier.messages.empty() ? "" : harness.notifier.messages[0];
    EXPECT_EQ(message.find(notARom) != std::string::npos, c.saysNotARom) << message;
  }
}

// 192 bytes is the smallest size that loads. The title fills all 12 bytes from 0xA0 and has no
// NUL, so reading one byte too many would pull the first letter of the code into the caption.
TEST(LoadRomTest, AWholeHeaderOf192BytesLoadsAndTheCodeComesFrom0xAC) {
  LoadHarness harness;
  RomImage image(192, "TEST", "ABCDEFGHIJKL");
  harness.load(image.writeTo(harness.folder / "header.gba"));
  EXPECT_TRUE(harness.form().Combo7.enabled());
  EXPECT_EQ(harness.form().Label13.caption(), "ABCDEFGHIJKL");
  EXPECT_EQ(harness.form().Label14.caption(), "TEST");
}

// Once a file for any revision of TEST exists, the plain TEST.ini no longer serves a revision
// without its own. Revision 1 takes &H100 from its file; revision 2 is refused, names the file it
// lacks and leaves revision 1 open.
TEST(LoadRomTest, ARevisionOfAGameWithRevisionFilesNeedsItsOwnFile) {
  LoadHarness harness;
  writeTextFile(harness.inis() / "TEST_rev1.ini", "&H100,&H200,&H300,&H400\r\n");
  RomImage revision1(0x400, "TEST", "REV", 1);
  harness.load(revision1.writeTo(harness.folder / "rev1.gba"));
  EXPECT_EQ(harness.form().Text8.text(), "&H100");

  RomImage revision2(0x400, "TEST", "REV", 2);
  const auto file = revision2.writeTo(harness.folder / "rev2.gba");
  harness.load(file);
  EXPECT_EQ(harness.state().romPath, (harness.folder / "rev1.gba").string());
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  EXPECT_NE(harness.notifier.messages[0].find("TEST_rev2.ini"), std::string::npos);
}

// Saving it is refused: see the permission rows of the bad-input table.
TEST(LoadRomTest, AReadOnlyFileLoads) {
  // Permission bits do not hold root back, so the test would prove nothing there.
  if (::geteuid() == 0)
    GTEST_SKIP() << "root writes read-only files";
  LoadHarness harness;
  const auto file = harness.writeRom();
  ::chmod(file.c_str(), 0444);
  harness.load(file);
  EXPECT_TRUE(harness.form().Combo7.enabled());
}

// A FireRed image whose base-stats, evolution, learnset-pointer or TM/HM table the game reads
// elsewhere than the offsets file says is refused, naming the table and both starts; tables the
// window does not edit, and candidates that do not count, leave the load as it was.
struct MovedTableLoad {
  const char* what;
  TablesImage image;
  const char* refusal; // nullptr: the ROM loads
};

class MovedTableLoads : public ::testing::TestWithParam<MovedTableLoad> {};

// The offsets file and the image come from the same case, and the file must be written before the
// load. A refusal must name the chosen file, the table and its starts, and the user data folder
// where another offsets file can go.
TEST_P(MovedTableLoads, RefuseWhereTheWindowWouldEditATableTheGameDoesNotRead) {
  const MovedTableLoad& row = GetParam();
  LoadHarness harness;
  const TablesCase made = tablesImage(row.image);
  writeTextFile(harness.inis() / "BPRE.ini", made.offsetsFile.offsetsFileText());
  const auto file = made.rom.image.writeTo(harness.folder / "hack.gba");
  const auto before = harness.snapshot();
  harness.load(file);
  if (row.refusal == nullptr) {
    EXPECT_TRUE(harness.notifier.messages.empty()) << harness.notifier.messages.front();
    EXPECT_EQ(harness.state().romPath, file.string());
    // Text8 holds the table's start plus 27 in hexadecimal. Comparing it with the offsets file
    // shows that the load kept the file's value and did not replace it by one found in the image.
    EXPECT_EQ(harness.form().Text8.text(), hexField(made.offsetsFile.baseStats + 27));
    return;
  }
  EXPECT_EQ(harness.snapshot(), before);
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  const std::string& message = harness.notifier.messages[0];
  for (const std::string& part :
       {"Load ROM: \"" + file.string() + "\" ", std::string(row.refusal),
        std::string("the user data folder ($XDG_DATA_HOME/vendrel/inis, by default "
                    "~/.local/share/vendrel/inis)"),
        std::string(" No ROM is open.")})
    EXPECT_NE(message.find(part), std::string::npos) << part << "\n" << message;
}

// The refusals are fragments of the message. The moved tables sit at 0x60000, while the offsets
// file still gives 0x10000, 0x18000, 0x20000 or 0x21000. Moved species names load because the
// window does not edit them.
const MovedTableLoad movedTableLoads[] = {
    {"clean, with code words", TablesImage::CleanWithCodeWords, nullptr},
    {"clean, header words only", TablesImage::CleanHeaderWordsOnly, nullptr},
    {"base stats moved", TablesImage::BaseStatsMoved,
     "has its base stats table where the game's words point, at 0x60000, not at 0x10000 where "
     "\"BPRE.ini\" puts it"},
    {"evolutions moved", TablesImage::EvolutionsMoved,
     "evolutions table where the game's words point, at 0x60000, not at 0x18000"},
    {"learnset pointers moved", TablesImage::LearnsetPointersMoved,
     "learnset pointers table where the game's words point, at 0x60000, not at 0x20000"},
    {"TM/HM moved", TablesImage::TmHmMoved,
     "TM/HM table where the game's words point, at 0x60000, not at 0x21000"},
    {"only the header word moved", TablesImage::HeaderWordOnlyMoved,
     "has more than one start of its base stats table that the game's words name, 0x10000 and "
     "0x60000"},
    {"species names moved", TablesImage::SpeciesNamesMoved, nullptr},
    {"a header word past the end", TablesImage::HeaderWordPastTheEnd, nullptr},
    {"a code word naming no table", TablesImage::CodeWordNamesNoTable, nullptr},
    {"a user offsets file naming the moved table", TablesImage::UserOffsetsNameMoved, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Images, MovedTableLoads, ::testing::ValuesIn(movedTableLoads),
                         [](const auto& info) { return rowName(info.param.what); });

// Where the game's words name two starts of the base stats table, an offsets file of the user's
// data folder naming one of them is the user's decision and loads; the same file in the shipped
// folder is refused as before.
TEST(LoadRomTest, AnOffsetsFileOfTheUserNamingOneOfTwoNamedStartsLoads) {
  // Image and offsets file are the same in both rounds; only the folder that receives the file
  // differs, so the folder alone decides between loading and refusal.
  for (const bool usersFolder : {true, false}) {
    SCOPED_TRACE(usersFolder ? "the user's folder" : "the shipped folder");
    LoadHarness harness;
    const std::filesystem::path user = harness.folder / "user";
    std::filesystem::create_directories(user);
    const TablesCase made = tablesImage(TablesImage::HeaderWordOnlyMoved);
    writeTextFile((usersFolder ? user : harness.inis()) / "BPRE.ini",
                  made.offsetsFile.offsetsFileText());
    // Replaces the harness's editor, which knows no user folder. The new one starts from nothing,
    // so its diagnostics, event handlers and start-up have to be set up again before the load.
    harness.editor = std::make_unique<Editor>(DataFolders(harness.inis(), user), harness.dialog,
                                              harness.notifier);
    harness.editor->state().diagnostics = &harness.diagnostics;
    bindEvents(*harness.editor);
    ASSERT_TRUE(harness.editor->startUp());
    const auto file = made.rom.image.writeTo(harness.folder / "hack.gba");
    harness.load(file);
    if (usersFolder) {
      EXPECT_TRUE(harness.notifier.messages.empty()) << harness.notifier.messages.front();
      EXPECT_EQ(harness.state().romPath, file.string());
    } else {
      ASSERT_EQ(harness.notifier.messages.size(), 1u);
      EXPECT_NE(harness.notifier.messages[0].find("has more than one start of its base stats"),
                std::string::npos)
          << harness.notifier.messages[0];
      EXPECT_EQ(harness.state().romPath, "");
    }
  }
}

// A FireRed image whose species tables have other shapes than the window's records is refused,
// naming the layout and vendrel-cli, before any table is looked for; a 16 MiB hack without the
// expansion's marker whose Bulbasaur evolves at another level loads as before.
struct LayoutLoad {
  const char* what;
  // A function, so that an image, up to 32 MiB, is built when its test runs and not while the
  // table is set up.
  std::function<SpeciesRom()> image;
  const char* refusal; // nullptr: the ROM loads
};

class LayoutLoads : public ::testing::TestWithParam<LayoutLoad> {};

// The offsets file matches the image's tables, so a refusal can only come from their shape, not
// from a wrong start.
TEST_P(LayoutLoads, RefuseALayoutOfOtherShapesNamingIt) {
  const LayoutLoad& row = GetParam();
  LoadHarness harness;
  const SpeciesRom rom = row.image();
  writeTextFile(harness.inis() / "BPRE.ini", rom.tables.offsetsFileText());
  const auto file = rom.image.writeTo(harness.folder / "hack.gba");
  const auto before = harness.snapshot();
  harness.load(file);
  if (row.refusal == nullptr) {
    EXPECT_TRUE(harness.notifier.messages.empty()) << harness.notifier.messages.front();
    EXPECT_EQ(harness.state().romPath, file.string());
    return;
  }
  EXPECT_EQ(harness.snapshot(), before);
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  const std::string& message = harness.notifier.messages[0];
  for (const std::string& part :
       {"Load ROM: \"" + file.string() + "\" has species tables of another layout",
        std::string(row.refusal), std::string("vendrel-cli reads it"),
        std::string(" No ROM is open.")})
    EXPECT_NE(message.find(part), std::string::npos) << part << "\n" << message;
}

const LayoutLoad layoutLoads[] = {
    {"expanded 32 MiB", [] { return expandedFireRed().rom; },
     "expanded (the file is larger than 16 MiB and the expansion marker at 0x51A): 1268 species, "
     "16 evolutions per species, learnsets in 3-byte entries"},
    {"eight evolutions in 16 MiB", eightEvolutionsFireRed,
     "clean: 412 species, 8 evolutions per species"},
    {"four-byte learnsets", [] { return expandedFireRed(fourByteShape()).rom; },
     "learnsets in 4-byte entries"},
    {"Bulbasaur at another level",
     [] {
       SpeciesRom rom = cleanFireRed(sixteenMiB);
       // An evolution is 8 bytes and a species has five here, so + 40 skips species 0 and + 2
       // skips the method to reach the level of Bulbasaur's first evolution.
       rom.image.setWord(rom.tables.evolutions + 40 + 2, 22);
       return rom;
     },
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Images, LayoutLoads, ::testing::ValuesIn(layoutLoads),
                         [](const auto& info) { return rowName(info.param.what); });

} // namespace
} // namespace vendrel
