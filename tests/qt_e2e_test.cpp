// The editor end to end, offscreen: a user's keys, clicks and menu choices on the real widgets
// over a FireRed image, read back from what the widgets show and from the file's bytes.

#include "tests/fixture/QtHarness.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace vendrel {
namespace {

using namespace vendrel::testing;

class EndToEndTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    application("qt_e2e_test");
  }
  void SetUp() override {
    ASSERT_TRUE(app.started);
    app.window->show();
    ASSERT_TRUE(waitUntil([this] { return app.window->isVisible(); }));
  }

  Form1& form() { return app.form(); }
  template <class Widget> Widget* widget(const Control& control) {
    auto* found = app.widget<Widget>(control);
    EXPECT_NE(found, nullptr) << control.name();
    return found;
  }
  QLineEdit* edit(const TextBox& box) { return widget<QLineEdit>(box); }
  QComboBox* chooser(const ComboBox& combo) { return widget<QComboBox>(combo); }
  QPushButton* button(const Button& push) { return widget<QPushButton>(push); }
  QListWidget* checklist() { return widget<QListWidget>(form().List1); }
  bool okShown() { return app.window->widgetFor(form().Label15)->isVisible(); }

  // "Load ROM" from the File menu; the dialog is answered with the FireRed image.
  void loadRom() {
    ASSERT_TRUE(app.choose(form().load_rom));
    ASSERT_TRUE(app.notifier.messages.empty()) << app.notifier.messages.front();
    ASSERT_TRUE(chooser(form().Combo7)->isEnabled());
  }
  // The species list opened, the name's start typed, Enter.
  void pickSpecies(const QString& nameStart, const QString& name) {
    ASSERT_TRUE(pickInListByTyping(chooser(form().Combo7), nameStart));
    ASSERT_EQ(chooser(form().Combo7)->currentText(), name);
  }
  void activate() {
    app.window->activateWindow();
    ASSERT_TRUE(waitUntil([this] { return app.window->isActiveWindow(); }));
  }

  FireRedWindow app;
};

// What the panel shows of a species right after it was picked.
struct ShownSpecies {
  const char* species;
  std::vector<const char*> stats; // HP, Attack, Defense, Speed, Sp. Atk, Sp. Def, catch, exp.
  const char* types[2];
  const char* method;
  const char* level; // the evolution level box, also while it is disabled
  const char* item;
  const char* target;
  bool levelEnabled, itemEnabled;
  const char* learnLevel;
  const char* move;
  std::vector<std::uint8_t> tmHm;
};

TEST_F(EndToEndTest, AtStartUpOnlyLoadRomAndCloseCanBeUsed) {
  EXPECT_FALSE(chooser(form().Combo7)->isEnabled());
  EXPECT_FALSE(app.window->widgetFor(form().Frame2)->isEnabled());
  for (const Control* input :
       std::initializer_list<const Control*>{&form().Text1, &form().Combo1, &form().Combo3,
                                             &form().Text24, &form().List1, &form().Command3})
    EXPECT_FALSE(app.window->widgetFor(*input)->isEnabled()) << input->name();
  EXPECT_FALSE(button(form().Command1)->isEnabled());
  EXPECT_FALSE(button(form().Command2)->isEnabled());
  EXPECT_FALSE(okShown());
  EXPECT_TRUE(app.action(form().load_rom)->isEnabled());
  EXPECT_FALSE(app.action(form().save_rom)->isEnabled());
  EXPECT_TRUE(app.action(form().Close)->isEnabled());

  // Arrow down on the disabled species chooser picks nothing.
  pressKey(chooser(form().Combo7), Qt::Key_Down);
  EXPECT_EQ(chooser(form().Combo7)->currentIndex(), -1);
  EXPECT_TRUE(edit(form().Text1)->text().isEmpty());
  EXPECT_EQ(app.dialog.timesAsked, 0);
}

TEST_F(EndToEndTest, LoadRomThenPickSpeciesWithTheKeyboard) {
  loadRom();
  EXPECT_EQ(app.dialog.timesAsked, 1);
  EXPECT_EQ(app.dialog.lastTitle, "Open a ROM...");
  EXPECT_TRUE(app.window->widgetFor(form().Frame2)->isEnabled());
  EXPECT_TRUE(app.action(form().save_rom)->isEnabled());
  EXPECT_FALSE(button(form().Command1)->isEnabled());
  EXPECT_FALSE(button(form().Command2)->isEnabled());
  EXPECT_TRUE(edit(form().Text1)->text().isEmpty());

  QComboBox* species = chooser(form().Combo7);
  const auto arrowDown = [species] {
    species->setFocus(Qt::TabFocusReason);
    pressKey(species, Qt::Key_Down);
  };
  const auto typeInTheList = [species] { ASSERT_TRUE(pickInListByTyping(species, "Eev")); };
  // clang-format off
  const struct {
    const char* how;
    std::function<void()> pick;
    ShownSpecies shown;
  } cases[] = {
      {"arrow down on the chooser with nothing picked", arrowDown,
       {"Bulbasaur", {"45", "49", "49", "45", "65", "65", "45", "64"}, {"Grass", "Poison"},
        "Level", "16", "", "Ivysaur", true, false, "1", "Tackle", bulbasaurRecords().tmHm}},
      {"arrow down once more", arrowDown,
       {"Ivysaur", {"60", "62", "63", "60", "80", "80", "45", "141"}, {"Grass", "Poison"},
        "Level", "32", "", "Venusaur", true, false, "1", "Tackle", ivysaurRecords().tmHm}},
      // The level box is disabled for an item and keeps Ivysaur's level.
      {"the list opened, \"Eev\" typed, Enter", typeInTheList,
       {"Eevee", {"55", "55", "50", "55", "45", "65", "45", "92"}, {"Normal", "Normal"},
        "Item", "32", "Thunderstone", "Jolteon", false, true, "1", "Tackle",
        eeveeRecords().tmHm}},
  };
  // clang-format on
  const TextBox* statBoxes[] = {&form().Text1, &form().Text2, &form().Text3,  &form().Text4,
                                &form().Text5, &form().Text6, &form().Text55, &form().Text56};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.how);
    row.pick();
    const ShownSpecies& shown = row.shown;
    EXPECT_EQ(species->currentText(), shown.species);
    for (std::size_t stat = 0; stat < std::size(statBoxes); ++stat)
      EXPECT_EQ(edit(*statBoxes[stat])->text(), shown.stats[stat]) << statBoxes[stat]->name();
    EXPECT_EQ(chooser(form().Combo1)->currentText(), shown.types[0]);
    EXPECT_EQ(chooser(form().Combo2)->currentText(), shown.types[1]);
    EXPECT_EQ(chooser(form().Combo3)->currentText(), "1");
    EXPECT_EQ(chooser(form().Combo4)->currentText(), shown.method);
    EXPECT_EQ(edit(form().Text7)->text(), shown.level);
    EXPECT_EQ(chooser(form().Combo5)->currentText(), shown.item);
    EXPECT_EQ(chooser(form().Combo6)->currentText(), shown.target);
    EXPECT_EQ(edit(form().Text7)->isEnabled(), shown.levelEnabled);
    EXPECT_EQ(chooser(form().Combo5)->isEnabled(), shown.itemEnabled);
    EXPECT_TRUE(chooser(form().Combo6)->isEnabled());
    EXPECT_EQ(edit(form().Text24)->text(), shown.learnLevel);
    EXPECT_EQ(chooser(form().Combo8)->currentText(), shown.move);
    EXPECT_FALSE(button(form().Command1)->isEnabled()) << "the first word has no previous one";
    EXPECT_TRUE(button(form().Command2)->isEnabled());
    QListWidget* list = checklist();
    ASSERT_EQ(list->count(), 58);
    for (int row = 0; row < list->count(); ++row) {
      const bool flag = (shown.tmHm[static_cast<std::size_t>(row / 8)] >> (row % 8)) & 1;
      EXPECT_EQ(list->item(row)->checkState(), flag ? Qt::Checked : Qt::Unchecked)
          << list->item(row)->text().toStdString();
    }
  }
}

TEST_F(EndToEndTest, EditsOfEveryAreaReachTheFileInExactlyTheirBytes) {
  loadRom();
  pickSpecies("Eev", "Eevee");
  const std::vector<std::uint8_t> before = app.romBytes();

  // Basic stats: Attack typed over, Fire as the first type.
  typeOver(edit(form().Text2), "60");
  EXPECT_EQ(edit(form().Text2)->text(), "60");
  ASSERT_TRUE(pickInList(chooser(form().Combo1), shipped::fire));
  EXPECT_EQ(chooser(form().Combo1)->currentText(), "Fire");

  // Evolutions: slot "3", then each class of method enables its own inputs; the parameter
  // read for the stone shows under each of them.
  ASSERT_TRUE(pickInList(chooser(form().Combo3), 2));
  EXPECT_EQ(chooser(form().Combo3)->currentText(), "3");
  EXPECT_EQ(chooser(form().Combo5)->currentText(), "Fire Stone");
  EXPECT_EQ(chooser(form().Combo6)->currentText(), "Flareon");
  const struct {
    int method;
    const char* name;
    bool level, item, target;
  } methods[] = {
      {shipped::none, "None", false, false, false},
      {shipped::level, "Level", true, false, true},
      {shipped::trade, "Trade", false, false, true},
      {shipped::tradeWithItem, "Trade with Item", false, true, true},
  };
  for (const auto& row : methods) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(pickInList(chooser(form().Combo4), row.method));
    EXPECT_EQ(chooser(form().Combo4)->currentText(), row.name);
    EXPECT_EQ(edit(form().Text7)->isEnabled(), row.level);
    EXPECT_EQ(chooser(form().Combo5)->isEnabled(), row.item);
    EXPECT_EQ(chooser(form().Combo6)->isEnabled(), row.target);
    if (row.level) {
      EXPECT_EQ(edit(form().Text7)->text(), "95");
    }
    if (row.item) {
      EXPECT_EQ(chooser(form().Combo5)->currentText(), "Fire Stone");
    }
  }
  ASSERT_TRUE(pickInList(chooser(form().Combo5), shipped::meteorite));
  EXPECT_EQ(chooser(form().Combo5)->currentText(), "Meteorite");
  ASSERT_TRUE(pickInListByTyping(chooser(form().Combo6), "Scep"));
  EXPECT_EQ(chooser(form().Combo6)->currentText(), "Sceptile");

  // Attacks: "->" twice, then another move and level for the third word.
  click(button(form().Command2));
  EXPECT_TRUE(button(form().Command1)->isEnabled());
  EXPECT_EQ(chooser(form().Combo8)->currentText(), "Tail Whip");
  click(button(form().Command2));
  EXPECT_EQ(chooser(form().Combo8)->currentText(), "Helping Hand");
  EXPECT_EQ(edit(form().Text24)->text(), "1");
  ASSERT_TRUE(pickInListByTyping(chooser(form().Combo8), "Charm"));
  EXPECT_EQ(chooser(form().Combo8)->currentText(), "Charm");
  typeOver(edit(form().Text24), "5");
  EXPECT_EQ(edit(form().Text24)->text(), "5");

  // TM/HM: one check box clicked; then a click on that row's name, the keys to another row
  // and Space there.
  QListWidget* list = checklist();
  clickCheckBox(list, shipped::tm03WaterPulse);
  EXPECT_EQ(list->item(shipped::tm03WaterPulse)->checkState(), Qt::Checked);
  clickRow(list, shipped::tm03WaterPulse);
  ASSERT_EQ(list->currentRow(), shipped::tm03WaterPulse);
  EXPECT_EQ(list->item(shipped::tm03WaterPulse)->checkState(), Qt::Checked);
  pressKey(list, Qt::Key_End);
  for (int up = 0; up < 57 - shipped::hm05Flash; ++up)
    pressKey(list, Qt::Key_Up);
  ASSERT_EQ(list->currentRow(), shipped::hm05Flash);
  pressKey(list, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  EXPECT_EQ(list->item(shipped::hm05Flash)->checkState(), Qt::Checked);

  // "Save" shows "OK", which goes again after about two seconds.
  click(button(form().Command3));
  EXPECT_TRUE(okShown());
  EXPECT_TRUE(waitUntil([this] { return !okShown(); }, 5000));

  ASSERT_TRUE(app.choose(form().save_rom));
  EXPECT_TRUE(app.notifier.messages.empty()) << app.notifier.messages.front();

  const TestTables& tables = app.fixture.tables;
  const std::int64_t stats = tables.baseStatsRecord(eevee);
  const std::int64_t flags = tables.tmHmBlock(eevee);
  const std::int64_t wordOffset = app.fixture.learnsetStart(eevee) + 2 * 2;
  const std::int64_t entry = tables.evolutionEntry(eevee, 2);
  const std::uint16_t newWord = word(5, shipped::charm);
  const std::map<std::int64_t, std::uint8_t> expected = {
      {stats + 1, 60},
      {stats + 6, shipped::fire},
      {flags + 0, 0x20 | 0x04}, // TM03 beside TM06
      {flags + 6, 0x40},        // HM05, bit 6 of the seventh byte
      {wordOffset, static_cast<std::uint8_t>(newWord & 0xFF)},
      {wordOffset + 1, static_cast<std::uint8_t>(newWord >> 8)},
      {entry + 0, shipped::tradeWithItem},
      {entry + 2, shipped::meteorite - 255}, // entries above 256 stand for the value + 1
      {entry + 3, 1},
      {entry + 4, shipped::sceptile - 255},
      {entry + 5, 1},
  };
  const std::vector<std::uint8_t> after = app.romBytes();
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(changedBytes(before, after), expected);
}

TEST_F(EndToEndTest, ARefusedSaveIsToldAndLeavesTheFileAsItWas) {
  loadRom();
  const std::vector<std::uint8_t> before = app.romBytes();
  const struct {
    const TextBox* box;
    const char* typed;
  } cases[] = {
      {&form().Text4, "300"},  // SPEED above a byte
      {&form().Text7, "abc"},  // the evolution level
      {&form().Text24, "200"}, // a learnset level above 127
      {&form().Text56, ""},    // the base experience emptied
  };
  std::size_t told = 0;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.box->name());
    ASSERT_TRUE(pickInList(chooser(form().Combo7), bulbasaur)); // reads the records afresh
    typeOver(edit(*row.box), row.typed);
    ASSERT_EQ(edit(*row.box)->text(), row.typed);
    ASSERT_TRUE(app.choose(form().save_rom));
    ASSERT_EQ(app.notifier.messages.size(), ++told);
    EXPECT_NE(app.notifier.messages.back().find(std::string("\"") + row.typed + "\""),
              std::string::npos)
        << app.notifier.messages.back();
    EXPECT_EQ(app.romBytes(), before);
    EXPECT_EQ(edit(*row.box)->text(), row.typed) << "the refused text stays for correcting";
  }
  // Picked afresh and saved unedited, the records go back as they were read.
  ASSERT_TRUE(pickInList(chooser(form().Combo7), bulbasaur));
  ASSERT_TRUE(app.choose(form().save_rom));
  EXPECT_EQ(app.notifier.messages.size(), told);
  EXPECT_EQ(app.romBytes(), before);
}

TEST_F(EndToEndTest, TabWalksTheEnabledInputsInTheWindowsKeyboardOrder) {
  const std::vector<std::string> order = {
      "Combo7",   "Text2",    "Combo6", "Combo5",   "Text7",  "Combo4", "Combo3", "Combo2",
      "Combo1",   "Text6",    "Text5",  "Text4",    "Text3",  "Text1",  "Combo8", "Text24",
      "Command1", "Command2", "List1",  "Command3", "Text55", "Text56"};
  loadRom();
  activate();
  // No method enables both the level box and the item chooser: walk once with each.
  const struct {
    const char* species;
    const char* nameStart;
    const char* disabledInput;
  } cases[] = {{"Bulbasaur", "Bul", "Combo5"}, {"Eevee", "Eev", "Text7"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.species);
    pickSpecies(row.nameStart, row.species);
    click(button(form().Command2)); // both steps can be taken from the second word
    ASSERT_TRUE(button(form().Command1)->isEnabled());
    ASSERT_TRUE(button(form().Command2)->isEnabled());

    std::vector<std::string> expected;
    for (const std::string& name : order)
      if (name != row.disabledInput)
        expected.push_back(name);
    expected.push_back(order.front()); // round to the start again

    QWidget* species = chooser(form().Combo7);
    species->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitUntil([species] { return species->hasFocus(); }));
    std::vector<std::string> walked = {QApplication::focusWidget()->objectName().toStdString()};
    for (std::size_t step = 1; step < expected.size(); ++step) {
      pressKey(QApplication::focusWidget(), Qt::Key_Tab);
      walked.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    EXPECT_EQ(walked, expected);
    pressKey(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), order.back());
  }
}

// A user's pick runs the chooser's Click also for the entry already shown; the editor's own
// picks while it reads (the slot "1" of the species cycle, the method shown) run it only when
// they move the selection.
TEST_F(EndToEndTest, EveryPickOfTheUserRunsClickAndTheEditorsOwnOnlyOnAChange) {
  loadRom();
  ASSERT_TRUE(pickInList(chooser(form().Combo7), bulbasaur));
  int slotClicks = 0;
  int methodClicks = 0;
  for (auto [event, calls] : {std::pair{&form().Combo3.onClick, &slotClicks},
                              std::pair{&form().Combo4.onClick, &methodClicks}})
    *event = [original = *event, calls] {
      ++*calls;
      original();
    };

  const struct {
    const char* pick;
    const ComboBox* chooser;
    int entry;
    int slotClicks, methodClicks;
    const char* target; // what the evolution shows afterwards
  } cases[] = {
      {"Eevee after Bulbasaur's slot 1", &form().Combo7, eevee, 0, 1, "Jolteon"},
      {"slot 3", &form().Combo3, 2, 1, 0, "Flareon"},
      {"Eevee again while slot 3 shows", &form().Combo7, eevee, 1, 0, "Jolteon"},
      {"Eevee again while slot 1 shows", &form().Combo7, eevee, 0, 0, "Jolteon"},
      {"slot 1 again", &form().Combo3, 0, 1, 0, "Jolteon"},
      {"the method shown again", &form().Combo4, shipped::item, 0, 1, "Jolteon"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.pick);
    slotClicks = 0;
    methodClicks = 0;
    ASSERT_TRUE(pickInList(chooser(*row.chooser), row.entry));
    EXPECT_EQ(chooser(*row.chooser)->currentIndex(), row.entry);
    EXPECT_EQ(slotClicks, row.slotClicks);
    EXPECT_EQ(methodClicks, row.methodClicks);
    EXPECT_EQ(chooser(form().Combo6)->currentText(), row.target);
  }
}

TEST_F(EndToEndTest, PickingTheShownSpeciesOrSlotAgainReadsItAfreshAndDropsEdits) {
  loadRom();
  pickSpecies("Eev", "Eevee");
  const std::vector<std::uint8_t> before = app.romBytes();

  typeOver(edit(form().Text1), "99");
  ASSERT_TRUE(pickInList(chooser(form().Combo2), shipped::fire));
  ASSERT_TRUE(pickInListByTyping(chooser(form().Combo6), "Scep"));
  click(button(form().Command2));
  ASSERT_TRUE(pickInListByTyping(chooser(form().Combo8), "Charm"));
  clickCheckBox(checklist(), shipped::tm09BulletSeed);
  ASSERT_EQ(checklist()->item(shipped::tm09BulletSeed)->checkState(), Qt::Checked);

  // The slot shown, picked again: the evolution is read afresh, the other edits stay.
  ASSERT_TRUE(pickInList(chooser(form().Combo3), 0));
  EXPECT_EQ(chooser(form().Combo6)->currentText(), "Jolteon");
  EXPECT_EQ(edit(form().Text1)->text(), "99");

  // The species shown, picked again: everything is read afresh.
  ASSERT_TRUE(pickInList(chooser(form().Combo7), eevee));
  EXPECT_EQ(edit(form().Text1)->text(), "55");
  EXPECT_EQ(chooser(form().Combo2)->currentText(), "Normal");
  EXPECT_EQ(chooser(form().Combo8)->currentText(), "Tackle");
  EXPECT_EQ(edit(form().Text24)->text(), "1");
  EXPECT_FALSE(button(form().Command1)->isEnabled());
  EXPECT_EQ(checklist()->item(shipped::tm09BulletSeed)->checkState(), Qt::Unchecked);

  ASSERT_TRUE(app.choose(form().save_rom));
  EXPECT_TRUE(app.notifier.messages.empty()) << app.notifier.messages.front();
  EXPECT_EQ(app.romBytes(), before);
}

} // namespace
} // namespace vendrel
