// "Save ROM" through the file seam: the bytes it replaces must still be the ones read, a
// failure part-way puts back what was written, the file is synced before success, and a
// record that was not read is left and named while the others are written.

#include "platform/ByteFile.h"
#include "records/SaveSize.h"
#include "tests/fixture/EditorHarness.h"
#include "tests/fixture/FaultyFiles.h"
#include "tests/fixture/RowName.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vendrel {
namespace {

using namespace vendrel::testing;
using Bytes = std::vector<std::uint8_t>;

constexpr int species = 0;

std::string hex(std::int64_t offset) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(offset));
  return text;
}

// A species whose four records all read, loaded and chosen, with the file access of the save
// going through a fault-injecting double.
struct SaveHarness : EditorHarness {
  SaveHarness() {
    SpeciesRecords records;
    records.baseStats = {45, 49, 49, 45, 65, 65, 12, 3, 45, 64};
    records.evolutions = {{4, 0, 16, 0, 2, 0, 0, 0}};
    records.learnset = {1 * 512 + 33, 4 * 512 + 45};
    records.tmHm = {0x24, 0x03, 0xB0, 0xC8, 0x05, 0xA5, 0x00, 0x01};
    fixture.place(species, records);
    file = loadAndChoose(species);
    original = readFileBytes(file);
    editor->setFileOpener(files);
  }
  std::int64_t baseStats() const { return fixture.tables.baseStatsRecord(species); }
  // Edits of the first three stats and of "Other"'s first field: writes 1 to 3 and 9.
  void edit() {
    form().Text1.userEdit("77");
    form().Text2.userEdit("78");
    form().Text3.userEdit("79");
    form().Text55.userEdit("80");
  }
  // The file as a save of edit() leaves it, or with only the edits at the given stats.
  Bytes edited(std::set<int> only = {0, 1, 2, 8}) const {
    Bytes bytes = original;
    const std::uint8_t values[] = {77, 78, 79, 0, 0, 0, 0, 0, 80};
    for (const int k : only)
      bytes[static_cast<std::size_t>(baseStats() + k)] = values[k];
    return bytes;
  }
  void save() { form().save_rom.userClick(); }
  std::string message() const {
    return notifier.messages.empty() ? std::string() : notifier.messages.back();
  }

  FaultyFiles files;
  std::filesystem::path file;
  Bytes original;
};

// Each step of the save failing in turn: what the user is told and what the file holds.
enum class After { Unchanged, Edited, FirstThreeEdited };
struct FailureRow {
  const char* what;
  std::function<void(Faults&)> fault;
  std::vector<std::string> says; // each must be in the one message; none for no message
  After after;
};

std::vector<FailureRow> failureRows() {
  const auto record = [](int k) { return hex(TestTables{}.baseStatsRecord(species) + k); };
  const std::string putBack = "the bytes already written were put back, so the file is as it "
                              "was before the save";
  return {
      {"no fault", [](Faults&) {}, {}, After::Edited},
      {"open refused",
       [](Faults& f) { f.openError = EACCES; },
       {"cannot be opened for writing (Permission denied", "Nothing was written"},
       After::Unchanged},
      {"the first write, disk full",
       [](Faults& f) { f.failingWrite = 1; },
       {"writing offset " + record(0) + " failed (No space left on device)", putBack},
       After::Unchanged},
      {"write 12 of 25, an I/O error",
       [](Faults& f) {
         f.failingWrite = 12;
         f.writeError = EIO;
       },
       {"(Input/output error)", putBack},
       After::Unchanged},
      {"the last write short",
       [](Faults& f) {
         f.failingWrite = static_cast<int>(bytesASaveWrites());
         f.writeError = 0;
       },
       {"wrote less than asked", putBack},
       After::Unchanged},
      {"write 9 and every write after it",
       [](Faults& f) {
         f.failingWrite = 9;
         f.failingWrites = 1000;
         f.writeError = EFBIG;
       },
       {"writing offset " + record(8) + " failed (File too large)",
        "putting the old bytes back failed too (File too large): offsets " + record(0) + "-" +
            record(2) + " hold their new bytes"},
       After::FirstThreeEdited},
      {"the flush",
       [](Faults& f) { f.failingFlush = 1; },
       {"handing the bytes to the system failed (Input/output error)", putBack},
       After::Unchanged},
      {"the fsync",
       [](Faults& f) { f.failingSync = 1; },
       {"flushing the bytes to the disk failed (Input/output error)", putBack},
       After::Unchanged},
      {"the fsync and the fsync of the bytes put back",
       [](Faults& f) {
         f.failingSync = 1;
         f.failingSyncs = 2;
       },
       {"putting the old bytes back failed too (Input/output error): offsets " + record(0) + "-" +
        record(2) + ", " + record(8) + " may hold their new bytes"},
       After::Unchanged},
      {"the close",
       [](Faults& f) { f.closeError = EIO; },
       {"closing the file failed afterwards (Input/output error)"},
       After::Edited},
  };
}

class SaveFailureSteps : public ::testing::TestWithParam<FailureRow> {};

TEST_P(SaveFailureSteps, EachFailingStepIsReportedAndTheFileIsPutBack) {
  const FailureRow& row = GetParam();
  SaveHarness harness;
  row.fault(harness.files.faults);
  harness.edit();
  harness.save();
  if (row.says.empty()) {
    EXPECT_TRUE(harness.notifier.messages.empty()) << harness.message();
  } else {
    ASSERT_EQ(harness.notifier.messages.size(), 1u);
    EXPECT_NE(harness.message().find(harness.file.string()), std::string::npos);
    for (const std::string& part : row.says)
      EXPECT_NE(harness.message().find(part), std::string::npos) << harness.message();
  }
  const Bytes expected = row.after == After::Unchanged ? harness.original
                         : row.after == After::Edited  ? harness.edited()
                                                       : harness.edited({0, 1, 2});
  EXPECT_EQ(readFileBytes(harness.file), expected);
  EXPECT_EQ(harness.files.opens, 1) << "one open for the whole save";
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveFailureSteps, ::testing::ValuesIn(failureRows()), RowNamed());

// Another program changes the file between the read and the save.
struct ChangeRow {
  const char* what;
  std::function<Bytes(SaveHarness&)> change; // returns what the file holds after it
  std::string says;                          // empty: the save writes
};

std::vector<ChangeRow> changeRows() {
  const std::string changed = "the ROM changed on disk since the species was read";
  return {
      {"a byte the save replaces",
       [](SaveHarness& h) {
         Bytes bytes = h.original;
         bytes[static_cast<std::size_t>(h.baseStats() + 5)] ^= 1;
         writeFileBytes(h.file, bytes);
         return bytes;
       },
       changed + " (offset " + hex(TestTables{}.baseStatsRecord(species) + 5) +
           " holds 64, 65 was read)"},
      {"the file replaced by another ROM",
       [](SaveHarness& h) {
         RomFixture other;
         SpeciesRecords records;
         records.learnset = {0x0203};
         other.place(species, records);
         const auto renamed = other.image.writeTo(h.folder / "other.gba");
         std::filesystem::rename(renamed, h.file);
         return other.image.bytes;
       },
       changed},
      {"the file shortened",
       [](SaveHarness& h) {
         Bytes bytes(h.original.begin(), h.original.begin() + 0x1000);
         writeFileBytes(h.file, bytes);
         return bytes;
       },
       changed + " (it is now 4096 bytes long, too short for offset"},
      {"the file removed",
       [](SaveHarness& h) {
         std::filesystem::remove(h.file);
         return Bytes{};
       },
       changed + " (the file is gone). Nothing was written"},
      {"a named pipe in the file's place",
       [](SaveHarness& h) {
         std::filesystem::remove(h.file);
         EXPECT_EQ(::mkfifo(h.file.c_str(), 0644), 0);
         return Bytes{};
       },
       changed + " (it is no longer a regular file). Nothing was written"},
      {"a folder in the file's place",
       [](SaveHarness& h) {
         std::filesystem::remove(h.file);
         std::filesystem::create_directory(h.file);
         return Bytes{};
       },
       "cannot be opened for writing (Is a directory"},
      {"a byte the save does not write",
       [](SaveHarness& h) {
         Bytes bytes = h.edited();
         bytes[0x100] = 0x5A;
         Bytes onDisk = h.original;
         onDisk[0x100] = 0x5A;
         writeFileBytes(h.file, onDisk);
         return bytes;
       },
       ""},
  };
}

class SaveCompareChanges : public ::testing::TestWithParam<ChangeRow> {};

TEST_P(SaveCompareChanges, WritesNothingWhenTheBytesItReplacesChangedOnDisk) {
  const ChangeRow& row = GetParam();
  SaveHarness harness;
  harness.edit();
  const Bytes after = row.change(harness);
  harness.save();
  if (row.says.empty()) {
    EXPECT_TRUE(harness.notifier.messages.empty()) << harness.message();
  } else {
    ASSERT_EQ(harness.notifier.messages.size(), 1u);
    EXPECT_NE(harness.message().find(row.says), std::string::npos) << harness.message();
    EXPECT_NE(harness.message().find("Nothing was written to \"" + harness.file.string()),
              std::string::npos)
        << harness.message();
  }
  if (std::filesystem::is_regular_file(harness.file)) {
    EXPECT_EQ(readFileBytes(harness.file), after);
  }
  EXPECT_EQ(harness.files.writes, row.says.empty() ? static_cast<int>(bytesASaveWrites()) : 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveCompareChanges, ::testing::ValuesIn(changeRows()), RowNamed());

TEST(SaveCompareTest, SavingAgainExpectsTheBytesTheLastSaveWrote) {
  SaveHarness harness;
  harness.edit();
  harness.save();
  harness.save();
  harness.form().Text4.userEdit("90");
  harness.save();
  EXPECT_TRUE(harness.notifier.messages.empty()) << harness.message();
  Bytes expected = harness.edited();
  expected[static_cast<std::size_t>(harness.baseStats() + 3)] = 90;
  EXPECT_EQ(readFileBytes(harness.file), expected);
}

// A file shortened after the compare: the writes past its new end grow it again, and the
// save says that the size changed.
TEST(SaveCompareTest, SaysSoWhenTheSizeChangedDuringTheSave) {
  SaveHarness harness;
  harness.files.faults.beforeFirstWrite = [&] {
    std::filesystem::resize_file(harness.file, 0x20000);
  };
  harness.edit();
  harness.save();
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  EXPECT_NE(harness.message().find("the file's size changed during the save from 262144 to"),
            std::string::npos)
      << harness.message();
  EXPECT_NE(harness.message().find(harness.file.string()), std::string::npos);
  // The file changed under the editor: a next save does not count on the bytes it wrote.
  harness.save();
  ASSERT_EQ(harness.notifier.messages.size(), 2u);
  EXPECT_NE(harness.message().find("changed on disk"), std::string::npos) << harness.message();
}

// A record that could not be read is left as it is; the others are written.
struct PartialRow {
  const char* what;
  std::vector<TextBox Form1::*> unreadable;   // table bases that are not numbers
  std::optional<std::string> evolutionWhyNot; // replaces the reader's reason
  std::string says;
  bool writes;
  bool fileAwayWhileRead = false; // the ROM cannot be opened while the species is read
};

std::vector<PartialRow> partialRows() {
  return {
      {"TM/HM not read",
       {&Form1::Text54},
       std::nullopt,
       "left untouched the TM/HM Compatibility record (TEST.ini: the fourth field \"x\" is not a "
       "number)",
       true},
      {"the evolution not read, without a reason",
       {&Form1::Text9},
       "",
       "left untouched the Evolutions record (it was not read)",
       true},
      {"two not read",
       {&Form1::Text17, &Form1::Text9},
       std::nullopt,
       "left untouched the Attacks record (TEST.ini: the third field \"x\" is not a number) and "
       "the Evolutions record (TEST.ini: the second field \"x\" is not a number)",
       true},
      {"none read",
       {&Form1::Text8, &Form1::Text9, &Form1::Text17, &Form1::Text54},
       std::nullopt,
       "Save ROM refused: no record of the species shown was read from this ROM",
       false},
      {"none read for one reason",
       {},
       std::nullopt,
       "no record of the species shown was read from this ROM: the Basic stats and Other, "
       "TM/HM Compatibility, Attacks and Evolutions records (the ROM file cannot be opened or "
       "read).",
       false,
       true},
  };
}

class PartialSaveRows : public ::testing::TestWithParam<PartialRow> {};

TEST_P(PartialSaveRows, WritesTheRecordsReadAndNamesTheOneItLeft) {
  const PartialRow& row = GetParam();
  SaveHarness harness;
  Form1& form = harness.form();
  for (const auto base : row.unreadable)
    (form.*base).setText("x");
  const std::filesystem::path away = harness.file.string() + ".away";
  if (row.fileAwayWhileRead)
    std::filesystem::rename(harness.file, away);
  form.Combo7.userPick(species);
  if (row.fileAwayWhileRead)
    std::filesystem::rename(away, harness.file);
  if (row.evolutionWhyNot)
    harness.state().reads.evolutionWhyNot = *row.evolutionWhyNot;
  harness.edit();
  harness.save();
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  EXPECT_NE(harness.message().find(row.says), std::string::npos) << harness.message();
  EXPECT_NE(harness.message().find(harness.file.string()), std::string::npos);
  EXPECT_EQ(readFileBytes(harness.file), row.writes ? harness.edited() : harness.original);
}

INSTANTIATE_TEST_SUITE_P(Rows, PartialSaveRows, ::testing::ValuesIn(partialRows()), RowNamed());

// With the signal ignored, a write beyond the file-size limit is an error like any other: the
// save puts back what it wrote and says why, instead of the program ending.
TEST(SaveFailureTest, AFileSizeLimitIsAnErrorAndTheBytesArePutBack) {
  SaveHarness harness;
  PosixFileOpener system;
  harness.editor->setFileOpener(system);
  harness.edit();
  // Base stats lie below the limit, the TM/HM block above it.
  const rlim_t limit = 0x20000;
  ASSERT_LT(harness.baseStats(), static_cast<std::int64_t>(limit));
  ASSERT_GT(harness.fixture.tables.tmHmBlock(species), static_cast<std::int64_t>(limit));
  const auto saveUnderTheLimit = [&] {
    ignoreFileSizeLimitSignal();
    const rlimit small{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &small);
    harness.save();
    const bool told =
        harness.message().find("(File too large); the bytes already written were put back") !=
        std::string::npos;
    std::_Exit(told ? 0 : 1);
  };
  EXPECT_EXIT(saveUnderTheLimit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFileBytes(harness.file), harness.original);
}

} // namespace
} // namespace vendrel
