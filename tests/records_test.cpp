/*
 * Drives the editor form through a harness: known species records go into a ROM image on disk, the
 * form loads it, and the fields and file bytes are checked after simulated clicks and edits.
 * Picking an entry in Combo7 reads that species from disk into the form, so edits come after the
 * pick. They reach the file only with a save, and changed checks in List1 first need Command3 to
 * turn them into flag bytes. The fixture's image keeps the bytes last written from it, so
 * comparing the file with it shows whether a save altered anything.
 */
#include "records/TmHm.h"
#include "tests/fixture/EditorHarness.h"
#include "tests/fixture/RowName.h"

#include <gtest/gtest.h>

#include <map>

namespace vendrel {
namespace {

using namespace vendrel::testing;
using Bytes = std::vector<std::uint8_t>;

// A species with every record filled, so that all four read completely.
SpeciesRecords sampleRecords(std::uint8_t seed) {
  SpeciesRecords records;
  // The seed lands in the ninth byte, the one Text55 shows, so species placed with different seeds
  // differ there and nowhere else.
  records.baseStats = {45, 49, 49, 45, 65, 65, 12, 3, seed, 64};
  records.evolutions = {{4, 0xAA, 16, 0, 2, 0, 0xBB, 0xCC}};
  records.learnset = {word(1, 33), word(4, 45), word(7, 73)};
  // Later tests rely on two of these bytes: 0x24 leaves entry 0 unchecked, so checking it gives
  // 0x25, and 0x01 in the last byte checks entry 56.
  records.tmHm = {0x24, 0x03, 0xB0, 0xC8, 0x05, 0xA5, 0x00, 0x01};
  return records;
}

struct RecordsHarness : EditorHarness {
  using EditorHarness::EditorHarness;
  // Writes the ROM file but does not load it. Species 0, 1 and 2 get seeds 100, 101 and 102 by
  // default. A test that wants other records places them itself and calls writeRom() instead.
  std::filesystem::path prepare(int speciesCount = 3) {
    for (int species = 0; species < speciesCount; ++species)
      fixture.place(species, sampleRecords(static_cast<std::uint8_t>(100 + species)));
    return writeRom();
  }
  void save() { form().save_rom.userClick(); }
};

TEST(BaseStatsTest, ReadsTenBytesFromTheRecordAfterItsFirstByte) {
  RecordsHarness harness;
  const auto file = harness.prepare();
  harness.load(file);
  Form1& form = harness.form();
  // Both spellings name the same table base: &H3E8 is 3 * 256 + 14 * 16 + 8 = 1000.
  for (const char* base : {"1000", "&H3E8"}) {
    // Ten offsets in a row give ten different values modulo 17, so a field that shows a
    // neighbour's byte fails. The values stay at 16 or below, which keeps the two type bytes small
    // enough to be list entries.
    for (std::int64_t offset = 1000; offset < 1070; ++offset)
      harness.fixture.image.bytes[static_cast<std::size_t>(offset)] =
          static_cast<std::uint8_t>(offset % 17);
    // The pick below reads from disk, so the pattern has to be in the file first, not just in the
    // image.
    harness.writeRom();
    form.Text8.setText(base);
    for (const int species : {0, 2}) {
      form.Combo7.userPick(species);
      // Records are 28 bytes apart and their first byte is skipped: species 2 starts at 1000 + 56
      // + 1 = 1057. Its ten bytes end at 1066, inside the filled range.
      const std::int64_t first = 1000 + 28 * species + 1;
      const auto byteAt = [&](std::int64_t offset) {
        return std::to_string(harness.fixture.image.at(offset));
      };
      const TextBox* fields[] = {&form.Text1, &form.Text2, &form.Text3,
                                 &form.Text4, &form.Text5, &form.Text6};
      for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fields[i]->text(), byteAt(first + i)) << base << " species " << species;
      // Bytes 6 and 7 select list entries instead of filling a text, so the byte is compared with
      // the index: 1007 % 17 = 4 selects entry 4 for species 0.
      EXPECT_EQ(form.Combo1.listIndex(), harness.fixture.image.at(first + 6));
      EXPECT_EQ(form.Combo2.listIndex(), harness.fixture.image.at(first + 7));
      EXPECT_EQ(form.Text55.text(), byteAt(first + 8));
      EXPECT_EQ(form.Text56.text(), byteAt(first + 9));
    }
  }
}

TEST(BaseStatsTest, ShowsBytesAsPlainDecimalAndTypesAsEntries) {
  RecordsHarness harness;
  SpeciesRecords records = sampleRecords(0);
  // Covers one, two and three digits and both ends of the byte range, so padding or a signed
  // reading of 255 would show up in the texts.
  records.baseStats = {0, 255, 7, 10, 100, 1, 0, 0, 255, 0};
  harness.fixture.place(0, records);
  harness.load(harness.writeRom());
  harness.form().Combo7.userPick(0);
  Form1& form = harness.form();
  EXPECT_EQ(form.Text1.text(), "0");
  EXPECT_EQ(form.Text2.text(), "255");
  EXPECT_EQ(form.Text3.text(), "7");
  EXPECT_EQ(form.Combo1.listIndex(), 0) << "type byte 0 is the first entry";
  EXPECT_EQ(form.Combo2.listIndex(), 0) << "equal bytes pick the same entry";
  EXPECT_TRUE(harness.state().reads.baseStats);
}

// Both type bytes hold the row's byte: the entry it names, or no entry when the type list has
// none, and either way the whole record read and the byte written back unchanged.
TEST(BaseStatsTest, TypeBytesAtTheListsEdgeReadCompletelyAndAreWrittenBack) {
  // Four types are entries 0 to 3, so byte 3 is the last one with an entry and byte 4 the first
  // without.
  constexpr int types = 4;
  const struct {
    std::uint8_t byte;
    int shown;
  } rows[] = {{types - 1, types - 1}, {types, -1}, {types + 1, -1}, {200, -1}, {255, -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE("type byte " + std::to_string(row.byte));
    RecordsHarness harness(ListSizes{.types = types});
    SpeciesRecords records = sampleRecords(0);
    records.baseStats[6] = row.byte;
    records.baseStats[7] = row.byte;
    // These differ from the sample's 0 and 64, so finding them in the form proves that reading
    // went on past a type byte without an entry.
    records.baseStats[8] = 77;
    records.baseStats[9] = 88;
    harness.fixture.place(0, records);
    const auto file = harness.writeRom();
    harness.load(file);
    Form1& form = harness.form();
    // Entry 1 is selected beforehand so that the expected -1 can come only from the read clearing
    // the old selection.
    form.Combo1.userPick(1);
    form.Combo2.userPick(1); // the types of the species shown before
    form.Combo7.userPick(0);
    EXPECT_EQ(form.Combo1.listIndex(), row.shown);
    EXPECT_EQ(form.Combo2.listIndex(), row.shown);
    EXPECT_EQ(form.Text55.text(), "77") << "the fields after the types are read too";
    EXPECT_EQ(form.Text56.text(), "88");
    EXPECT_TRUE(harness.state().reads.baseStats);
    const Bytes before = readFileBytes(file);
    // With no entry selected the list cannot supply the byte, so the save has to fall back on the
    // byte that was read. Writing -1 as a byte would turn 200 into 255.
    harness.save();
    EXPECT_TRUE(harness.notifier.messages.empty()) << harness.notifier.messages.front();
    EXPECT_EQ(readFileBytes(file), before) << "saving unchanged writes the bytes read back";
    // Picking an entry replaces the second type alone; the first keeps its byte even if no entry
    // stands for it.
    form.Combo2.userPick(3);
    harness.save();
    const std::int64_t record = harness.fixture.tables.baseStatsRecord(0);
    EXPECT_EQ(readFileBytes(file)[record + 6], row.byte);
    EXPECT_EQ(readFileBytes(file)[record + 7], 3);
  }
}

// One pick in a type list: first chooses Combo1 and record byte 6, otherwise Combo2 and byte 7.
// refused tells whether the save must write nothing.
struct TypeEntryRow {
  bool first;
  int entry;
  bool refused;
};

class TypeEntries : public ::testing::TestWithParam<TypeEntryRow> {};

// A type list longer than 256 entries: entry 255 is the last that gives a byte.
TEST_P(TypeEntries, AnEntryAbove255RefusesTheSaveNamingTheArea) {
  const TypeEntryRow& row = GetParam();
  // Entries 0 to 299 exist, so 256 and 299 are real picks. Cut down to a byte they would silently
  // be stored as 0 and 43, which is why the save has to refuse them.
  RecordsHarness harness(ListSizes{.types = 300});
  const auto file = harness.prepare();
  harness.load(file);
  Form1& form = harness.form();
  form.Combo7.userPick(1);
  (row.first ? form.Combo1 : form.Combo2).userPick(row.entry);
  harness.save();
  const std::int64_t typeByte = harness.fixture.tables.baseStatsRecord(1) + (row.first ? 6 : 7);
  if (!row.refused) {
    EXPECT_TRUE(harness.notifier.messages.empty()) << harness.notifier.messages.front();
    EXPECT_EQ(readFileBytes(file)[typeByte], row.entry);
    return;
  }
  // An assertion that ends the test here, because the next line indexes the first message.
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  const std::string& message = harness.notifier.messages[0];
  EXPECT_NE(message.find("Save ROM refused: Basic stats"), std::string::npos) << message;
  EXPECT_NE(message.find(std::to_string(row.entry)), std::string::npos) << message;
  EXPECT_EQ(readFileBytes(file), harness.fixture.image.bytes) << "nothing is written";
}

INSTANTIATE_TEST_SUITE_P(Rows, TypeEntries,
                         ::testing::ValuesIn(std::vector<TypeEntryRow>{{true, 255, false},
                                                                       {false, 255, false},
                                                                       {true, 256, true},
                                                                       {false, 256, true},
                                                                       {true, 299, true},
                                                                       {false, 299, true}}),
                         [](const ::testing::TestParamInfo<TypeEntryRow>& info) {
                           // Test names must be unique and made of letters, digits or underscores;
                           // list and entry together give names such as FirstType255.
                           return std::string(info.param.first ? "FirstType" : "SecondType") +
                                  std::to_string(info.param.entry);
                         });

TEST(TmHmTest, ReadsFlagBytesIntoBitTextsByteTextsAndChecks) {
  // 64 entries give each bit of the eight flag bytes its own check, so the last loop can test them
  // all.
  RecordsHarness harness(ListSizes{.tms = 64});
  struct Case {
    std::uint8_t byte;
    const char* bits;
  };
  // The bit texts put the highest bit first, while entries count from the lowest: 5 reads 00000101
  // and, as flag byte 1, checks entries 8 and 10.
  const Case cases[] = {{0, "00000000"},   {5, "00000101"},  {165, "10100101"},
                        {255, "11111111"}, {16, "00010000"}, {252, "11111100"}};
  SpeciesRecords records = sampleRecords(0);
  for (std::size_t k = 0; k < 6; ++k)
    records.tmHm[k] = cases[k].byte;
  records.tmHm[6] = 0x0F;
  records.tmHm[7] = 252;
  harness.fixture.place(0, records);
  harness.load(harness.writeRom());
  Form1& form = harness.form();
  // Leftover checks must be cleared as well as new ones set: entry 0 is checked here, but flag
  // byte 0 is 0, so it has to end up unchecked.
  for (int entry = 0; entry < 64; ++entry)
    form.List1.setChecked(entry, entry % 3 == 0); // checks of a species shown before
  form.Combo7.userPick(0);
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(form.tmHmBitTexts[k].text(), cases[k].bits) << "flag byte " << k;
    EXPECT_EQ(form.tmHmByteTexts[k].text(), std::to_string(cases[k].byte)) << "flag byte " << k;
  }
  for (int entry = 0; entry < 64; ++entry) {
    const int k = entry / 8;
    // Entry 10 is bit 2 of byte 1: 5 >> 2 is 1, so it is checked; entry 9 gives 5 >> 1 = 2, whose
    // lowest bit is 0.
    const bool set = (records.tmHm[static_cast<std::size_t>(k)] >> (entry % 8)) & 1;
    EXPECT_EQ(form.List1.checked(entry), set) << "entry " << entry;
  }
  EXPECT_TRUE(harness.state().reads.tmHm);
}

TEST(TmHmTest, ACheckListOf58ShowsTheFlagsItHasAndKeepsTheBytesRead) {
  RecordsHarness harness; // the shipped size: 58 entries
  SpeciesRecords records = sampleRecords(0);
  // Sets all eight bits of the last byte although the list has entries only for its lowest two, 56
  // and 57. The other six exist only in the byte text.
  records.tmHm[7] = 0xFF;
  harness.fixture.place(0, records);
  const auto file = harness.writeRom();
  harness.load(file);
  harness.form().Combo7.userPick(0);
  Form1& form = harness.form();
  EXPECT_TRUE(form.List1.checked(56));
  EXPECT_TRUE(form.List1.checked(57));
  EXPECT_EQ(form.tmHmByteTexts[7].text(), "255");
  const Bytes before = readFileBytes(file);
  harness.save();
  EXPECT_EQ(readFileBytes(file), before) << "without a commit the bytes read are written back";
  // The commit rebuilds the byte from the checks alone: entries 56 and 57 give 1 + 2 = 3, and the
  // six bits without an entry are lost.
  form.Command3.userClick();
  EXPECT_EQ(form.tmHmByteTexts[7].text(), "3") << "a commit writes bits 58..63 as 0";
  harness.save();
  EXPECT_EQ(readFileBytes(file)[harness.fixture.tables.tmHmBlock(0) + 7], 3);
}

TEST(TmHmTest, CommitTurnsChecksIntoFlagBytes) {
  struct Case {
    std::vector<int> checked;
    std::vector<const char*> bytes;
  };
  // In the last case 58 and 63 add nothing even when the list has 64 entries: the last byte stays
  // 0, not 4 + 128 = 132. Entries 8 and 10 give 1 + 4 = 5 in byte 1.
  const Case cases[] = {
      {{0}, {"1", "0", "0", "0", "0", "0", "0", "0"}},
      {{7}, {"128", "0", "0", "0", "0", "0", "0", "0"}},
      {{56}, {"0", "0", "0", "0", "0", "0", "0", "1"}},
      {{57}, {"0", "0", "0", "0", "0", "0", "0", "2"}},
      {{56, 57}, {"0", "0", "0", "0", "0", "0", "0", "3"}},
      {{8, 10, 58, 63}, {"0", "5", "0", "0", "0", "0", "0", "0"}},
  };
  for (const int entries : {58, 64, 40}) {
    for (const Case& c : cases) {
      RecordsHarness harness(ListSizes{.tms = entries});
      Form1& form = harness.form();
      for (const int entry : c.checked)
        if (entry < entries)
          form.List1.setChecked(entry, true);
      // Calls the handler directly on the state; no ROM is loaded and no species picked, so the
      // result depends on the checks alone.
      Command3Click(harness.state());
      for (std::size_t k = 0; k < 8; ++k) {
        // Looking at the first entry is enough: a case either lies wholly beyond a 40-entry list,
        // as 56 does, or starts with an entry that all three sizes have.
        const bool missing = c.checked.front() >= entries; // entries the list lacks are unchecked
        EXPECT_EQ(form.tmHmByteTexts[k].text(), missing ? "0" : c.bytes[k])
            << entries << " entries, flag byte " << k;
        EXPECT_EQ(form.tmHmBitTexts[k].text().size(), 8u);
      }
    }
  }
}

TEST(TmHmTest, OkShowsAtOnceAndTheTimerHidesItASecondCommitRestartsTheTwoSeconds) {
  RecordsHarness harness;
  harness.load(harness.prepare());
  Form1& form = harness.form();
  form.Combo7.userPick(0);
  EXPECT_FALSE(form.Label15.visible());
  int starts = 0;
  // Counts the notifications that find the timer running. A second commit that merely left it
  // running would give 1 instead of 2.
  form.Timer1.setObserver([&] { starts += form.Timer1.running() ? 1 : 0; });
  form.Command3.userClick();
  EXPECT_TRUE(form.Label15.visible());
  form.Command3.userClick();
  EXPECT_TRUE(form.Label15.visible());
  EXPECT_EQ(starts, 2) << "each commit starts the two seconds afresh";
  // Fires the timer by hand, so the test does not wait two seconds.
  form.Timer1.tick();
  EXPECT_FALSE(form.Label15.visible());
  EXPECT_FALSE(form.Timer1.running());
}

TEST(SaveRomTest, WritesExactlyTheEditedBytesAndNothingElse) {
  RecordsHarness harness;
  const auto file = harness.prepare();
  harness.load(file);
  Form1& form = harness.form();
  form.Combo7.userPick(1);
  const Bytes original = readFileBytes(file);

  harness.save();
  EXPECT_EQ(readFileBytes(file), original) << "a save without edits writes what was read";

  // The edits use different spellings of a number: leading zeros, hexadecimal (&H64 is 100) and a
  // fraction. 254.5 is stored as 254, whereas 255.5 is refused below as 256, so halves go to the
  // even neighbour.
  form.Text1.userEdit("007");
  form.Text4.userEdit("&H64");
  form.Text55.userEdit("254.5");
  form.Combo1.userPick(5);
  form.List1.userToggle(0);
  // Without this commit the toggled check would not reach the file. Entry 0 is bit 0, so 0x24
  // becomes 0x25.
  form.Command3.userClick();
  harness.save();
  // Repeated on purpose: the second save must accept the bytes the first one wrote as the current
  // ones instead of reporting a changed file.
  harness.save();
  EXPECT_TRUE(harness.notifier.messages.empty()) << harness.notifier.messages.front();

  // Maps file offsets to their new bytes; an offset without an entry must still hold its original
  // byte.
  std::map<std::int64_t, std::uint8_t> expected;
  const std::int64_t record = harness.fixture.tables.baseStatsRecord(1);
  expected[record] = 7;
  expected[record + 3] = 100;
  expected[record + 6] = 5;
  expected[record + 8] = 254;
  expected[harness.fixture.tables.tmHmBlock(1)] = 0x25;
  const Bytes saved = readFileBytes(file);
  // Must hold before the loop, which uses the saved file's offsets to index the original bytes.
  ASSERT_EQ(saved.size(), original.size());
  for (std::size_t offset = 0; offset < saved.size(); ++offset) {
    const auto it = expected.find(static_cast<std::int64_t>(offset));
    EXPECT_EQ(saved[offset], it == expected.end() ? original[offset] : it->second)
        << "offset " << offset;
  }
}

TEST(SaveRomTest, AnEditIsDroppedByChoosingAnotherSpecies) {
  RecordsHarness harness;
  const auto file = harness.prepare();
  harness.load(file);
  Form1& form = harness.form();
  form.Combo7.userPick(0);
  const std::string stored = form.Text2.text();
  form.Text2.userEdit("1");
  form.Combo7.userPick(1);
  form.Combo7.userPick(0);
  EXPECT_EQ(form.Text2.text(), stored);
  form.Text2.userEdit("1");
  form.Combo7.userPick(0); // picking the species already chosen reads it afresh
  EXPECT_EQ(form.Text2.text(), stored);
  harness.save();
  EXPECT_EQ(readFileBytes(file), harness.fixture.image.bytes);
}

// One reason for a refusal: arrange spoils the form or the file after species 1 was read, and says
// is a part of the message that must appear.
struct RefusalCase {
  const char* what;
  std::function<void(RecordsHarness&)> arrange;
  const char* says;
};

std::vector<RefusalCase> refusalCases() {
  return {
      {"a stat that is not a number", [](RecordsHarness& h) { h.form().Text1.userEdit("abc"); },
       "Basic stats \"KP\" holds \"abc\""},
      {"a stat above 255", [](RecordsHarness& h) { h.form().Text6.userEdit("300"); },
       "\"SP-DEF\" holds \"300\""},
      {"a catch rate that rounds to 256",
       [](RecordsHarness& h) { h.form().Text55.userEdit("255.5"); }, "Other \"Catch Rate:\""},
      {"a negative experience", [](RecordsHarness& h) { h.form().Text56.userEdit("-1"); },
       "\"Basic-exp.\" holds \"-1\""},
      {"an empty stat", [](RecordsHarness& h) { h.form().Text3.userEdit(""); },
       "\"DEF\" holds \"\""},
      {"a flag byte that gives no byte",
       [](RecordsHarness& h) { h.form().tmHmByteTexts[3].setText("Error"); },
       "TM/HM Compatibility \"flag byte 3\""},
      {"an evolution entry outside the file",
       [](RecordsHarness& h) { h.form().Text11.setText("99999999"); }, "outside the file"},
      {"a table base that is not a number", [](RecordsHarness& h) { h.form().Text8.setText("x"); },
       "not a number"},
      {"no record that could be read",
       [](RecordsHarness& h) {
         // &HFFFFFF is 16777215, far past the end of the file, so none of the four tables can be
         // read from there.
         for (TextBox* base :
              {&h.form().Text8, &h.form().Text9, &h.form().Text17, &h.form().Text54})
           base->setText("&HFFFFFF");
         // The bases take effect on a read. Without this pick the records read earlier would still
         // count as read.
         h.form().Combo7.userPick(1);
       },
       "no record of the species shown was read"},
      {"a file that vanished",
       [](RecordsHarness& h) { std::filesystem::remove(h.folder / "rom.gba"); },
       "the ROM changed on disk since the species was read (the file is gone)"},
  };
}

class SaveRomRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SaveRomRefusals, RefusesTheWholeSaveAndSaysWhy) {
  const RefusalCase& c = GetParam();
  RecordsHarness harness;
  const auto file = harness.prepare();
  harness.load(file);
  harness.form().Combo7.userPick(1);
  const bool exists = std::filesystem::exists(file);
  // Has to follow the pick, which would otherwise overwrite the spoiled fields with fresh values.
  c.arrange(harness);
  harness.save();
  ASSERT_EQ(harness.notifier.messages.size(), 1u) << c.what;
  const std::string& message = harness.notifier.messages[0];
  EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
  EXPECT_NE(message.find(file.string()), std::string::npos) << message;
  // The row that removes the file leaves nothing to compare; for the others the file must be
  // untouched.
  if (exists && std::filesystem::exists(file)) {
    EXPECT_EQ(readFileBytes(file), harness.fixture.image.bytes) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveRomRefusals, ::testing::ValuesIn(refusalCases()), RowNamed());

TEST(SaveRomTest, RefusesBeforeASpeciesIsReadFromTheLoadedFile) {
  RecordsHarness harness;
  const auto file = harness.prepare();
  harness.load(file);
  harness.save();
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  EXPECT_NE(harness.notifier.messages[0].find("no species is chosen"), std::string::npos);
  // The button stays usable without a species; the refusal comes from the save itself, as a
  // message.
  EXPECT_TRUE(harness.form().save_rom.enabled());
  EXPECT_EQ(readFileBytes(file), harness.fixture.image.bytes);
}

TEST(SaveRomTest, LoadingAnotherRomWithASpeciesChosenReadsItFromTheNewFile) {
  RecordsHarness harness;
  const auto first = harness.prepare();
  harness.load(first);
  harness.form().Combo7.userPick(2);
  // This edit belongs to the first file. It must vanish with the load and reach neither file.
  harness.form().Text1.userEdit("99");

  RomFixture other;
  SpeciesRecords records = sampleRecords(7);
  // The first file holds 45 here and the edit says 99, so a 1 in the form can come only from the
  // second file.
  records.baseStats[0] = 1;
  for (int species = 0; species < 3; ++species)
    other.place(species, records);
  const auto second = other.image.writeTo(harness.folder / "second.gba");
  // No pick follows: loading alone has to read the species still chosen, number 2, from the new
  // file.
  harness.load(second);
  EXPECT_EQ(harness.form().Text1.text(), "1");
  EXPECT_TRUE(harness.state().reads.all());
  harness.save();
  EXPECT_EQ(readFileBytes(second), other.image.bytes);
  EXPECT_EQ(readFileBytes(first), harness.fixture.image.bytes);
}

// A routine that stops stays silent for the user but notes its name and its reason.
TEST(SilentStopTest, EveryReaderThatStopsLeavesANoteAndNoMessage) {
  RecordsHarness harness;
  const auto file = harness.prepare();
  harness.load(file);
  harness.form().Combo7.userPick(0);
  EXPECT_EQ(harness.diagnostics.notes, std::vector<std::string>{})
      << "a complete read stops nowhere";

  // Cuts the file to 256 bytes after a complete read, so the next pick finds none of the four
  // records.
  std::filesystem::resize_file(file, 0x100);
  harness.form().Combo7.userPick(1);
  const std::vector<std::string>& notes = harness.diagnostics.notes;
  ASSERT_EQ(notes.size(), 4u);
  // The order matters: it is the order in which one pick runs the four readers.
  const char* const routines[] = {
      "ReadBaseStats: ", "ReadEvolution: ", "ReadLearnPointer: ", "ReadTmHm: "};
  for (std::size_t k = 0; k < notes.size(); ++k) {
    EXPECT_TRUE(notes[k].starts_with(routines[k])) << notes[k];
    // A note longer than its prefix has some text after the routine's name, which is the reason;
    // its wording is left open.
    EXPECT_GT(notes[k].size(), std::string(routines[k]).size()) << "no reason in " << notes[k];
  }
  EXPECT_EQ(harness.notifier.messages, std::vector<std::string>{});
}

} // namespace
} // namespace vendrel
