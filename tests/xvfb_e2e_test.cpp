// The editor end to end in a window mapped on a real X display (Xvfb): loaded, a species
// picked with the keyboard, edited and saved through the real widgets; and the window's picture
// with Bulbasaur shown, left as window.png in the working directory.

#include "tests/fixture/QtHarness.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <vector>

namespace vendrel {
namespace {

using namespace vendrel::testing;

// Drives the whole editor through its real widgets. Setup maps the window and loads a game through
// the menu action, so each test body starts with the species chooser filled and no message
// reported. One test compares the model's controls with what their widgets display and then saves
// a picture; the other sends an edit through keys, clicks and the save action and compares the
// file's bytes before and after. Fatal assertions in SetUp keep a test body from running on a
// half-started window.
class RealWindowEndToEndTest : public ::testing::Test {
protected:
  // Runs before the first fixture object is built, because the window in app is a QWidget and
  // needs an existing QApplication.
  static void SetUpTestSuite() { application("xvfb_e2e_test"); }
  void SetUp() override {
    ASSERT_TRUE(app.started);
    app.window->show();
    // The native handle is null until the window has been created, and exposure arrives later as
    // an event, so both are polled.
    ASSERT_TRUE(waitUntil([this] {
      return app.window->windowHandle() != nullptr && app.window->windowHandle()->isExposed();
    }));
    ASSERT_TRUE(app.choose(form().load_rom));
    ASSERT_TRUE(app.notifier.messages.empty()) << app.notifier.messages.front();
  }

  Form1& form() { return app.form(); }
  template <class Widget> Widget* widget(const Control& control) {
    auto* found = app.widget<Widget>(control);
    // A fatal assertion cannot be used in a function that returns a value, so a missing widget is
    // reported here and null still goes back to the caller.
    EXPECT_NE(found, nullptr) << control.name();
    return found;
  }

  FireRedWindow app;
};

TEST_F(RealWindowEndToEndTest, BulbasaurPickedWithTheKeyboardAndTheWindowsPicture) {
  auto* species = widget<QComboBox>(form().Combo7);
  species->setFocus(Qt::TabFocusReason);
  pressKey(species, Qt::Key_Down);
  const struct {
    const Control* control;
    const char* shown;
  } cases[] = {
      {&form().Combo7, "Bulbasaur"}, {&form().Text1, "45"},      {&form().Text2, "49"},
      {&form().Text3, "49"},         {&form().Text4, "45"},      {&form().Text5, "65"},
      {&form().Text6, "65"},         {&form().Combo1, "Grass"},  {&form().Combo2, "Poison"},
      {&form().Text55, "45"},        {&form().Text56, "64"},     {&form().Combo3, "1"},
      {&form().Combo4, "Level"},     {&form().Text7, "16"},      {&form().Combo6, "Ivysaur"},
      {&form().Text24, "1"},         {&form().Combo8, "Tackle"},
  };
  for (const auto& row : cases) {
    QWidget* shown = app.window->widgetFor(*row.control);
    // Rows may name only combo boxes and line edits: whatever is not a combo box is read as a line
    // edit without a null check.
    const QString text = qobject_cast<QComboBox*>(shown)
                             ? qobject_cast<QComboBox*>(shown)->currentText()
                             : qobject_cast<QLineEdit*>(shown)->text();
    EXPECT_EQ(text, row.shown) << row.control->name();
  }

  // The list scrolled as a user would, so that TM06 heads the rows seen.
  auto* list = widget<QListWidget>(form().List1);
  list->scrollToItem(list->item(shipped::tm06Toxic), QAbstractItemView::PositionAtTop);
  EXPECT_EQ(list->item(shipped::tm06Toxic)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(shipped::tm09BulletSeed)->checkState(), Qt::Checked);

  ASSERT_TRUE(waitUntil([this] { return app.window->testAttribute(Qt::WA_Mapped); }));
  QCoreApplication::processEvents();
  const QImage picture = app.window->grab().toImage();
  // grab() gives device pixels while size() is in logical ones, so this equality needs a display
  // scale of 1.
  ASSERT_EQ(picture.size(), app.window->size());
  const QString file = QDir::current().absoluteFilePath(QStringLiteral("window.png"));
  ASSERT_TRUE(picture.save(file)) << file.toStdString();
  std::cout << "window picture: " << file.toStdString() << '\n';
}

TEST_F(RealWindowEndToEndTest, AnEditSavedThroughTheShownWindowReachesTheFile) {
  ASSERT_TRUE(pickInListByTyping(widget<QComboBox>(form().Combo7), "Eev"));
  ASSERT_EQ(widget<QComboBox>(form().Combo7)->currentText(), "Eevee");
  const std::vector<std::uint8_t> before = app.romBytes();

  typeOver(widget<QLineEdit>(form().Text1), "70");
  ASSERT_TRUE(pickInList(widget<QComboBox>(form().Combo2), shipped::fire));
  click(widget<QPushButton>(form().Command2));
  // Confirms that the second learnset entry is showing before its level is overwritten; the
  // expected offset below, learnsetStart + 2, is that entry's 16-bit word.
  ASSERT_EQ(widget<QComboBox>(form().Combo8)->currentText(), "Tail Whip");
  typeOver(widget<QLineEdit>(form().Text24), "9");
  clickCheckBox(widget<QListWidget>(form().List1), shipped::tm03WaterPulse);
  click(widget<QPushButton>(form().Command3));
  EXPECT_TRUE(app.window->widgetFor(form().Label15)->isVisible());
  EXPECT_TRUE(
      waitUntil([this] { return !app.window->widgetFor(form().Label15)->isVisible(); }, 5000));
  ASSERT_TRUE(app.choose(form().save_rom));
  EXPECT_TRUE(app.notifier.messages.empty()) << app.notifier.messages.front();

  const TestTables& tables = app.fixture.tables;
  const std::int64_t wordOffset = app.fixture.learnsetStart(eevee) + 2;
  // A learnset word is level * 512 + move, so for a move number below 256 the high byte is twice
  // the level: 9 gives 18.
  const std::uint16_t newWord = word(9, shipped::tailWhip);
  const std::map<std::int64_t, std::uint8_t> expected = {
      {tables.baseStatsRecord(eevee) + 0, 70},
      {tables.baseStatsRecord(eevee) + 7, shipped::fire},
      {tables.tmHmBlock(eevee), 0x20 | 0x04},
      {wordOffset + 1, static_cast<std::uint8_t>(newWord >> 8)}, // the low byte keeps the move
  };
  // Whole maps are compared, so a stray changed byte fails the test just as a missing one does.
  EXPECT_EQ(changedBytes(before, app.romBytes()), expected);
}

} // namespace
} // namespace vendrel
