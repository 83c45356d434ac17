// The Evolutions area over a started editor and a fixture ROM: which entry is read, how each
// method shows it, the 255-offset mapping of item and target, the edit handlers, and what
// "Save ROM" writes of the entry shown.

#include "records/Evolution.h"
#include "tests/fixture/EditorHarness.h"
#include "tests/fixture/RowName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vendrel {
namespace {

using testing::EditorHarness;
using testing::ListSizes;
using testing::readFileBytes;
using testing::RowNamed;
using testing::SpeciesRecords;
using testing::TestTables;

constexpr int species = 3;

// Bytes +1, +6 and +7 hold markers that no field may take and no save may change.
std::vector<std::uint8_t> entry(std::uint8_t method, std::uint8_t parameterLow,
                                std::uint8_t parameterHigh, std::uint8_t targetLow,
                                std::uint8_t targetHigh) {
  return {method, 0xA1, parameterLow, parameterHigh, targetLow, targetHigh, 0xA6, 0xA7};
}

// A learnset word the move chooser can show, so that all four records read and a save writes.
SpeciesRecords withEvolutions(std::vector<std::vector<std::uint8_t>> evolutions) {
  SpeciesRecords records;
  records.evolutions = std::move(evolutions);
  records.learnset = {5 * 512 + 33};
  return records;
}

std::vector<std::string> workingFields(Form1& form) {
  return {form.Text10.text(), form.Text12.text(), form.Text13.text(), form.Text14.text(),
          form.Text15.text()};
}

std::vector<std::string> textsOf(const std::vector<std::uint8_t>& bytes) {
  return {std::to_string(bytes[0]), std::to_string(bytes[2]), std::to_string(bytes[3]),
          std::to_string(bytes[4]), std::to_string(bytes[5])};
}

void save(EditorHarness& harness) {
  harness.form().save_rom.userClick();
}

TEST(EvolutionRead, TakesTheEntryAtTableBasePlusFortyPerSpeciesAndEightPerSlot) {
  // The offsets file gives Text9 = start + 40; the rows set Text9 itself to "5000".
  const TestTables tables{.evolutions = 5000 - 40};
  struct Row {
    int species;
    int slot;
    std::string offset;
  };
  const Row rows[] = {{0, 0, "5000"}, {3, 4, "5152"}, {1, 2, "5056"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    EditorHarness harness({}, tables);
    const std::vector<std::uint8_t> bytes = entry(4, 16, 2, 21, 1);
    std::vector<std::vector<std::uint8_t>> evolutions(5, entry(0, 0, 0, 0, 0));
    evolutions[static_cast<std::size_t>(row.slot)] = bytes;
    harness.fixture.place(row.species, withEvolutions(evolutions));
    harness.load(harness.writeRom());
    harness.form().Text9.setText("5000");
    harness.form().Combo7.userPick(row.species);
    harness.form().Combo3.userPick(row.slot);

    EXPECT_EQ(harness.form().Text11.text(), row.offset);
    EXPECT_EQ(workingFields(harness.form()), textsOf(bytes));
    EXPECT_TRUE(harness.state().reads.evolution);
  }
}

// The entry of slot "2" is shown after that of slot "1", so each row also shows what a method
// leaves of the inputs as the entry before showed them.
TEST(EvolutionShow, EnablesAndFillsTheInputsOfTheMethodClass) {
  const std::vector<std::uint8_t> before = entry(7, 95, 0, 5, 0); // item 95, target 5
  struct Row {
    std::vector<std::uint8_t> shown;
    int method;
    bool levelEnabled;
    std::string level;
    bool itemEnabled;
    int item;
    bool targetEnabled;
    int target;
  };
  const Row rows[] = {
      {entry(4, 16, 0, 9, 0), 4, true, "16", false, 95, true, 9},     // level
      {entry(7, 40, 0, 9, 0), 7, false, "", true, 40, true, 9},       // item
      {entry(1, 16, 0, 9, 0), 1, false, "", false, 95, true, 9},      // target only
      {entry(0, 16, 0, 9, 0), 0, false, "", false, 95, false, 5},     // none: all keep
      {entry(16, 16, 0, 9, 0), 16, false, "", true, 95, true, 5},     // no class: as before
      {entry(15, 16, 1, 9, 1), 15, false, "", true, 271, true, 264}}; // item, high bytes 1
  for (const Row& row : rows) {
    SCOPED_TRACE(row.method);
    EditorHarness harness(ListSizes{.methods = 17});
    harness.fixture.place(species, withEvolutions({before, row.shown}));
    harness.loadAndChoose(species);
    Form1& form = harness.form();
    form.Combo3.userPick(1);

    // A second display of unchanged working fields changes nothing.
    for (const char* pass : {"read", "shown again"}) {
      SCOPED_TRACE(pass);
      EXPECT_EQ(form.Combo4.listIndex(), row.method);
      EXPECT_EQ(form.Text7.enabled(), row.levelEnabled);
      EXPECT_EQ(form.Text7.text(), row.level);
      EXPECT_EQ(form.Combo5.enabled(), row.itemEnabled);
      EXPECT_EQ(form.Combo5.listIndex(), row.item);
      EXPECT_EQ(form.Combo6.enabled(), row.targetEnabled);
      EXPECT_EQ(form.Combo6.listIndex(), row.target);
      EXPECT_EQ(workingFields(form), textsOf(row.shown));
      ShowEvolution(harness.state());
    }
  }
}

// Every method a method list of 256 entries can hold, chosen after a method of class none and
// after one of class level: the inputs its class enables, or for a method of no class the inputs
// as the method before left them.
TEST(EvolutionShow, EveryMethodTheListCanHoldEnablesTheInputsOfItsClass) {
  struct Inputs {
    bool level;
    bool item;
    bool target;
    bool operator==(const Inputs&) const = default;
  };
  constexpr Inputs none{false, false, false};
  constexpr Inputs targetOnly{false, false, true};
  constexpr Inputs level{true, false, true};
  constexpr Inputs item{false, true, true};
  const std::map<int, Inputs> classes = {
      {0, none},   {1, targetOnly}, {2, targetOnly}, {3, targetOnly}, {5, targetOnly}, {4, level},
      {8, level},  {9, level},      {10, level},     {11, level},     {12, level},     {13, level},
      {14, level}, {6, item},       {7, item},       {15, item},
  };
  EditorHarness harness(ListSizes{.methods = 256});
  harness.fixture.place(species, withEvolutions({entry(7, 16, 0, 9, 0)}));
  harness.loadAndChoose(species);
  Form1& form = harness.form();
  for (const int before : {0, 4}) {
    for (int method = 0; method < 256; ++method) {
      form.Combo4.userPick(before);
      const Inputs left{form.Text7.enabled(), form.Combo5.enabled(), form.Combo6.enabled()};
      form.Combo4.userPick(method);
      const auto found = classes.find(method);
      const Inputs expected = found == classes.end() ? left : found->second;
      const Inputs shown{form.Text7.enabled(), form.Combo5.enabled(), form.Combo6.enabled()};
      EXPECT_EQ(shown, expected) << "method " << method << " after method " << before;
      EXPECT_EQ(form.Combo4.listIndex(), method);
    }
  }
}

// Item (method 7, parameter) and target (method 1, target) share one mapping: high byte 0 is
// entry low, high byte 1 entry low + 255; a pair no entry stands for (the value 256, a high
// byte 2) shows no entry, and showing never changes the bytes read.
TEST(EvolutionShow, MapsLowAndHighByteToAnEntryOffsetBy255) {
  struct Row {
    bool item;
    std::uint8_t low;
    std::uint8_t high;
    int shownEntry;
    std::string lowAfter;
    std::string highAfter;
  };
  const Row rows[] = {
      {false, 21, 1, 276, "21", "1"}, // the value 277
      {false, 0, 1, -1, "0", "1"},    // the value 256: entry 255 is the value 255
      {false, 1, 1, 256, "1", "1"},   // the value 257: entry 256 changes nothing
      {false, 9, 2, -1, "9", "2"},    // high byte 2: no entry stands for it
      {false, 30, 0, 30, "30", "0"},  {true, 21, 1, 276, "21", "1"},
      {true, 0, 1, -1, "0", "1"},     {true, 9, 2, -1, "9", "2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.item ? "item " : "target ") + std::to_string(row.low) + "/" +
                 std::to_string(row.high));
    EditorHarness harness;
    const std::vector<std::uint8_t> shown =
        row.item ? entry(7, row.low, row.high, 7, 0) : entry(1, 7, 0, row.low, row.high);
    harness.fixture.place(species, withEvolutions({entry(7, 7, 0, 7, 0), shown}));
    harness.loadAndChoose(species);
    Form1& form = harness.form();
    form.Combo3.userPick(1);

    const ComboBox& chooser = row.item ? form.Combo5 : form.Combo6;
    const TextBox& low = row.item ? form.Text12 : form.Text14;
    const TextBox& high = row.item ? form.Text13 : form.Text15;
    EXPECT_EQ(chooser.listIndex(), row.shownEntry);
    EXPECT_EQ(low.text(), row.lowAfter);
    EXPECT_EQ(high.text(), row.highAfter);
    EXPECT_TRUE(harness.state().reads.evolution);
  }
}

TEST(EvolutionChoose, SplitsTheChosenEntryIntoLowAndHighByte) {
  struct Row {
    bool item;
    int picked;
    std::string low;
    std::string high;
  };
  // The entry shown holds 9/2 in both pairs, so a pick that changes nothing is visible.
  const Row rows[] = {
      {false, 276, "21", "1"}, {false, 255, "255", "0"}, {false, 256, "9", "2"},
      {false, 0, "0", "0"},    {true, 276, "21", "1"},   {true, 256, "9", "2"},
      {true, 375, "120", "1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.item ? "item " : "target ") + std::to_string(row.picked));
    EditorHarness harness;
    harness.fixture.place(species, withEvolutions({entry(7, 9, 2, 9, 2)}));
    harness.loadAndChoose(species);
    Form1& form = harness.form();

    (row.item ? form.Combo5 : form.Combo6).userPick(row.picked);
    EXPECT_EQ((row.item ? form.Text12 : form.Text14).text(), row.low);
    EXPECT_EQ((row.item ? form.Text13 : form.Text15).text(), row.high);
  }
}

// A method choice neither clears nor converts the parameter: it is shown the new method's way.
TEST(EvolutionChoose, AMethodShowsTheParameterReadForTheOldOne) {
  EditorHarness harness;
  harness.fixture.place(species, withEvolutions({entry(7, 95, 0, 5, 0)}));
  harness.loadAndChoose(species);
  Form1& form = harness.form();
  ASSERT_EQ(form.Combo5.listIndex(), 95);

  form.Combo4.userPick(4);
  EXPECT_EQ(form.Text10.text(), "4");
  EXPECT_TRUE(form.Text7.enabled());
  EXPECT_EQ(form.Text7.text(), "95");
  EXPECT_EQ(form.Text12.text(), "95");
  EXPECT_FALSE(form.Combo5.enabled());
  EXPECT_EQ(form.Combo6.listIndex(), 5);

  form.Text7.userEdit("120");
  form.Combo4.userPick(6);
  EXPECT_EQ(form.Combo5.listIndex(), 120);
  EXPECT_EQ(form.Text12.text(), "120");
  EXPECT_EQ(form.Text13.text(), "0");

  // A typed level that is not a number has no item entry: the item chooser shows none.
  form.Combo4.userPick(4);
  form.Text7.userEdit("abc");
  form.Combo4.userPick(7);
  EXPECT_EQ(form.Combo5.listIndex(), -1);
  EXPECT_EQ(form.Text12.text(), "abc");
}

TEST(EvolutionSave, TypedLevelGoesToTheParameterLowByteAndKeepsTheHighByte) {
  EditorHarness harness;
  harness.fixture.place(species, withEvolutions({entry(4, 16, 2, 5, 0)}));
  const auto file = harness.loadAndChoose(species);
  Form1& form = harness.form();
  const std::int64_t u = harness.fixture.tables.evolutionEntry(species, 0);
  std::vector<std::uint8_t> expected = readFileBytes(file);

  form.Text7.userEdit("30");
  EXPECT_EQ(form.Text12.text(), "30");
  EXPECT_EQ(form.Text13.text(), "2");
  save(harness);

  expected[static_cast<std::size_t>(u + 2)] = 30;
  EXPECT_EQ(readFileBytes(file), expected);
  EXPECT_TRUE(harness.notifier.messages.empty());
}

// Every edit reaches the file: the five bytes at Text11, never +1, +6, +7, and nothing else.
TEST(EvolutionSave, WritesTheFiveBytesOfTheEntryShownAtItsOffset) {
  EditorHarness harness;
  harness.fixture.place(species, withEvolutions({entry(1, 0, 0, 2, 0), entry(1, 0, 0, 3, 0),
                                                 entry(1, 0, 0, 4, 0), entry(4, 16, 0, 5, 0)}));
  const auto file = harness.loadAndChoose(species);
  Form1& form = harness.form();
  form.Combo3.userPick(3);
  const std::int64_t u = harness.fixture.tables.evolutionEntry(species, 3);
  ASSERT_EQ(form.Text11.text(), std::to_string(u));
  std::vector<std::uint8_t> expected = readFileBytes(file);

  form.Combo4.userPick(7);
  form.Combo5.userPick(300);
  form.Combo6.userPick(276);
  save(harness);

  const std::vector<std::uint8_t> written = {7, 0xA1, 45, 1, 21, 1, 0xA6, 0xA7};
  std::copy(written.begin(), written.end(), expected.begin() + u);
  EXPECT_EQ(readFileBytes(file), expected);
  EXPECT_TRUE(harness.notifier.messages.empty());
}

// Entries that a save writes back byte for byte: a chooser cannot show them (and shows no
// entry), or the display leaves their bytes as read.
TEST(EvolutionSave, WritesBackTheBytesReadWhatTheChoosersShow) {
  struct Row {
    const char* name;
    ListSizes sizes;
    std::vector<std::uint8_t> shown;
    ComboBox Form1::*chooser;
    int shownEntry;
  };
  const Row rows[] = {
      {"method beyond its list", {.methods = 16}, entry(20, 9, 0, 9, 0), &Form1::Combo4, -1},
      {"item beyond its list", {.items = 100}, entry(7, 150, 0, 9, 0), &Form1::Combo5, -1},
      {"target beyond its list", {.targets = 100}, entry(1, 0, 0, 150, 0), &Form1::Combo6, -1},
      {"target value 257 on entry 256", {}, entry(1, 0, 0, 1, 1), &Form1::Combo6, 256},
      {"target value 256", {}, entry(1, 0, 0, 0, 1), &Form1::Combo6, -1},
      {"item value 256", {}, entry(7, 0, 1, 9, 0), &Form1::Combo5, -1},
      {"target high byte 2", {}, entry(1, 0, 0, 9, 2), &Form1::Combo6, -1},
      {"item high byte 2", {}, entry(7, 9, 2, 9, 0), &Form1::Combo5, -1},
      {"method 0", {}, entry(0, 33, 1, 44, 1), &Form1::Combo6, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EditorHarness harness(row.sizes);
    harness.fixture.place(species, withEvolutions({entry(7, 7, 0, 7, 0), row.shown}));
    const auto file = harness.loadAndChoose(species);
    const std::vector<std::uint8_t> original = readFileBytes(file);
    Form1& form = harness.form();
    form.Combo3.userPick(1);

    EXPECT_EQ((form.*row.chooser).listIndex(), row.shownEntry);
    EXPECT_EQ(workingFields(form), textsOf(row.shown));
    EXPECT_TRUE(harness.state().reads.evolution);
    save(harness);
    EXPECT_EQ(readFileBytes(file), original);
    EXPECT_TRUE(harness.notifier.messages.empty());
  }
}

TEST(EvolutionSave, AnotherSlotDropsTheUnsavedEdit) {
  EditorHarness harness;
  harness.fixture.place(species, withEvolutions({entry(4, 16, 0, 5, 0), entry(4, 20, 0, 6, 0)}));
  const auto file = harness.loadAndChoose(species);
  const std::vector<std::uint8_t> original = readFileBytes(file);
  Form1& form = harness.form();

  form.Text7.userEdit("30");
  form.Combo3.userPick(1);
  EXPECT_EQ(form.Text12.text(), "20");
  EXPECT_EQ(form.Text7.text(), "20");
  save(harness);
  EXPECT_EQ(readFileBytes(file), original);
}

TEST(EvolutionSave, RefusesALevelThatGivesNoByte) {
  EditorHarness harness;
  harness.fixture.place(species, withEvolutions({entry(4, 16, 0, 5, 0)}));
  const auto file = harness.loadAndChoose(species);
  const std::vector<std::uint8_t> original = readFileBytes(file);

  harness.form().Text7.userEdit("abc");
  save(harness);

  EXPECT_EQ(readFileBytes(file), original);
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  const std::string& message = harness.notifier.messages[0];
  EXPECT_NE(message.find("Evolutions \"Level\" holds \"abc\""), std::string::npos) << message;
}

// A read that cannot finish leaves the entry unread, so no save writes it, clears the inputs so
// that no other slot's values look current, and says why.
// The size of the file the failed reads run on.
constexpr std::int64_t failedReadFileSize = 0x40000;

struct FailedReadRow {
  const char* what;
  std::string tableBase; // Text9 when the slot is read
  std::string offset;
  std::string whyNot;
};

std::vector<FailedReadRow> failedReadRows() {
  const std::int64_t fileSize = failedReadFileSize;
  // The slot's entry starts three bytes before the end: method and parameter low lie inside.
  const std::string nearEnd = std::to_string(fileSize - 3 - 40 * species - 8);
  return {
      {"table base not a number", "abc", "", "TEST.ini: the second field \"abc\" is not a number"},
      {"entry beyond the end", nearEnd, std::to_string(fileSize - 3),
       "the file is shorter than the evolution entry"},
  };
}

class EvolutionReadFailures : public ::testing::TestWithParam<FailedReadRow> {};

TEST_P(EvolutionReadFailures, AFailedReadClearsTheInputsAndLeavesTheEntryUnread) {
  const FailedReadRow& row = GetParam();
  EditorHarness harness;
  harness.fixture.place(species, withEvolutions({entry(7, 16, 0, 5, 0)}));
  harness.fixture.image.set(failedReadFileSize - 3, {6, 0, 77});
  const auto file = harness.loadAndChoose(species);
  const std::vector<std::uint8_t> original = readFileBytes(file);
  Form1& form = harness.form();
  const std::string offsetBefore = form.Text11.text();
  ASSERT_EQ(form.Combo5.listIndex(), 16);

  form.Text9.setText(row.tableBase);
  form.Combo3.userPick(1);
  EXPECT_EQ(form.Text11.text(), row.offset.empty() ? offsetBefore : row.offset);
  EXPECT_EQ(form.Combo4.listIndex(), -1);
  EXPECT_EQ(form.Text7.text(), "");
  EXPECT_EQ(form.Combo5.listIndex(), -1);
  EXPECT_EQ(form.Combo6.listIndex(), -1);
  EXPECT_EQ(harness.state().reads.evolutionWhyNot, row.whyNot);
  EXPECT_FALSE(harness.state().reads.evolution);
  save(harness);
  EXPECT_EQ(readFileBytes(file), original);
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  EXPECT_NE(harness.notifier.messages[0].find("Evolutions"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Rows, EvolutionReadFailures, ::testing::ValuesIn(failedReadRows()),
                         RowNamed());

// After a load but before any species: the inputs change only the working fields.
TEST(EvolutionChoose, BeforeASpeciesChangesOnlyTheWorkingFields) {
  EditorHarness harness;
  const auto file = harness.writeRom();
  harness.load(file);
  const std::vector<std::uint8_t> original = readFileBytes(file);
  Form1& form = harness.form();

  form.Combo4.userPick(4);
  form.Combo6.userPick(276);
  form.Combo3.userPick(2);
  EXPECT_EQ(form.Text10.text(), "4");
  EXPECT_EQ(form.Text14.text(), "21");
  EXPECT_EQ(form.Text15.text(), "1");
  EXPECT_EQ(form.Text11.text(), "Text11");
  EXPECT_EQ(form.Text7.text(), "");
  EXPECT_TRUE(form.Combo5.enabled());
  EXPECT_FALSE(harness.state().reads.evolution);
  save(harness);
  EXPECT_EQ(readFileBytes(file), original);
}

} // namespace
} // namespace vendrel
