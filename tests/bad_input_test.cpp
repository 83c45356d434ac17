// Bad inputs from the outside world, each driven through the whole editor: start-up, Load ROM,
// choosing species 0 (and stepping through its learnset where the row says so) and Save ROM.
// Every row ends in its silent outcome or in one clear message naming the file, never in an
// escaped exception, and the ROM keeps every byte unless a save was allowed to write.

#include "tests/fixture/EditorHarness.h"
#include "tests/fixture/RowName.h"
#include "tests/fixture/SaveOracle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vendrel {
namespace {

using namespace vendrel::testing;
using Bytes = std::vector<std::uint8_t>;

// Records whose every byte a save can write back.
SpeciesRecords goodRecords() {
  SpeciesRecords records;
  records.baseStats = {45, 49, 49, 45, 65, 65, 12, 3, 45, 64};
  records.evolutions = {{4, 0, 16, 0, 2, 0, 0, 0}};
  records.learnset = {word(1, 33), word(7, 45)};
  // The flags cover checks 0 to 57, which is seven whole bytes and two bits of the eighth. The
  // last byte is therefore 0x03: it sets checks 56 and 57 and no bit that a save has no check for.
  records.tmHm = {0xA5, 0x01, 0, 0, 0, 0, 0, 0x03};
  return records;
}

// Rewrites the data folder's files and starts a fresh editor over it.
void restart(EditorHarness& harness) {
  // The caller must have written the changed files into the data folder already, because startUp
  // reads them here. The handlers are bound before startUp runs, and its result goes to
  // harness.started, which the test asserts before it goes on.
  harness.editor = std::make_unique<Editor>(harness.inis(), harness.dialog, harness.notifier);
  bindEvents(*harness.editor);
  harness.started = harness.editor->startUp();
}

std::filesystem::path goodRom(EditorHarness& harness) {
  harness.fixture.place(0, goodRecords());
  return harness.writeRom();
}

// A bare image without the fixture's tables or records, so that the length alone decides the
// outcome. A length of 176 ends right after the game code at 0xAC to 0xAF, 191 is one byte short
// of the header, and 192 holds the whole header and nothing else.
std::filesystem::path romOfSize(const EditorHarness& harness, std::size_t size) {
  RomImage image(size);
  return image.writeTo(harness.folder / "short.gba");
}

std::filesystem::path romWithCode(EditorHarness& harness, const std::string& code) {
  harness.fixture.place(0, goodRecords());
  // Overwrites the four bytes 0xAC to 0xAF, so the code must have at least four characters. A NUL
  // can be one of them as long as the caller builds the string with its length, as the "TE\0T" row
  // does; from a plain literal the string would end after "TE".
  for (std::size_t i = 0; i < 4; ++i)
    harness.fixture.image.bytes[0xAC + i] = static_cast<std::uint8_t>(code[i]);
  return harness.writeRom();
}

std::filesystem::path romWithOffsets(EditorHarness& harness, const std::string& offsetsFile) {
  // The editor is already running and needs no restart here, unlike with a list file: the offsets
  // file is looked up by game code when the ROM is loaded.
  writeTextFile(harness.inis() / "TEST.ini", offsetsFile);
  return goodRom(harness);
}

std::filesystem::path romWithLearnsetPointer(EditorHarness& harness, std::uint32_t target) {
  harness.fixture.place(0, goodRecords());
  // The target is a file offset; the pointer stored for it has 0x08000000 added, so 0xFFFFFE
  // becomes 0x08FFFFFE. It is set after the records are placed, so that the entry ends up with
  // this value.
  harness.fixture.image.setPointer(harness.fixture.tables.pointerEntry(0), target);
  return harness.writeRom();
}

// The last four words of the file are the species' learnset, with no end marker after them.
std::filesystem::path romWithUnendedLearnset(EditorHarness& harness) {
  harness.fixture.place(0, goodRecords());
  RomImage& image = harness.fixture.image;
  const auto end = static_cast<std::int64_t>(image.bytes.size());
  // In the fixture's file of 262144 bytes the loop writes the words at 262136, 262138, 262140 and
  // 262142. The last one ends exactly at the end of the file.
  for (std::int64_t offset = end - 8; offset < end; offset += 2)
    image.setWord(offset, word(9, 33));
  image.setPointer(harness.fixture.tables.pointerEntry(0), static_cast<std::uint32_t>(end - 8));
  return harness.writeRom();
}

std::filesystem::path withListFile(EditorHarness& harness, const std::string& listFile,
                                   const std::string& text) {
  // List files are read at start-up, so the text has to be in place before the restart. The ROM is
  // written last and is a good one, which leaves the list as the one unusual input of the row.
  writeTextFile(harness.inis() / listFile, text);
  restart(harness);
  return goodRom(harness);
}

std::string manyNamesOnOneLine() {
  // A comma follows each of the 5000 names, so the run of 100000 letters after the last comma is
  // an entry of its own. That makes 5001 entries, "Species 0" at index 0 and the long one at index
  // 5000.
  std::string line;
  for (int i = 0; i < 5000; ++i)
    line += "Species " + std::to_string(i) + ",";
  return line + std::string(100000, 'x') + "\r\n";
}

std::string everyHighByteAsAName() {
  std::string text;
  // The counter is an int because an eight-bit one would wrap from 0xFF to 0 and never end the
  // loop. It gives 128 lines, and the name for a byte stands at index byte - 0x80.
  for (int byte = 0x80; byte <= 0xFF; ++byte)
    text += std::string("T") + static_cast<char>(byte) + "\r\n";
  return text;
}

// Loads means that the path is taken over without a message. After Refused the test returns early,
// so the save and check members of such a row are not looked at.
enum class Load { Loads, Refused };
// Refused: the save writes nothing. Writes: the save writes exactly the 25 bytes of the fields.
// WritesTheRead: it writes the bytes of the records read and names the one it left.
enum class Save { Refused, Writes, WritesTheRead };

// One row of the table. The message is compared where a load or save is expected to report
// something; rows that save everything leave it empty. The check runs last, after the save, so it
// sees the form and state as the save left them.
struct BadInput {
  const char* what;
  std::function<std::filesystem::path(EditorHarness&)> prepare; // returns the file to load
  Load load;
  const char* message; // a part of the one message: the load's refusal, else the save's
  Save save;
  std::function<void(EditorHarness&)> check = [](EditorHarness&) {}; // more of the outcome
  int forwardSteps = 0; // "->" clicks after choosing species 0
};

const TestTables tables;

std::vector<BadInput> badInputs() {
  // The rows' functions run long after this function has returned, so the ones that need these two
  // strings capture them by value. In a file of 262144 bytes lastBytes is "262139", a plain
  // decimal number, which an offsets file may hold as well as the &H form.
  const std::string bases = tables.offsetsFileText();
  // A table base five bytes before the end of the fixture's file.
  const std::string lastBytes = std::to_string(RomFixture().image.bytes.size() - 5);
  return {
      {"an empty file", [](auto& h) { return romOfSize(h, 0); }, Load::Refused, "too short",
       Save::Refused},
      {"100 bytes", [](auto& h) { return romOfSize(h, 100); }, Load::Refused, "too short",
       Save::Refused},
      {"176 bytes", [](auto& h) { return romOfSize(h, 176); }, Load::Refused, "too short",
       Save::Refused},
      {"191 bytes", [](auto& h) { return romOfSize(h, 191); }, Load::Refused, "too short",
       Save::Refused},
      {"192 bytes: a whole header, every table beyond the end",
       [](auto& h) { return romOfSize(h, 192); }, Load::Loads,
       "no record of the species shown was read", Save::Refused},
      {"a directory",
       [](auto& h) {
         // The path exists but is no regular file, so opening it has to fail by itself. The test
         // has no bytes to compare for this row.
         std::filesystem::create_directory(h.folder / "folder.gba");
         return h.folder / "folder.gba";
       },
       Load::Refused, "cannot be opened", Save::Refused},
      {"a missing file", [](auto& h) { return h.folder / "missing.gba"; }, Load::Refused,
       "cannot be opened", Save::Refused},
      {"a game code with a slash", [](auto& h) { return romWithCode(h, "TE/T"); }, Load::Refused,
       "holds no", Save::Refused},
      {"a game code with a dot", [](auto& h) { return romWithCode(h, "T..T"); }, Load::Refused,
       "holds no", Save::Refused},
      {"a game code with a NUL", [](auto& h) { return romWithCode(h, std::string("TE\0T", 4)); },
       Load::Refused, "holds no", Save::Refused},
      {"a game code with a blank", [](auto& h) { return romWithCode(h, "TES "); }, Load::Refused,
       "holds no", Save::Refused},
      {"an offsets file with letters",
       [](auto& h) { return romWithOffsets(h, "&H1001B,&H18028,&H2OOO4,&H21008\r\n"); },
       Load::Loads, "left untouched the Attacks record", Save::WritesTheRead,
       [](auto& h) {
         // The third field has the letter O where zeros belong. It gives the learnset table's
         // base, so that record alone is left out, while the three fields that are numbers still
         // serve the other records.
         EXPECT_EQ(h.state().reads.learnsetWhyNot,
                   "TEST.ini: the third field \"&H2OOO4\" is not a number");
       }},
      {"an offsets file with four fields and a stray fifth",
       [bases](auto& h) { return romWithOffsets(h, bases + "&H10\r\n"); }, Load::Refused,
       "incomplete", Save::Refused},
      {"an offsets field of 40 digits",
       [](auto& h) {
         // Forty digits exceed what a 64-bit integer can hold, which has twenty at most. The first
         // field is unusable and the base-stats record is left out, but the remaining fields still
         // count.
         return romWithOffsets(h, "1234567890123456789012345678901234567890,&H18028,&H20004,"
                                  "&H21008\r\n");
       },
       Load::Loads, "left untouched the Basic stats and Other record", Save::WritesTheRead},
      {"a base-stats table base whose record runs past the end",
       [lastBytes](auto& h) {
         // From offset 262139 there are five bytes up to the end of the file, fewer than the
         // record needs, so it is refused as a whole and not read in part.
         return romWithOffsets(h, lastBytes + ",&H18028,&H20004,&H21008\r\n");
       },
       Load::Loads, "left untouched the Basic stats and Other record", Save::WritesTheRead,
       [](auto& h) {
         EXPECT_EQ(h.form().Text4.text(), "") << "no value of a record not read is shown";
         EXPECT_EQ(h.form().Combo1.listIndex(), -1);
         EXPECT_EQ(h.state().reads.baseStatsWhyNot,
                   "the file is shorter than the base-stats record");
       }},
      {"a TM/HM table base whose block runs past the end",
       [lastBytes](auto& h) {
         // The same five remaining bytes, now for the fourth field: the eight flag bytes do not
         // fit.
         return romWithOffsets(h, "&H1001B,&H18028,&H20004," + lastBytes + "\r\n");
       },
       Load::Loads, "left untouched the TM/HM Compatibility record", Save::WritesTheRead},
      {"table bases far beyond the end",
       [](auto& h) { return romWithOffsets(h, "&HFFFFFFF,&HFFFFFFF,&HFFFFFFF,&HFFFFFFF\r\n"); },
       Load::Loads, "no record of the species shown was read", Save::Refused},
      {"a learnset pointer to offset 0", [](auto& h) { return romWithLearnsetPointer(h, 0); },
       Load::Loads, "left untouched the Attacks record", Save::WritesTheRead},
      {"a learnset pointer to offset 1", [](auto& h) { return romWithLearnsetPointer(h, 1); },
       Load::Loads, "left untouched the Attacks record", Save::WritesTheRead},
      {"a learnset pointer beyond the end",
       [](auto& h) { return romWithLearnsetPointer(h, 0xFFFFFE); }, Load::Loads,
       "left untouched the Attacks record", Save::WritesTheRead,
       [](auto& h) {
         // Index 0 of the species list is species 1 of the game, which is why the text names both
         // "species 1" and "Species 0".
         EXPECT_EQ(h.state().reads.learnsetWhyNot,
                   "the learnset pointer 0x08FFFFFE of species 1 (Species 0) points outside the "
                   "file (262144 bytes)");
       }},
      {"a learnset without an end marker up to the end of the file", romWithUnendedLearnset,
       Load::Loads, "", Save::Writes,
       [](auto& h) {
         // The step onto the last word fails: its next word lies past the end. The word before
         // stays shown with its own offset.
         const auto lastWindow = static_cast<std::int64_t>(h.fixture.image.bytes.size()) - 4;
         // The list starts at 262136, and two steps of two bytes reach 262140. A third would show
         // the word at 262142 and need the next one at 262144, which is the file's length. The row
         // clicks six times, so the clicks after the failed one must leave the form as it is too.
         EXPECT_EQ(h.form().Text25.text(), std::to_string(lastWindow));
         EXPECT_EQ(h.form().Text24.text(), "9");
       },
       6},
      {"a list file with a very long line",
       [](auto& h) { return withListFile(h, "pokemon.ini", manyNamesOnOneLine()); }, Load::Loads,
       "", Save::Writes,
       [](auto& h) {
         ASSERT_EQ(h.form().Combo7.count(), 5001);
         EXPECT_EQ(h.form().Combo7.entry(4999), "Species 4999");
         EXPECT_EQ(h.form().Combo7.entry(5000), std::string(100000, 'x'));
       }},
      {"a list file with the bytes 0x80 to 0xFF",
       [](auto& h) { return withListFile(h, "types.ini", everyHighByteAsAName()); }, Load::Loads,
       "", Save::Writes,
       [](auto& h) {
         // The bytes are taken as Windows-1252: 0x80 is the euro sign, 0xE9 and 0xFF keep their
         // numbers as code points, and 0x81, which that code page leaves unassigned, becomes
         // U+0081. Combo2 is checked too, since it shows the same type names.
         ASSERT_EQ(h.form().Combo1.count(), 128);
         EXPECT_EQ(h.form().Combo1.entry(0), "T\u20AC");
         EXPECT_EQ(h.form().Combo1.entry(0x81 - 0x80), "T\u0081");
         EXPECT_EQ(h.form().Combo2.entry(0xE9 - 0x80), "T\u00E9");
         EXPECT_EQ(h.form().Combo2.entry(0xFF - 0x80), "T\u00FF");
       }},
      {"a 32 MB ROM, the largest cartridge",
       [](auto& h) {
         // Built with the same table bases as the harness's own fixture, so the offsets file
         // already in the data folder fits this image as well.
         RomFixture largest(h.fixture.tables, std::size_t{32} << 20);
         largest.place(0, goodRecords());
         return largest.image.writeTo(h.folder / "largest.gba");
       },
       Load::Loads, "", Save::Writes},
      {"a good ROM, for comparison", goodRom, Load::Loads, "", Save::Writes},
  };
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

// Loads the row's file, chooses species 0, takes the row's steps and saves, checking the
// outcome and the file after each command.
TEST_P(BadInputTest, EndsSilentlyOrWithOneMessageAndTheRomKeepsItsBytes) {
  const BadInput& row = GetParam();
  EditorHarness harness;
  const std::filesystem::path file = row.prepare(harness);
  // Some rows have restarted the editor in prepare. If their list file had stopped the start-up,
  // the test would end here and not fail later in a confusing place.
  ASSERT_TRUE(harness.started);
  // Taken after prepare on purpose: a restart replaces the editor, and a reference to the earlier
  // form would then dangle.
  Form1& form = harness.form();
  std::error_code error;
  // The overload with an error code reports a missing path as false and does not throw. For a
  // missing file or a directory the original bytes stay empty and fileUnchanged compares nothing.
  const bool isFile = std::filesystem::is_regular_file(file, error);
  const Bytes original = isFile ? readFileBytes(file) : Bytes{};
  const auto fileUnchanged = [&] {
    if (isFile) {
      EXPECT_EQ(readFileBytes(file), original);
    }
  };

  harness.load(file);
  fileUnchanged();
  if (row.load == Load::Refused) {
    // A refused load must leave no ROM behind that a later save could write to.
    EXPECT_TRUE(harness.state().romPath.empty());
    EXPECT_FALSE(form.save_rom.enabled());
    ASSERT_EQ(harness.notifier.messages.size(), 1u);
    const std::string& message = harness.notifier.messages[0];
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find(row.message), std::string::npos) << message;
    return;
  }
  ASSERT_EQ(harness.state().romPath, file.string());
  EXPECT_TRUE(harness.notifier.messages.empty());

  form.Combo7.userPick(0);
  // Which records can be read follows from the file's bytes and the move list alone.
  const int moves = form.Combo8.count();
  ExpectedReads reads = expectedCycle(original, tableBasesOf(form), 0, 0, moves);
  EXPECT_EQ(readsDisagree(reads, harness.state()), "") << "after choosing the species";
  for (int step = 0; step < row.forwardSteps; ++step) {
    // The expectation moves on by one word of two bytes when the button can be used. The click is
    // made either way, so a disabled button is also shown to change nothing.
    if (form.Command2.enabledForUser())
      expectStep(reads, original, 2, moves);
    form.Command2.userClick();
    EXPECT_EQ(readsDisagree(reads, harness.state()), "") << "after step " << step + 1;
  }
  fileUnchanged();
  EXPECT_TRUE(harness.notifier.messages.empty()) << "reading tells the user nothing";

  form.Text1.userEdit("77"); // an edit, so that a save that writes changes the file
  // Worked out before the click, from the state and the records the test read for itself, so the
  // save cannot influence what is expected of it.
  const ExpectedSave expected =
      expectedSave(harness.state(), reads.records, static_cast<std::int64_t>(original.size()));
  form.save_rom.userClick();
  // The prediction starts as the original file and takes over the expected bytes one by one. For a
  // refused save it stays equal to the original, so the comparison below then demands an untouched
  // file.
  Bytes predicted = original;
  if (row.save != Save::Refused) {
    EXPECT_EQ(expected.refusal, "");
    EXPECT_EQ(expected.left.empty(), row.save == Save::Writes);
    for (const ExpectedSave::Byte& byte : expected.bytes)
      predicted[static_cast<std::size_t>(byte.offset)] = byte.value;
  }
  if (row.save == Save::Writes) {
    EXPECT_TRUE(harness.notifier.messages.empty());
    // Guards the test itself: without a changed byte, a save that wrote nothing would pass the
    // comparison below.
    EXPECT_NE(predicted, original);
  } else {
    ASSERT_EQ(harness.notifier.messages.size(), 1u);
    const std::string& message = harness.notifier.messages[0];
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find(row.message), std::string::npos) << message;
  }
  // Comparing the whole file also catches a byte written outside the expected offsets.
  EXPECT_EQ(readFileBytes(file), predicted);
  row.check(harness);
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInputTest, ::testing::ValuesIn(badInputs()), RowNamed());

// The two modes are set right before the load and right before the save. In the first row the load
// already fails; in the second the load succeeds with 0644 and the save meets 0444.
struct PermissionRow {
  const char* what;
  mode_t modeAtLoad;
  mode_t modeAtSave;
  const char* message;
};

class PermissionsTest : public ::testing::TestWithParam<PermissionRow> {};

// Root reads and writes files whatever their permissions, so these rows only run as a user.
TEST_P(PermissionsTest, RefuseTheLoadOrTheSaveNamingTheFile) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "running as root, which reads and writes files without permission";
  const PermissionRow& row = GetParam();
  EditorHarness harness;
  const std::filesystem::path file = goodRom(harness);
  // Read before the mode changes, since with mode 0 the test could not read the file either. For
  // the same reason the mode is set back to 0644 before the comparison at the end.
  const Bytes original = readFileBytes(file);
  ::chmod(file.c_str(), row.modeAtLoad);
  harness.load(file);
  harness.form().Combo7.userPick(0);
  ::chmod(file.c_str(), row.modeAtSave);
  harness.form().save_rom.userClick();
  ::chmod(file.c_str(), 0644);
  // One message in total means that, after a refused load, neither the pick nor the click on the
  // save button adds a second one.
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  EXPECT_NE(harness.notifier.messages[0].find(file.string()), std::string::npos);
  EXPECT_NE(harness.notifier.messages[0].find(row.message), std::string::npos)
      << harness.notifier.messages[0];
  EXPECT_EQ(readFileBytes(file), original);
}

INSTANTIATE_TEST_SUITE_P(Rows, PermissionsTest,
                         ::testing::Values(PermissionRow{"a file without read permission", 0, 0,
                                                         "cannot be opened or read"},
                                           PermissionRow{"a read-only file at save time", 0644,
                                                         0444, "cannot be opened for writing"}),
                         RowNamed());

} // namespace
} // namespace vendrel
