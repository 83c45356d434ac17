#include "tests/fixture/EditorHarness.h"

#include <gtest/gtest.h>

namespace vendrel {
namespace {

using namespace vendrel::testing;

// A FireRed image built at the games' own table starts, read through the shipped data folder:
// the species chooser's first entry must show Bulbasaur's record and Treecko's evolution must
// lead to Grovyle.
TEST(ShippedGameTest, FireRedRecordsShowUnderTheirOwnNames) {
  struct Revision {
    std::uint8_t version;
    std::int64_t shift; // 1.1 keeps its tables 0x70 bytes later
  };
  for (const Revision revision : {Revision{0, 0}, Revision{1, 0x70}}) {
    TestTables tables = fireRedTables();
    tables.baseStats += revision.shift;
    tables.evolutions += revision.shift;
    tables.learnsetPointers += revision.shift;
    tables.tmHm += revision.shift;
    RomFixture fixture(tables, 16 << 20, "BPRE");
    fixture.image.bytes[0xBC] = revision.version;

    constexpr int bulbasaur = 0; // internal species 1
    constexpr int treecko = 276; // internal species 277
    SpeciesRecords records;
    records.baseStats = {45, 49, 49, 45, 65, 65, 12, 3, 45, 64};
    records.evolutions = {{4, 0, 16, 0, 2, 0, 0, 0}}; // level 16 to Ivysaur (2)
    records.learnset = {1 * 512 + 33, 4 * 512 + 45};
    records.tmHm = {0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    fixture.place(bulbasaur, records);
    records.baseStats = {40, 45, 35, 70, 65, 55, 12, 12, 45, 65};
    records.evolutions = {{4, 0, 16, 0, 278 - 256, 1, 0, 0}}; // level 16 to Grovyle (278)
    fixture.place(treecko, records);

    TempFolder folder;
    copyShippedInis(folder / "inis");
    ScriptedDialog dialog;
    CapturingNotifier notifier;
    Editor editor(folder / "inis", dialog, notifier);
    bindEvents(editor);
    ASSERT_TRUE(editor.startUp());
    dialog.answer = fixture.image.writeTo(folder / "firered.gba").string();
    Form1& form = editor.form();
    form.load_rom.userClick();
    ASSERT_TRUE(notifier.messages.empty()) << notifier.messages.front();

    form.Combo7.userPick(bulbasaur);
    EXPECT_EQ(form.Combo7.entry(form.Combo7.listIndex()), "Bulbasaur");
    EXPECT_EQ(form.Text1.text(), "45");
    EXPECT_EQ(form.Text56.text(), "64");
    EXPECT_EQ(form.Combo1.entry(form.Combo1.listIndex()), "Grass");
    EXPECT_EQ(form.Combo2.entry(form.Combo2.listIndex()), "Poison");
    EXPECT_EQ(form.Combo4.entry(form.Combo4.listIndex()), "Level");
    EXPECT_EQ(form.Text7.text(), "16");
    EXPECT_EQ(form.Combo6.entry(form.Combo6.listIndex()), "Ivysaur");
    EXPECT_EQ(form.Combo8.entry(form.Combo8.listIndex()), "Tackle");
    EXPECT_TRUE(form.List1.checked(5)) << "TM06 Toxic";

    form.Combo7.userPick(treecko);
    EXPECT_EQ(form.Combo7.entry(form.Combo7.listIndex()), "Treecko");
    EXPECT_EQ(form.Text4.text(), "70");
    EXPECT_EQ(form.Combo6.entry(form.Combo6.listIndex()), "Grovyle");
  }
}

} // namespace
} // namespace vendrel
