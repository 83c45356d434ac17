// The editor over a fixture ROM, the way a user meets it: a species shown, then one whose records
// are odd, then a step, a tick or an edit, then "Save ROM"; the whole file must hold exactly the
// bytes expected. A second table checks that a record that cannot be read shows no values of
// another species or file and says why.

#include "tests/fixture/EditorHarness.h"
#include "tests/fixture/RowName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vendrel {
namespace {

using namespace vendrel::testing;
using Bytes = std::vector<std::uint8_t>;

// Every record filled and readable: the species shown before the odd one.
SpeciesRecords plainRecords() {
  SpeciesRecords records;
  records.baseStats = {45, 49, 49, 45, 65, 65, 12, 3, 45, 64};
  records.evolutions = {{1, 0, 0, 0, 7, 0, 0, 0}};
  records.learnset = {word(2, 10), word(3, 11), word(4, 12)};
  records.tmHm = {0x24, 0x03, 0xB0, 0xC8, 0x05, 0xA5, 0x00, 0x01};
  return records;
}

void setAddress(RomImage& image, std::int64_t offset, std::uint32_t address) {
  image.set(offset,
            {static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8),
             static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 24)});
}

struct SaveRow {
  const char* what;
  ListSizes sizes;
  // Species 1 is the odd one; species 0 is placed with plainRecords before this runs.
  std::function<void(RomFixture&)> arrange;
  // After species 0 and then species 1 were chosen, before "Save ROM".
  std::function<void(Form1&)> act;
  // The bytes the file must hold after the save, from the bytes written by the fixture.
  std::function<void(RomImage&)> expect;
  std::string message; // a part of the one message "Save ROM" gives; empty: none expected
};

const SaveRow saveRows[] = {
    {"a learnset that cannot be shown, then a step and an edit: no word of the species before",
     {},
     [](RomFixture& fixture) {
       SpeciesRecords records = plainRecords();
       records.learnset = {}; // the first word is the end marker, whose move 511 is not listed
       fixture.place(1, records);
     },
     [](Form1& form) {
       form.Command2.userClick();
       form.Text24.userEdit("20");
     },
     [](RomImage&) {},
     ""},
    {"a target stored as 256 (low 0, high 1) is written back as read",
     {},
     [](RomFixture& fixture) {
       SpeciesRecords records = plainRecords();
       records.evolutions = {{1, 0xA1, 0, 0, 0, 1, 0xA6, 0xA7}};
       fixture.place(1, records);
     },
     [](Form1&) {},
     [](RomImage&) {},
     ""},
    {"an item stored as 256 is written back as read",
     {},
     [](RomFixture& fixture) {
       SpeciesRecords records = plainRecords();
       records.evolutions = {{7, 0xA1, 0, 1, 7, 0, 0xA6, 0xA7}};
       fixture.place(1, records);
     },
     [](Form1&) {},
     [](RomImage&) {},
     ""},
    {"a learnset pointer 0x09800000 of a 32 MiB image is read and written at 24 MiB",
     {},
     [](RomFixture& fixture) {
       fixture.image.bytes.resize(std::size_t{32} << 20, 0);
       fixture.place(1, plainRecords());
       setAddress(fixture.image, fixture.tables.pointerEntry(1), 0x09800000);
       for (const std::int64_t at : {std::int64_t{0x1800000}, std::int64_t{0x800000}}) {
         fixture.image.setWord(at - 2, 0xFFFF);
         fixture.image.setWord(at, word(5, 20));
         fixture.image.setWord(at + 2, 0xFFFF);
       }
     },
     [](Form1& form) { form.Text24.userEdit("20"); },
     [](RomImage& image) { image.setWord(0x1800000, word(20, 20)); },
     ""},
    {"a learnset pointer 0x02000200 names no place in the file",
     {},
     [](RomFixture& fixture) {
       fixture.place(1, plainRecords());
       setAddress(fixture.image, fixture.tables.pointerEntry(1), 0x02000200);
     },
     [](Form1& form) { form.Text24.userEdit("20"); },
     [](RomImage&) {},
     ""},
    {"a checklist of 20 entries keeps the flags it has no entry for",
     {.tms = 20},
     [](RomFixture& fixture) {
       SpeciesRecords records = plainRecords();
       records.tmHm = Bytes(8, 0xFF);
       fixture.place(1, records);
     },
     [](Form1& form) {
       form.List1.userToggle(3);
       form.Command3.userClick();
     },
     [](RomImage& image) {
       const std::int64_t block = RomFixture().tables.tmHmBlock(1);
       image.set(block, {0xF7});
       image.set(block + 7, {0x03}); // bits 2 to 7 of flag byte 7 are always committed as 0
     },
     ""},
    {"a tick not kept by \"Save\" refuses the save with an edit of another area",
     {},
     [](RomFixture& fixture) { fixture.place(1, plainRecords()); },
     [](Form1& form) {
       form.List1.userToggle(2);
       form.Text1.userEdit("77");
     },
     [](RomImage&) {},
     "TM/HM Compatibility: the ticks shown are not kept yet; press \"Save\" beside the list to "
     "keep them, or choose the species again to drop them"},
};

class EditorSaveRows : public ::testing::TestWithParam<SaveRow> {};

TEST_P(EditorSaveRows, WritesOnlyTheBytesThatWereReadOrEdited) {
  const SaveRow& row = GetParam();
  EditorHarness harness(row.sizes);
  harness.fixture.place(0, plainRecords());
  row.arrange(harness.fixture);
  const auto file = harness.loadAndChoose(0);
  Form1& form = harness.form();
  form.Combo7.userPick(1);
  row.act(form);
  form.save_rom.userClick();

  RomImage expected = harness.fixture.image;
  row.expect(expected);
  EXPECT_TRUE(readFileBytes(file) == expected.bytes) << "the file holds other bytes";
  if (!row.message.empty()) {
    ASSERT_EQ(harness.notifier.messages.size(), 1u);
    EXPECT_NE(harness.notifier.messages[0].find(row.message), std::string::npos)
        << harness.notifier.messages[0];
  }
}

// What an area shows: its edit boxes' texts and its choosers' entries, or its ticks.
struct AreaShown {
  std::vector<std::string> texts;
  std::vector<int> entries;
  bool operator==(const AreaShown&) const = default;
};

enum class Area { BaseStats, Evolutions, Attacks, TmHm };

AreaShown shownIn(const Form1& form, Area area) {
  switch (area) {
  case Area::BaseStats:
    return {{form.Text1.text(), form.Text2.text(), form.Text3.text(), form.Text4.text(),
             form.Text5.text(), form.Text6.text(), form.Text55.text(), form.Text56.text()},
            {form.Combo1.listIndex(), form.Combo2.listIndex()}};
  case Area::Evolutions:
    return {{form.Text7.text()},
            {form.Combo4.listIndex(), form.Combo5.listIndex(), form.Combo6.listIndex()}};
  case Area::Attacks:
    return {{form.Text24.text()},
            {form.Combo8.listIndex(), form.Command1.enabled(), form.Command2.enabled()}};
  case Area::TmHm:
    break;
  }
  AreaShown ticks;
  for (int entry = 0; entry < form.List1.count(); ++entry)
    ticks.entries.push_back(form.List1.checked(entry) ? 1 : 0);
  return ticks;
}

AreaShown clearedArea(const Form1& form, Area area) {
  switch (area) {
  case Area::BaseStats:
    return {std::vector<std::string>(8), {-1, -1}};
  case Area::Evolutions:
    return {{""}, {-1, -1, -1}};
  case Area::Attacks:
    return {{""}, {-1, 0, 0}};
  case Area::TmHm:
    break;
  }
  return {{}, std::vector<int>(static_cast<std::size_t>(form.List1.count()), 0)};
}

const std::string& whyNotOf(const RecordReads& reads, Area area) {
  switch (area) {
  case Area::BaseStats:
    return reads.baseStatsWhyNot;
  case Area::Evolutions:
    return reads.evolutionWhyNot;
  case Area::Attacks:
    return reads.learnsetWhyNot;
  case Area::TmHm:
    break;
  }
  return reads.tmHmWhyNot;
}

struct UnreadRow {
  const char* what;
  Area area;
  // After species 0 was shown: spoils species 1's record, or loads another file.
  std::function<void(EditorHarness&)> spoil;
  bool chooseSpecies1; // false: the spoil's load reads species 0 again
  std::string whyNot;
};

// A ROM of the game "BADS", whose offsets file holds the given text.
void loadOtherGame(EditorHarness& harness, const std::string& offsets) {
  writeTextFile(harness.inis() / "BADS.ini", offsets);
  RomFixture other(harness.fixture.tables, 0x40000, "BADS");
  other.place(0, plainRecords());
  harness.load(other.image.writeTo(harness.folder / "bads.gba"));
}

const UnreadRow unreadRows[] = {
    {"a load whose offsets file's first field is not a number", Area::BaseStats,
     [](EditorHarness& h) { loadOtherGame(h, "&H25479G,&H18028,&H20004,&H21008\r\n"); }, false,
     "BADS.ini: the first field \"&H25479G\" is not a number"},
    {"a load whose offsets file's second field is not a number", Area::Evolutions,
     [](EditorHarness& h) { loadOtherGame(h, "&H1001B,18O28,&H20004,&H21008\r\n"); }, false,
     "BADS.ini: the second field \"18O28\" is not a number"},
    {"a base-stats record beyond the end of the file", Area::BaseStats,
     [](EditorHarness& h) { loadOtherGame(h, "&H3FFFA,&H18028,&H20004,&H21008\r\n"); }, false,
     "the file is shorter than the base-stats record"},
    {"a TM/HM block beyond the end of the file", Area::TmHm,
     [](EditorHarness& h) { loadOtherGame(h, "&H1001B,&H18028,&H20004,&H3FFFC\r\n"); }, false,
     "the file is shorter than the TM/HM block"},
    {"a learnset pointer beyond a 16 MiB file", Area::Attacks,
     [](EditorHarness& h) {
       h.fixture.image.bytes.resize(std::size_t{16} << 20, 0);
       setAddress(h.fixture.image, h.fixture.tables.pointerEntry(1), 0x09000000);
       h.writeRom();
     },
     true,
     "the learnset pointer 0x09000000 of species 2 (Species 1) points outside the file (16 MiB)"},
    {"a learnset whose first word's move the list lacks", Area::Attacks,
     [](EditorHarness& h) {
       SpeciesRecords records = plainRecords();
       records.learnset = {word(3, 400)};
       h.fixture.place(1, records);
       h.writeRom();
     },
     true,
     "the first learnset word of species 2 (Species 1), 0x0790, holds the move 400, which has no "
     "entry in the move list (355 moves)"},
};

INSTANTIATE_TEST_SUITE_P(Rows, EditorSaveRows, ::testing::ValuesIn(saveRows), RowNamed());

class EditorSaveUnread : public ::testing::TestWithParam<UnreadRow> {};

TEST_P(EditorSaveUnread, ARecordThatCannotBeReadShowsNoValuesAndSaysWhy) {
  const UnreadRow& row = GetParam();
  EditorHarness harness;
  harness.fixture.place(0, plainRecords());
  harness.fixture.place(1, plainRecords());
  harness.loadAndChoose(0);
  Form1& form = harness.form();
  ASSERT_NE(shownIn(form, row.area), clearedArea(form, row.area));
  row.spoil(harness);
  if (row.chooseSpecies1)
    form.Combo7.userPick(1);
  EXPECT_EQ(shownIn(form, row.area), clearedArea(form, row.area));
  EXPECT_EQ(whyNotOf(harness.state().reads, row.area), row.whyNot);
}

INSTANTIATE_TEST_SUITE_P(Rows, EditorSaveUnread, ::testing::ValuesIn(unreadRows), RowNamed());

} // namespace
} // namespace vendrel
