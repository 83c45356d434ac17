// The Qt window drawn from Form1, offscreen: start-up state, places, fonts, keyboard order,
// accessibility, and that only genuine user input reaches the model.

#include "qt/MainWindow.h"
#include "qt/QtDiagnostics.h"
#include "qt/QtDialogs.h"
#include "tests/fixture/QtHarness.h"
#include "tests/fixture/RowName.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vendrel {
namespace {

using testing::application;
using testing::EditorHarness;
using testing::waitUntil;
using Controls = std::initializer_list<const Control*>;

// The order in which Tab walks the window's inputs.
constexpr const char* keyboardOrder[] = {
    "Combo7",   "Text2",    "Combo6", "Combo5",   "Text7",  "Combo4", "Combo3", "Combo2",
    "Combo1",   "Text6",    "Text5",  "Text4",    "Text3",  "Text1",  "Combo8", "Text24",
    "Command1", "Command2", "List1",  "Command3", "Text55", "Text56"};

// GoogleTest builds this fixture anew for each test, so a loaded ROM, a pick or a typed text does
// not reach the next one. Tests work on two sides of one state: form() gives the model, widget()
// the Qt view drawn from it, and most checks change one side and read the other.
class WindowTest : public ::testing::Test {
protected:
  // Runs before the first fixture is constructed. That order matters because the window is a
  // member of the fixture, and Qt aborts when a widget is created before the application object
  // exists.
  static void SetUpTestSuite() { application("qt_window_test"); }

  Form1& form() { return harness.form(); }
  // The cast gives null both for a control that has no widget and for one drawn as another class.
  // ASSERT cannot be used in a function that returns a value, so the failure is recorded and the
  // null is still handed back to the caller.
  template <class Widget> Widget* widget(const Control& control) {
    auto* found = qobject_cast<Widget*>(window.widgetFor(control));
    EXPECT_NE(found, nullptr) << control.name();
    return found;
  }
  // "Load ROM" chosen in the menu, the dialog answered with the fixture ROM.
  void loadThroughTheMenu() {
    // The answer has to be in place before the trigger: the menu item's handler asks the dialog
    // and loads the file before trigger() returns, which is why the next check needs no waiting.
    harness.dialog.answer = harness.writeRom().string();
    window.actionFor(form().load_rom)->trigger();
    // A failed ASSERT leaves only this helper, not the test that called it. The calling test then
    // goes on without a loaded ROM, so the first failure reported is the one to look at.
    ASSERT_TRUE(form().Frame2.enabled());
  }
  // A widget's rectangle in the central widget's coordinates, found by its object name.
  QRect inWindow(const char* name) {
    QWidget* drawn = window.findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(drawn, nullptr) << name;
    // mapTo adds up the offsets of the parents on the way, so controls of different panels can be
    // compared. Text1 lies at (64, 40) in Frame2, and Frame2 at (0, 40), which gives (64, 80)
    // here. A missing widget gives an empty rectangle.
    return drawn ? QRect(drawn->mapTo(window.centralWidget(), QPoint(0, 0)), drawn->size())
                 : QRect();
  }
  void showAndActivate() {
    window.show();
    window.activateWindow();
    // Activation is granted by the window system and arrives as an event, so it has to be waited
    // for. Until the window is active none of its widgets reports hasFocus(), and the tests that
    // walk or type with the keyboard rely on that.
    ASSERT_TRUE(waitUntil([this] { return window.isActiveWindow(); }));
  }
  // The events go straight to the target, whatever has the focus, and are handled before sendEvent
  // returns, so they can live on the stack. They carry no text, which suits keys such as Tab,
  // Return and the arrows; a character typed into an edit box needs an event with text.
  static void pressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  }
  // Counts a control's Click or Change while keeping its routine.
  static void countCalls(std::function<void()>& event, int& calls) {
    // The old routine is copied into the lambda before the assignment replaces it, so the wrapper
    // calls the routine and not itself. An empty routine is skipped because calling an empty
    // std::function throws. The counter is held by reference and must outlive the event's use.
    event = [original = event, &calls] {
      ++calls;
      if (original)
        original();
    };
  }

  // The order of these two members matters: the window is built from the harness's editor and so
  // must come after it. Destruction runs the other way round, so the window goes while the editor
  // it refers to still exists.
  EditorHarness harness;
  MainWindow window{*harness.editor};
};

// A fresh window for each row of a table, so that every row passes or fails on its own.
template <class Row>
class WindowRowTest : public WindowTest, public ::testing::WithParamInterface<Row> {
protected:
  // The form's control of that name, or null.
  Control* control(const std::string& name) {
    // Rows name their controls by text because the tables are static data, filled before a harness
    // exists, while each test has a harness of its own. The name is turned into that test's
    // control here, and callers stop on null.
    for (Control* control : form().everyControl())
      if (control->name() == name)
        return control;
    return nullptr;
  }
};

// Names a row after the control or controls it checks.
struct ByControlNames {
  // Works for a row type that has a names() method. GoogleTest accepts only letters, digits and
  // underscores in a parameter's name and wants no name twice in a suite, so text such as "Label1
  // of Text1" passes through rowName first.
  template <class Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return testing::rowName(info.param.names());
  }
};

TEST_F(WindowTest, EveryDrawnControlStartsShownOrHiddenAndEnabledOrDisabledAsDefined) {
  ASSERT_TRUE(harness.started);
  // Hidden and disabled are separate states: Label13 and Label14 stand in both sets, hidden yet
  // enabled, while Label15 is hidden and also disabled through its panel.
  const std::set<const Control*> hidden = {&form().Label13, &form().Label14, &form().Label15};
  // Only the top strip and its labels are reachable; Combo7 and the whole panel are not.
  const std::set<const Control*> enabled = {&form().Frame1, &form().Label12, &form().Label13,
                                            &form().Label14};
  for (Control* control : form().drawnControls()) {
    QWidget* drawn = window.widgetFor(*control);
    EXPECT_NE(drawn, nullptr) << control->name();
    // The loop goes on with the next control instead of stopping the test, so one run reports each
    // control that has no widget.
    if (drawn == nullptr)
      continue;
    // The window is not shown in this test, so isVisible() would be false throughout.
    // isVisibleTo() asks whether the widget would appear if the window were shown, which is the
    // state to compare with the definition.
    EXPECT_EQ(drawn->isVisibleTo(&window), !hidden.contains(control)) << control->name();
    EXPECT_EQ(drawn->isEnabled(), enabled.contains(control)) << control->name();
  }
  // Frame2 disables its controls; "<-" and "->" are disabled on their own as well.
  for (const Control* control : Controls{&form().Frame2, &form().Command1, &form().Command2})
    EXPECT_TRUE(window.widgetFor(*control)->testAttribute(Qt::WA_ForceDisabled))
        << control->name() << " is disabled by itself, not only by its panel";
  // WA_Disabled is set on a widget that is disabled for whatever reason, WA_ForceDisabled only on
  // one that was disabled itself. These four are checked for the first kind, the state that ends
  // when Frame2 is enabled; the arrow buttons above stay disabled after that.
  for (const Control* control :
       Controls{&form().Text1, &form().Combo3, &form().List1, &form().Command3})
    EXPECT_TRUE(window.widgetFor(*control)->testAttribute(Qt::WA_Disabled)) << control->name();
}

TEST_F(WindowTest, CaptionsAndTextsAtStartUp) {
  const struct {
    const Control* control;
    const char* text;
  } cases[] = {
      {&form().Label12, "Choose a Pokémon:"},
      {&form().headingBasicStats, "Basic stats"},
      {&form().headingEvolutions, "Evolutions:"},
      {&form().headingOther, "Other:"},
      {&form().headingAttacks, "Attacks:"},
      {&form().headingTmHm, "TM/HM Compatibility:"},
      {&form().Label1, "KP"},
      {&form().Label7, "Evo-Nr."},
      {&form().Label18, "Catch Rate:"},
      {&form().Label19, "Basic-exp."},
      {&form().Label15, "OK"},
      {&form().Label25, "Vendrel 3.2"},
      {&form().Command1, "<-"},
      {&form().Command2, "->"},
      {&form().Command3, "Save"},
  };
  for (const auto& row : cases) {
    QWidget* drawn = window.widgetFor(*row.control);
    // A row may name a label or a push button. For another kind of widget both casts would give
    // null and the second one is dereferenced, so a new kind of control needs a branch of its own
    // here.
    const QString text = qobject_cast<QLabel*>(drawn) ? qobject_cast<QLabel*>(drawn)->text()
                                                      : qobject_cast<QPushButton*>(drawn)->text();
    EXPECT_EQ(text, QString::fromUtf8(row.text)) << row.control->name();
  }
  for (const TextBox* box :
       {&form().Text1, &form().Text2, &form().Text3, &form().Text4, &form().Text5, &form().Text6,
        &form().Text7, &form().Text24, &form().Text55, &form().Text56})
    EXPECT_TRUE(widget<QLineEdit>(*box)->text().isEmpty()) << box->name();
}

TEST_F(WindowTest, ChoosersAreFilledDropDownListsWithNothingPickedButTheSlot) {
  // The expected counts come from the fixture's own lists, not from the shipped ones, so the table
  // stays right when a fixture list grows. Only the slot chooser has a fixed count: five slots,
  // with index 0, shown as "1", picked from the start.
  const testing::ListSizes sizes;
  const struct {
    const ComboBox* chooser;
    int entries;
    int picked;
  } cases[] = {
      {&form().Combo7, sizes.species, -1}, {&form().Combo1, sizes.types, -1},
      {&form().Combo2, sizes.types, -1},   {&form().Combo3, 5, 0},
      {&form().Combo4, sizes.methods, -1}, {&form().Combo5, sizes.items, -1},
      {&form().Combo6, sizes.targets, -1}, {&form().Combo8, sizes.moves, -1},
  };
  for (const auto& row : cases) {
    auto* combo = widget<QComboBox>(*row.chooser);
    EXPECT_EQ(combo->count(), row.entries) << row.chooser->name();
    EXPECT_EQ(combo->currentIndex(), row.picked) << row.chooser->name();
    EXPECT_FALSE(combo->isEditable()) << row.chooser->name();
    EXPECT_EQ(combo->lineEdit(), nullptr) << row.chooser->name();
    // Comparing the first entry of the view with the model's shows that the list was filled from
    // its own control; two lists of the same length would pass the count alone.
    EXPECT_EQ(combo->itemText(0).toStdString(), row.chooser->entry(0)) << row.chooser->name();
  }
  EXPECT_EQ(widget<QComboBox>(form().Combo3)->currentText(), "1");
  EXPECT_EQ(widget<QComboBox>(form().Combo7)->itemText(0), "Species 0");
  // Eight is also the number of rows above, so a chooser added to the window makes this fail until
  // it has a row.
  EXPECT_EQ(window.findChildren<QComboBox*>().size(), 8);

  auto* list = widget<QListWidget>(form().List1);
  ASSERT_EQ(list->count(), sizes.tms);
  for (int index = 0; index < list->count(); ++index) {
    EXPECT_EQ(list->item(index)->data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << index;
    EXPECT_TRUE(list->item(index)->flags() & Qt::ItemIsUserCheckable) << index;
  }
}

TEST_F(WindowTest, MenuFileWithLoadSaveSeparatorAndClose) {
  const QList<QAction*> menus = window.menuBar()->actions();
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus[0]->text(), "File");
  const QList<QAction*> items = menus[0]->menu()->actions();
  // This has to be an ASSERT: the loop and the checks after it index the list up to 3. The
  // separator counts as an action, which is why "Close" is found at index 3 and not 2.
  ASSERT_EQ(items.size(), 4);
  const struct {
    const char* caption;
    bool separator;
    bool enabled;
  } cases[] = {{"Load ROM", false, true},
               {"Save ROM", false, false},
               {"", true, true},
               {"Close", false, true}};
  for (int index = 0; index < 4; ++index) {
    const auto& row = cases[index];
    EXPECT_EQ(items[index]->text(), row.caption) << index;
    EXPECT_EQ(items[index]->isSeparator(), row.separator) << index;
    EXPECT_EQ(items[index]->isEnabled(), row.enabled) << index;
    EXPECT_TRUE(items[index]->shortcut().isEmpty()) << index;
    EXPECT_FALSE(items[index]->isCheckable()) << index;
    EXPECT_TRUE(items[index]->isVisible()) << index;
  }
  EXPECT_EQ(window.actionFor(form().load_rom), items[0]);
  EXPECT_EQ(window.actionFor(form().save_rom), items[1]);
  EXPECT_EQ(window.actionFor(form().Close), items[3]);
}

struct PlaceRow {
  const char* name;
  // Measured from the top left of the control's container, not of the window. Command1 has y 304
  // here and, with Frame2 starting at 40, appears at y 344 in the central widget.
  QRect pixels;
  std::string names() const { return name; }
};

class PlacesAndSizes : public WindowRowTest<PlaceRow> {};

TEST_P(PlacesAndSizes, InLogicalPixels) {
  const Control* drawnControl = control(GetParam().name);
  ASSERT_NE(drawnControl, nullptr);
  QWidget* drawn = window.widgetFor(*drawnControl);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->geometry(), GetParam().pixels);
  QWidget* container = drawnControl->container() ? window.widgetFor(*drawnControl->container())
                                                 : window.centralWidget();
  // geometry() is relative to the parent, so the right numbers in the wrong parent would put the
  // control somewhere else. A control without a container is expected directly in the central
  // widget.
  EXPECT_EQ(drawn->parentWidget(), container);
}

// The two panels are larger than the 670 by 421 client area and are cut off by it: Frame1 is 713
// wide, and Frame2 is 681 wide and ends at 40 + 401 = 441. Shrinking them to fit would change
// these rows.
const PlaceRow placeRows[] = {
    {"Frame1", {0, 0, 713, 33}},          {"Label12", {24, 11, 169, 17}},
    {"Combo7", {152, 8, 113, 21}},        {"Frame2", {0, 40, 681, 401}},
    {"Image1", {0, 0, 215, 195}},         {"Image2", {232, 0, 215, 195}},
    {"Image3", {456, 0, 215, 195}},       {"Image4", {0, 192, 215, 195}},
    {"Image5", {232, 192, 215, 195}},     {"headingBasicStats", {32, 11, 145, 17}},
    {"headingOther", {488, 11, 145, 17}}, {"headingTmHm", {264, 203, 145, 17}},
    {"Label1", {24, 40, 41, 17}},         {"Text1", {64, 40, 33, 19}},
    {"Text6", {160, 104, 33, 19}},        {"Combo1", {64, 128, 129, 21}},
    {"Combo3", {320, 40, 97, 21}},        {"Text7", {376, 96, 41, 19}},
    {"Combo6", {280, 152, 137, 21}},      {"Line1", {248, 88, 168, 1}},
    {"Line2", {248, 144, 168, 1}},        {"Text55", {568, 40, 65, 19}},
    {"Text56", {568, 80, 65, 19}},        {"Text24", {136, 232, 65, 19}},
    {"Combo8", {64, 264, 137, 21}},       {"Command1", {16, 304, 105, 17}},
    {"Command2", {72, 320, 121, 17}},     {"List1", {256, 232, 169, 94}},
    {"Command3", {320, 328, 105, 25}},    {"Label15", {272, 336, 33, 25}},
    {"Label25", {464, 320, 201, 25}},
};
INSTANTIATE_TEST_SUITE_P(Controls, PlacesAndSizes, ::testing::ValuesIn(placeRows),
                         ByControlNames());

// What a user sees of the layout, whatever the layout table holds: each caption on its input's
// row and left of it with its text clear of the input.
struct CaptionRow {
  const char* label;
  const char* input;
  std::string names() const { return std::string(label) + " of " + input; }
};

class CaptionsBesideInputs : public WindowRowTest<CaptionRow> {};

TEST_P(CaptionsBesideInputs, OnTheInputsRowLeftOfItAndClearOfIt) {
  const QRect label = inWindow(GetParam().label);
  const QRect input = inWindow(GetParam().input);
  // Tops may differ a little because captions and inputs have different heights. Label12 starts at
  // 11 and Combo7 at 8, which gives 3 and passes; a caption one row off would be well beyond 4.
  EXPECT_LE(std::abs(label.top() - input.top()), 4);
  EXPECT_LT(label.left(), input.left());
  auto* caption = window.findChild<QLabel*>(QString::fromLatin1(GetParam().label));
  ASSERT_NE(caption, nullptr);
  // The width of the text is measured, not that of the label, because a label may reach under its
  // input. Label12 spans 24 to 193 while Combo7 starts at 152, so its text, in the label's own
  // font, may be at most 128 pixels wide.
  EXPECT_LE(label.left() + caption->fontMetrics().horizontalAdvance(caption->text()), input.left())
      << "the input covers its caption's text";
}

const CaptionRow captionRows[] = {
    {"Label12", "Combo7"}, {"Label1", "Text1"},   {"Label2", "Text2"},   {"Label3", "Text3"},
    {"Label4", "Text4"},   {"Label5", "Text5"},   {"Label6", "Text6"},   {"Label7", "Combo3"},
    {"Label8", "Combo4"},  {"Label9", "Text7"},   {"Label10", "Combo5"}, {"Label11", "Combo6"},
    {"Label18", "Text55"}, {"Label19", "Text56"}, {"Label16", "Text24"}, {"Label17", "Combo8"},
};
INSTANTIATE_TEST_SUITE_P(Captions, CaptionsBesideInputs, ::testing::ValuesIn(captionRows),
                         ByControlNames());

// Inputs that do not cover one another (but the two arrow buttons, which the window places so),
// and every control inside its panel.
TEST_F(WindowTest, NoInputCoversAnotherAndEveryControlLiesInItsPanel) {
  const char* const inputs[] = {"Combo7", "Text1",    "Text2",    "Text3",   "Text4",  "Text5",
                                "Text6",  "Combo1",   "Combo2",   "Combo3",  "Combo4", "Text7",
                                "Combo5", "Combo6",   "Text55",   "Text56",  "Text24", "Combo8",
                                "List1",  "Command1", "Command2", "Command3"};
  for (std::size_t i = 0; i < std::size(inputs); ++i) {
    for (std::size_t j = i + 1; j < std::size(inputs); ++j) {
      // The inner loop starts at i + 1, so each pair is seen once and in list order; Command1 must
      // therefore stay before Command2 in the list for this to match.
      const bool arrows =
          std::string(inputs[i]) == "Command1" && std::string(inputs[j]) == "Command2";
      // Overlap is expected to equal the exception, so the arrow buttons must overlap and not
      // merely may. Command1 covers y 304 to 320 and x 16 to 120, Command2 starts at y 320 and x
      // 72, so they share one row of pixels.
      EXPECT_EQ(inWindow(inputs[i]).intersects(inWindow(inputs[j])), arrows)
          << inputs[i] << " and " << inputs[j];
    }
  }

  // The panels themselves reach past the client area, as the window definition has them.
  for (Control* control : form().drawnControls()) {
    if (control->kind() == ControlKind::Panel)
      continue;
    QWidget* drawn = window.widgetFor(*control);
    EXPECT_NE(drawn, nullptr) << control->name();
    if (drawn == nullptr)
      continue;
    EXPECT_NE(drawn->parentWidget(), nullptr) << control->name();
    if (drawn->parentWidget() == nullptr)
      continue;
    // Both rectangles are in the parent's coordinates, the parent's own starting at (0, 0).
    // Image3, for example, ends at 456 + 215 = 671, inside the 681 of Frame2 although past the 670
    // of the client area.
    EXPECT_TRUE(drawn->parentWidget()->rect().contains(drawn->geometry()))
        << control->name() << " lies outside its panel";
  }
}

TEST_F(WindowTest, LaterControlsLieOverEarlierOnes) {
  // Qt paints a parent's children in the order of children(): back to front.
  for (Panel* panel : {&form().Frame1, &form().Frame2}) {
    // The order of drawnControls() is taken as back to front. Comparing whole lists means that a
    // control drawn out of turn, one left out and an extra child widget each fail.
    std::vector<QObject*> expected;
    for (Control* control : form().drawnControls())
      if (control->container() == panel)
        expected.push_back(window.widgetFor(*control));
    std::vector<QObject*> stacked;
    // children() also lists objects that are no widgets, and child widgets that are windows of
    // their own, such as popups. Neither takes part in the stacking inside the panel, so both are
    // left out.
    for (QObject* child : window.widgetFor(*panel)->children())
      if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
        stacked.push_back(child);
    EXPECT_EQ(stacked, expected) << panel->name();
  }
}

TEST_F(WindowTest, FixedCentredWindowWithoutMinimizeOrMaximize) {
  EXPECT_EQ(window.windowTitle(), ".:Vendrel3:.");
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  // With CustomizeWindowHint Qt leaves out its default title bar buttons and gives the window just
  // those asked for; without it the minimize and maximize buttons could come back by default.
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

  window.show();
  ASSERT_TRUE(waitUntil([this] { return window.isVisible(); }));
  EXPECT_EQ(window.centralWidget()->size(), QSize(670, 421));
  // Equal minimum and maximum sizes are what makes the window fixed: neither the user nor a layout
  // can resize it. The sizes are read after show(), once the menu bar has taken its height.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_EQ(window.size(), window.minimumSize());
  EXPECT_GE(window.centralWidget()->geometry().top(), window.menuBar()->geometry().bottom());

  const QRect available = window.screen()->availableGeometry();
  const QRect frame = window.frameGeometry();
  // Centring can be expected only when the framed window fits the screen. On a smaller one the top
  // left corner has to stay on the screen, so that the title bar and the menu can be reached. The
  // one pixel of tolerance allows for halving odd sizes.
  if (frame.width() <= available.width() && frame.height() <= available.height()) {
    EXPECT_LE(std::abs(frame.center().x() - available.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - available.center().y()), 1);
  } else {
    EXPECT_GE(frame.left(), available.left());
    EXPECT_GE(frame.top(), available.top());
  }

  const QList<QSize> iconSizes = window.windowIcon().availableSizes();
  EXPECT_TRUE(iconSizes.contains(QSize(16, 16)));
  EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));
}

TEST_F(WindowTest, LabelFontsColoursAndTransparency) {
  // Each list names the wanted family and then its substitute. Machines without the first one draw
  // with the second, so the check on the font really used accepts either of them.
  const QStringList sansSerif = {"MS Sans Serif", "Liberation Sans"};
  const QStringList arial = {"Arial", "Liberation Sans"};
  const struct {
    const Label* label;
    // A reference, so the two lists above have to be declared before this table and live as long
    // as it does.
    const QStringList& families;
    double points;
    bool bold;
    QColor colour;
  } cases[] = {
      {&form().Label12, sansSerif, 8.25, true, Qt::black},
      {&form().headingBasicStats, sansSerif, 8.25, true, Qt::black},
      {&form().headingTmHm, sansSerif, 8.25, true, Qt::black},
      {&form().Label1, sansSerif, 8.25, false, Qt::black}, // the window's default font
      {&form().Label19, sansSerif, 8.25, false, Qt::black},
      {&form().Label15, arial, 12, false, QColor(0, 192, 0)},
      {&form().Label25, arial, 14.25, false, Qt::black},
  };
  for (const auto& row : cases) {
    auto* label = widget<QLabel>(*row.label);
    const QFont font = label->font();
    // Only the first two families are compared; further fallbacks after them are allowed.
    EXPECT_EQ(font.families().mid(0, 2), row.families) << row.label->name();
    EXPECT_TRUE(row.families.contains(QFontInfo(font).family()))
        << row.label->name() << " is drawn in " << QFontInfo(font).family().toStdString();
    EXPECT_DOUBLE_EQ(font.pointSizeF(), row.points) << row.label->name();
    EXPECT_EQ(font.bold(), row.bold) << row.label->name();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), row.colour) << row.label->name();
    // A label that filled its background would cover the part of the area picture that lies behind
    // it.
    EXPECT_FALSE(label->autoFillBackground()) << row.label->name();
    EXPECT_TRUE(label->alignment() & Qt::AlignLeft) << row.label->name();
    // With Qt's default format a caption that looks like markup would be rendered as rich text.
    // Plain text matters most for labels whose caption comes from a ROM's header.
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << row.label->name();
  }
}

TEST_F(WindowTest, PanelsPicturesAndLinesAreDrawnInTheirColours) {
  const struct {
    const Panel* panel;
    QColor colour;
  } panels[] = {{&form().Frame1, QColor(192, 192, 255)}, {&form().Frame2, QColor(239, 243, 254)}};
  for (const auto& row : panels) {
    auto* frame = widget<QFrame>(*row.panel);
    EXPECT_TRUE(frame->autoFillBackground()) << row.panel->name();
    EXPECT_EQ(frame->frameShape(), QFrame::NoFrame) << row.panel->name();
    // The Disabled colour group is read because Frame2 is disabled until a ROM is loaded, and a
    // colour set for the active group alone would not show at start-up.
    EXPECT_EQ(frame->palette().color(QPalette::Disabled, QPalette::Window), row.colour)
        << row.panel->name();
  }
  EXPECT_EQ(window.centralWidget()->palette().color(QPalette::Window), QColor(239, 243, 254));

  const QImage area(":/area.jpg");
  // An image that cannot be loaded has size (0, 0), so this stops the test before the comparisons
  // below could run on two empty images.
  ASSERT_EQ(area.size(), QSize(215, 195));
  for (const Picture& picture : form().areaPictures) {
    auto* image = widget<QLabel>(picture);
    // Both sides are brought to the same format first, so the comparison depends on the pixels and
    // not on the format in which the pixmap happens to be kept.
    EXPECT_EQ(image->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              area.convertToFormat(QImage::Format_RGB32))
        << picture.name();
    EXPECT_FALSE(image->hasScaledContents()) << picture.name();
    // Drawn as it is, not greyed, while the editing panel is disabled.
    EXPECT_FALSE(image->isEnabled()) << picture.name();
    // The check above looks at the pixmap the label holds, this one at what the label paints. They
    // can differ, since Qt greys the picture of a disabled label by default.
    EXPECT_EQ(image->grab().toImage().convertToFormat(QImage::Format_RGB32),
              area.convertToFormat(QImage::Format_RGB32))
        << picture.name();
  }

  // Line1 has a fixed colour, Line2 takes the window text colour of the palette in use. That one
  // differs between systems, so the expected value is read from the widget and not written down.
  const QColor windowText =
      window.widgetFor(form().Line2)->palette().color(QPalette::Active, QPalette::WindowText);
  for (const auto& [line, colour] :
       {std::pair{&form().Line1, QColor(Qt::black)}, std::pair{&form().Line2, windowText}}) {
    const QImage drawn = window.widgetFor(*line)->grab().toImage();
    ASSERT_FALSE(drawn.isNull()) << line->name();
    // Looking at the first and the last pixel shows that the line runs over its full width: 168
    // pixels, so x 0 and x 167.
    EXPECT_EQ(drawn.pixelColor(0, 0), colour) << line->name();
    EXPECT_EQ(drawn.pixelColor(drawn.width() - 1, 0), colour) << line->name();
  }
}

TEST_F(WindowTest, TheFocusChainIsTheKeyboardOrderAndNothingElseTakesTab) {
  std::vector<QWidget*> expected;
  for (const char* name : keyboardOrder) {
    expected.push_back(window.findChild<QWidget*>(QString::fromLatin1(name)));
    ASSERT_NE(expected.back(), nullptr) << name;
  }

  std::vector<QWidget*> chain;
  QWidget* next = expected.front();
  // The focus chain is a ring, so the walk begins at Combo7 and ends when it comes round to it.
  // The test has to be at the bottom, because at the top it would be true at once.
  do {
    // The chain also contains widgets that Tab does not stop at and parts of the choosers' popup
    // windows; the two conditions drop them. Disabled inputs stay in the chain, so the full order
    // can be read before a ROM is loaded.
    if ((next->focusPolicy() & Qt::TabFocus) && next->window() == &window)
      chain.push_back(next);
    next = next->nextInFocusChain();
  } while (next != expected.front());
  EXPECT_EQ(chain, expected);
  for (TextBox* field : form().workingFields())
    EXPECT_EQ(window.widgetFor(*field), nullptr) << field->name();
}

TEST_F(WindowTest, TabWalksTheReachableInputsInTheKeyboardOrder) {
  testing::SpeciesRecords records;
  // A learnset word holds the level above nine bits of move number: level 1 and move 33 give 1 *
  // 512 + 33 = 545. One word is enough to make "->" usable.
  records.learnset = {1 * 512 + 33};
  // The records must be placed before the load below, since that is when the fixture ROM is
  // written to the file the editor reads.
  harness.fixture.place(0, records);
  loadThroughTheMenu();
  form().Combo7.userPick(0); // enables "->" as well, now that a learnset was read
  showAndActivate();

  std::vector<std::string> expected;
  for (const char* name : keyboardOrder) {
    const QWidget* input = window.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(input, nullptr) << name;
    // The model's choice of method decides which inputs are enabled, so the expected walk is
    // filtered from the full order instead of being written out.
    if (input->isEnabled() && input->isVisibleTo(&window))
      expected.emplace_back(name);
  }
  // These two make sure that the filter above kept "->" and dropped "<-". Without them a species
  // that failed to read would only shorten the list, and the walk would still match it.
  ASSERT_TRUE(form().Command2.enabledForUser());
  ASSERT_FALSE(form().Command1.enabledForUser());

  window.widgetFor(form().Combo7)->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(waitUntil([this] { return window.widgetFor(form().Combo7)->hasFocus(); }));
  std::vector<std::string> walked;
  // The bound is inclusive: for n reachable inputs the loop records n + 1 stops, and the last must
  // be the first input again.
  for (std::size_t step = 0; step <= expected.size(); ++step) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "after " << step << " Tabs";
    // The widget's accessible description holds its control's name, which is what the keyboard
    // order is written in.
    walked.push_back(focused->accessibleDescription().toStdString());
    pressKey(focused, Qt::Key_Tab);
  }
  expected.push_back(expected.front()); // the order wraps around
  EXPECT_EQ(walked, expected);
}

struct AccessibleNameRow {
  const char* input;
  const char* name;
  std::string names() const { return input; }
};

class AccessibleNames : public WindowRowTest<AccessibleNameRow> {};

TEST_P(AccessibleNames, AndDescriptionOfTheInput) {
  const Control* named = control(GetParam().input);
  ASSERT_NE(named, nullptr);
  QWidget* input = window.widgetFor(*named);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->accessibleName(), QString::fromUtf8(GetParam().name));
  // The interface belongs to Qt's accessibility cache and must not be deleted here.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(input);
  ASSERT_NE(accessible, nullptr);
  // On Linux a chooser reports its current entry as its name and is named by its label.
  if (!qobject_cast<QComboBox*>(input)) {
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(GetParam().name));
  }
  EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromStdString(named->name()));
}

const AccessibleNameRow accessibleNameRows[] = {
    {"Combo7", "Choose a Pokémon:"},
    {"Text1", "KP"},
    {"Text2", "ATTK"},
    {"Text3", "DEF"},
    {"Text4", "SPEED"},
    {"Text5", "SP-ATK"},
    {"Text6", "SP-DEF"},
    {"Combo1", "First type"},
    {"Combo2", "Second type"},
    {"Combo3", "Evo-Nr."},
    {"Combo4", "Type"},
    {"Text7", "Level"},
    {"Combo5", "Item"},
    {"Combo6", "to"},
    {"Text55", "Catch Rate:"},
    {"Text56", "Basic-exp."},
    {"Text24", "Level:"},
    {"Combo8", "Attack:"},
    {"Command1", "<-"},
    {"Command2", "->"},
    {"List1", "TM/HM Compatibility:"},
    {"Command3", "Save"},
};
INSTANTIATE_TEST_SUITE_P(Inputs, AccessibleNames, ::testing::ValuesIn(accessibleNameRows),
                         ByControlNames());

TEST_F(WindowTest, EveryInputOfTheKeyboardOrderHasAnAccessibleNameRow) {
  std::set<std::string> rows;
  for (const AccessibleNameRow& row : accessibleNameRows)
    rows.insert(row.input);
  std::set<std::string> inputs;
  for (const Control* input : form().tabOrder())
    inputs.insert(input->name());
  // Sets drop duplicates, so equal sets alone would not notice an input listed twice. Together
  // with the equal sizes they mean exactly one row for each input.
  EXPECT_EQ(std::size(accessibleNameRows), form().tabOrder().size());
  EXPECT_EQ(rows, inputs);
}

struct BuddyRow {
  const char* label;
  const char* input;
  std::string names() const { return std::string(label) + " of " + input; }
};

class CaptionBuddies : public WindowRowTest<BuddyRow> {};

TEST_P(CaptionBuddies, TheLabelIsTheBuddyOfItsInput) {
  const Control* caption = control(GetParam().label);
  const Control* named = control(GetParam().input);
  ASSERT_NE(caption, nullptr);
  ASSERT_NE(named, nullptr);
  auto* label = widget<QLabel>(*caption);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->buddy(), window.widgetFor(*named));
  // Screen readers see the label as what names the input; Qt's item views report no label
  // relations, so the checklist carries its caption as its accessible name only.
  if (named == &form().List1)
    return;
  QAccessibleInterface* input = QAccessible::queryAccessibleInterface(label->buddy());
  ASSERT_NE(input, nullptr);
  const auto relations = input->relations(QAccessible::Label);
  // An ASSERT, because the lines below read element 0. Exactly one is wanted, as a second label
  // would give a screen reader two names for one input.
  ASSERT_EQ(relations.size(), 1);
  EXPECT_EQ(relations[0].first->object(), label);
  EXPECT_EQ(relations[0].first->text(QAccessible::Name), label->text());
}

// The pairs of captionRows and one more: the checklist's heading. That one is not in captionRows
// because it stands above its list, at y 203 against 232, and not beside it.
const BuddyRow buddyRows[] = {
    {"Label12", "Combo7"},    {"Label1", "Text1"},   {"Label2", "Text2"},   {"Label3", "Text3"},
    {"Label4", "Text4"},      {"Label5", "Text5"},   {"Label6", "Text6"},   {"Label7", "Combo3"},
    {"Label8", "Combo4"},     {"Label9", "Text7"},   {"Label10", "Combo5"}, {"Label11", "Combo6"},
    {"Label18", "Text55"},    {"Label19", "Text56"}, {"Label16", "Text24"}, {"Label17", "Combo8"},
    {"headingTmHm", "List1"},
};
INSTANTIATE_TEST_SUITE_P(Captions, CaptionBuddies, ::testing::ValuesIn(buddyRows),
                         ByControlNames());

TEST_F(WindowTest, TheTitleIsNoInputsBuddy) {
  EXPECT_EQ(widget<QLabel>(form().Label25)->buddy(), nullptr);
}

TEST_F(WindowTest, LoadRomThroughTheMenuEnablesEditing) {
  loadThroughTheMenu();
  EXPECT_EQ(harness.dialog.timesAsked, 1);
  EXPECT_EQ(harness.dialog.lastTitle, "Open a ROM...");
  EXPECT_TRUE(window.actionFor(form().save_rom)->isEnabled());
  for (const Control* control : Controls{&form().Combo7, &form().Text1, &form().Combo3,
                                         &form().List1, &form().Command3, &form().Text56})
    EXPECT_TRUE(window.widgetFor(*control)->isEnabled()) << control->name();
  // Loading picks no species, so there is no learnset to step through yet and the arrow buttons
  // stay disabled inside a panel that is now enabled.
  for (const Control* control : Controls{&form().Command1, &form().Command2})
    EXPECT_FALSE(window.widgetFor(*control)->isEnabled()) << control->name();
}

struct MenuItemRow {
  // A pointer to member, because the table exists before the form does; each test applies it to
  // the form of its own harness.
  MenuItem Form1::*item;
  const char* what;
  bool enabled;
};

class MenuItemHandler : public WindowRowTest<MenuItemRow> {};

// Qt triggers no disabled action; a triggered signal that reaches the window anyway (a
// platform menu, an accelerator) must not run the item's handler either.
TEST_P(MenuItemHandler, RunsOnlyWhileTheItemIsEnabled) {
  MenuItem& item = form().*GetParam().item;
  const bool enabled = GetParam().enabled;
  int runs = 0;
  // Replaces the item's real routine, so that no dialog is opened, nothing is saved and the window
  // is not closed by the triggers below.
  item.onClick = [&runs] { ++runs; };
  item.setEnabled(enabled);
  QAction* action = window.actionFor(item);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->isEnabled(), enabled);
  action->trigger();
  EXPECT_EQ(runs, enabled ? 1 : 0);
  // Emits the signal directly and so passes by the check for a disabled action that trigger()
  // makes. An enabled item has now run twice; a disabled one must still be at 0, which takes a
  // check of the item's state behind the signal.
  action->triggered();
  EXPECT_EQ(runs, enabled ? 2 : 0);
}

const MenuItemRow menuItemRows[] = {
    {&Form1::save_rom, "save_rom disabled", false}, {&Form1::save_rom, "save_rom enabled", true},
    {&Form1::load_rom, "load_rom disabled", false}, {&Form1::load_rom, "load_rom enabled", true},
    {&Form1::Close, "Close disabled", false},       {&Form1::Close, "Close enabled", true},
};
INSTANTIATE_TEST_SUITE_P(Items, MenuItemHandler, ::testing::ValuesIn(menuItemRows),
                         testing::RowNamed());

TEST_F(WindowTest, AUsersPickRaisesClickAlsoForTheEntryAlreadyPicked) {
  loadThroughTheMenu();
  int clicks = 0;
  // Wrapped after the load, so that picks made while loading are not counted.
  countCalls(form().Combo3.onClick, clicks);
  auto* combo = widget<QComboBox>(form().Combo3);
  ASSERT_EQ(combo->currentIndex(), 0);

  // Open the list and confirm the entry it stands on, as a user does with Enter.
  combo->showPopup();
  ASSERT_TRUE(combo->view()->isVisible());
  // The key goes to the list view, which has the keyboard while the popup is open. The entry
  // confirmed is the current one, so the index stays 0 and only the count of clicks shows that the
  // pick arrived.
  pressKey(combo->view(), Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form().Combo3.listIndex(), 0);

  // Arrow down on the closed chooser picks the next entry.
  pressKey(combo, Qt::Key_Down);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(form().Combo3.listIndex(), 1);
  EXPECT_EQ(combo->currentIndex(), 1);
}

TEST_F(WindowTest, ChangesFromCodeAreMirroredWithoutViewSignals) {
  int viewSignals = 0;
  // activated, textEdited and clicked come from user input only, but itemChanged is also emitted
  // when code changes an item. The count therefore stays at 0 only if that signal is held back
  // while the view takes over the model's value.
  const auto count = [&viewSignals] { ++viewSignals; };
  for (QComboBox* combo : window.findChildren<QComboBox*>())
    QObject::connect(combo, &QComboBox::activated, combo, count);
  for (QLineEdit* edit : window.findChildren<QLineEdit*>())
    QObject::connect(edit, &QLineEdit::textEdited, edit, count);
  for (QListWidget* list : window.findChildren<QListWidget*>())
    QObject::connect(list, &QListWidget::itemChanged, list, count);
  for (QPushButton* button : window.findChildren<QPushButton*>())
    QObject::connect(button, &QPushButton::clicked, button, count);
  int combo6Clicks = 0;
  int text7Changes = 0;
  countCalls(form().Combo6.onClick, combo6Clicks);
  countCalls(form().Text7.onChange, text7Changes);

  // Code may set values while the panel is disabled.
  form().Combo6.setListIndex(5);
  // The second call sets the index already shown. From code a Click is raised only by a change, so
  // the two calls count as one below.
  form().Combo6.setListIndex(5);
  form().Text7.setText("36");
  form().Text1.setText("45");
  form().List1.setChecked(3, true);
  form().Combo1.setListIndex(2);
  form().Combo1.setListIndex(-1);
  form().Label13.setCaption("GAME TITLE");

  EXPECT_EQ(viewSignals, 0);
  EXPECT_EQ(combo6Clicks, 1);
  EXPECT_EQ(text7Changes, 1);
  EXPECT_EQ(widget<QComboBox>(form().Combo6)->currentIndex(), 5);
  EXPECT_EQ(widget<QLineEdit>(form().Text7)->text(), "36");
  EXPECT_EQ(widget<QLineEdit>(form().Text1)->text(), "45");
  EXPECT_EQ(widget<QListWidget>(form().List1)->item(3)->checkState(), Qt::Checked);
  EXPECT_EQ(widget<QComboBox>(form().Combo1)->currentIndex(), -1);
  EXPECT_EQ(widget<QLabel>(form().Label13)->text(), "GAME TITLE");
}

TEST_F(WindowTest, UserInputReachesTheModel) {
  loadThroughTheMenu();
  showAndActivate();

  auto* hp = widget<QLineEdit>(form().Text1);
  hp->setFocus(Qt::OtherFocusReason);
  for (const char* key : {"4", "2"}) {
    // The digit's character code is also its Qt key code, but the edit box inserts the event's
    // text, so the text has to be given too.
    QKeyEvent press(QEvent::KeyPress, key[0], Qt::NoModifier, QString::fromLatin1(key));
    QApplication::sendEvent(hp, &press);
  }
  EXPECT_EQ(form().Text1.text(), "42");

  auto* list = widget<QListWidget>(form().List1);
  list->item(2)->setCheckState(Qt::Checked); // what a click into the check box does
  EXPECT_TRUE(form().List1.checked(2));
  list->item(2)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(form().List1.checked(2));

  // Emitted by hand without moving the chooser first: the index carried by the signal is what the
  // model takes over.
  widget<QComboBox>(form().Combo1)->activated(3);
  EXPECT_EQ(form().Combo1.listIndex(), 3);

  // "Save" under the checklist shows "OK" and starts Timer1, whose tick hides it again.
  widget<QPushButton>(form().Command3)->click();
  EXPECT_TRUE(window.widgetFor(form().Label15)->isVisible());
  EXPECT_TRUE(window.timer().isActive());
  EXPECT_EQ(window.timer().interval(), 2000);
  // The wait runs the event loop, without which the timer could not tick. It has to allow for more
  // than the interval of 2000 milliseconds.
  EXPECT_TRUE(waitUntil([this] { return !window.widgetFor(form().Label15)->isVisible(); }));
  EXPECT_FALSE(window.timer().isActive());
  EXPECT_FALSE(form().Timer1.running());
}

// Real time, kept short: a commit one second after the first starts the two seconds of "OK"
// afresh, so "OK" still shows two and a half seconds after the first.
TEST_F(WindowTest, ASecondCommitShowsOkForTwoSecondsFromItsOwnClick) {
  loadThroughTheMenu();
  form().Combo7.userPick(0);
  auto* save = widget<QPushButton>(form().Command3);
  const QWidget* ok = window.widgetFor(form().Label15);
  // A pause that keeps handling events. Sleeping instead would hold up the window's timer, and
  // "OK" would still be shown whether or not the interval had started afresh.
  const auto waitFor = [](int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    waitUntil([&clock, milliseconds] { return clock.elapsed() >= milliseconds; });
  };
  save->click();
  waitFor(1000);
  ASSERT_TRUE(ok->isVisibleTo(&window));
  save->click();
  // This is 2500 milliseconds after the first click and 1500 after the second. A timer still
  // counting from the first click would have hidden "OK" at 2000.
  waitFor(1500);
  EXPECT_TRUE(ok->isVisibleTo(&window)) << "the second commit did not start the interval afresh";
  // "OK" is due to go 500 milliseconds from here, so the bound of 1500 leaves a second to spare on
  // a slow machine.
  EXPECT_TRUE(waitUntil([ok, this] { return !ok->isVisibleTo(&window); }, 1500));
}

TEST_F(WindowTest, InputTheUserCannotReachIsUndoneInTheView) {
  // Before a load the panel is disabled: the model refuses, and the view shows the model again.
  auto* list = widget<QListWidget>(form().List1);
  list->item(1)->setCheckState(Qt::Checked);
  EXPECT_FALSE(form().List1.checked(1));
  EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);

  auto* species = widget<QComboBox>(form().Combo7);
  species->setCurrentIndex(4);
  // setCurrentIndex moves the view but does not emit activated, so the signal is raised here to
  // complete what a user's pick would do. Both the model's refusal and the view's return to -1
  // hang on it. The edit box below works the same way with textEdited.
  species->activated(4);
  EXPECT_EQ(form().Combo7.listIndex(), -1);
  EXPECT_EQ(species->currentIndex(), -1);

  auto* hp = widget<QLineEdit>(form().Text1);
  hp->setText("9");
  hp->textEdited("9");
  EXPECT_EQ(form().Text1.text(), "");
  EXPECT_EQ(hp->text(), "");
}

// A wheel turned over a chooser as the pointer passes it on the way to another control.
void turnWheelOver(QWidget* target, int notches) {
  const QPointF local(target->rect().center());
  // Qt counts 120 units for one notch of an ordinary wheel. The negative sign turns it towards the
  // user, which moves a chooser to the next entry.
  QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120 * notches),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
}

TEST_F(WindowTest, TheWheelChangesAChooserOnlyWhileItHasTheKeyboardFocus) {
  loadThroughTheMenu();
  showAndActivate();
  form().Combo7.userPick(1);
  auto* hp = widget<QLineEdit>(form().Text1);
  // The 99 serves as a marker: reading the species again would overwrite it, so as long as it
  // stands no wheel event has picked a species.
  testing::typeOver(hp, QStringLiteral("99"));
  ASSERT_EQ(form().Text1.text(), "99");

  for (const ComboBox* chooser : {&form().Combo7, &form().Combo3, &form().Combo4, &form().Combo6,
                                  &form().Combo8, &form().Combo1}) {
    // The focus goes back to the edit box for each chooser, so that none is tested with a focus
    // left from the round before.
    hp->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(hp->hasFocus());
    const int before = chooser->listIndex();
    auto* combo = widget<QComboBox>(*chooser);
    turnWheelOver(combo, 1);
    EXPECT_EQ(chooser->listIndex(), before) << chooser->name();
    EXPECT_EQ(combo->currentIndex(), before) << chooser->name();
    EXPECT_TRUE(hp->hasFocus()) << "the wheel took the focus to " << chooser->name();
  }
  EXPECT_EQ(form().Text1.text(), "99") << "the species was not read again";

  // With the focus, the wheel picks the next entry as a user's pick does.
  auto* species = widget<QComboBox>(form().Combo7);
  species->setFocus(Qt::TabFocusReason);
  turnWheelOver(species, 1);
  EXPECT_EQ(form().Combo7.listIndex(), 2);
  EXPECT_EQ(species->currentIndex(), 2);
  // The same text that had to survive the loop must now be replaced, which shows that the wheel's
  // pick ran the species' routine and did not just move the index from 1 to 2.
  EXPECT_EQ(form().Text1.text(), "0") << "species 2 of the fixture ROM was read";
}

TEST_F(WindowTest, EditBoxesTakeTextsOfAnyLength) {
  loadThroughTheMenu();
  showAndActivate();
  // 40000 is above 32767, the length at which a QLineEdit cuts its text by default, so this passes
  // only when the box's limit has been raised.
  const std::string longText(40000, '7');
  form().Text1.setText(longText);
  auto* hp = widget<QLineEdit>(form().Text1);
  EXPECT_EQ(hp->text().size(), 40000);

  // Typing at the end of the long text keeps all of it.
  hp->setFocus(Qt::MouseFocusReason);
  // End drops a selection and puts the cursor behind the last character; typing over a selection
  // would replace the long text instead of adding to it.
  pressKey(hp, Qt::Key_End);
  testing::typeText(hp, QStringLiteral("1"));
  EXPECT_EQ(form().Text1.text(), longText + "1");
  EXPECT_EQ(hp->text().size(), 40001);
}

TEST_F(WindowTest, WorkingFieldsAndHiddenLabelsAreNeverShown) {
  loadThroughTheMenu();
  form().Combo7.userPick(1);
  widget<QPushButton>(form().Command3)->click();
  window.show();
  ASSERT_TRUE(waitUntil([this] { return window.isVisible(); }));

  std::set<QString> fieldNames;
  for (TextBox* field : form().workingFields()) {
    EXPECT_FALSE(field->visible()) << field->name();
    EXPECT_EQ(window.widgetFor(*field), nullptr) << field->name();
    fieldNames.insert(QString::fromStdString(field->name()));
  }
  for (QWidget* child : window.findChildren<QWidget*>())
    EXPECT_FALSE(fieldNames.contains(child->objectName())) << child->objectName().toStdString();
  // The ten are Text1 to Text7, Text24, Text55 and Text56. A working field drawn under a different
  // object name would escape the loop above but not this count.
  EXPECT_EQ(window.findChildren<QLineEdit*>().size(), 10);

  for (const Label* label : {&form().Label13, &form().Label14}) {
    // The label must hold text by now, so the checks that follow are about a filled label that
    // stays hidden and not about an empty one.
    EXPECT_NE(label->caption(), label->name()) << "the load wrote the header into it";
    EXPECT_FALSE(window.widgetFor(*label)->isVisible()) << label->name();
    EXPECT_EQ(window.widgetFor(*label)->focusPolicy(), Qt::NoFocus) << label->name();
  }
}

TEST_F(WindowTest, CloseAndTheCloseButtonEndTheProgramAtOnce) {
  int closed = 0;
  QObject::connect(&window, &MainWindow::closed, &window, [&closed] { ++closed; });
  window.show();
  window.actionFor(form().Close)->trigger();
  EXPECT_EQ(closed, 1);
  // Closing only hides this window. It is a member of the fixture and not deleted by close(), so
  // it can be shown again for the second way of closing.
  EXPECT_FALSE(window.isVisible());

  window.show();
  EXPECT_TRUE(window.close()); // the close button: no question asked
  EXPECT_EQ(closed, 2);
  EXPECT_FALSE(window.isVisible());
}

// Rejects every open dialog, also one opened from inside another, so that no test hangs on one.
void rejectOpenDialogs(int rounds = 20) {
  // Notes whether this pass found a dialog. Rejecting an inner dialog hands control back to the
  // code that opened it, which may leave another one open, so passes are repeated until one finds
  // none.
  bool open = false;
  for (QWidget* shown : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(shown); dialog && dialog->isVisible()) {
      open = true;
      dialog->reject();
    }
  // The next pass waits for the nested event loops to unwind. With 20 rounds of 100 milliseconds
  // it gives up after about two seconds.
  if (open && rounds > 0)
    QTimer::singleShot(100, [rounds] { rejectOpenDialogs(rounds - 1); });
}

// Answers the next dialog of type Dialog once it is shown: answer() looks at it and closes it.
// After a generous bound every open dialog is rejected and the test fails.
template <class Dialog>
void answerNextDialog(std::function<void(Dialog&)> answer, int tries = 400) {
  // Must be called before the dialog is opened, because opening it blocks the caller; the timer
  // then fires inside the dialog's own event loop. Each call looks once and schedules the next, 25
  // milliseconds apart, so 400 further tries make about ten seconds.
  QTimer::singleShot(25, [answer = std::move(answer), tries] {
    for (QWidget* shown : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<Dialog*>(shown); dialog && dialog->isVisible()) {
        // Bounds the time the answer may leave the dialog open. The dialog is the timer's context
        // object, so the timer is dropped when the dialog is destroyed first.
        QTimer::singleShot(15000, dialog, [] {
          ADD_FAILURE() << "the dialog was not closed";
          rejectOpenDialogs();
        });
        answer(*dialog);
        return;
      }
    }
    if (tries > 0) {
      answerNextDialog<Dialog>(answer, tries - 1);
      return;
    }
    ADD_FAILURE() << "the dialog never opened";
    rejectOpenDialogs();
  });
}

class DialogAdapterTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { application("qt_window_test"); }
  testing::TempFolder folder;
  // A copy of the form's dialog settings; the form they are taken from is a temporary and gone
  // after this line.
  const CommonDialog openRom = Form1().CommonDialog1;
};

TEST_F(DialogAdapterTest, QtNameFilterOfTheOpenDialog) {
  // The three cases: a description that already ends in its pattern is not given it twice, one
  // without it gets it in brackets, and an empty pattern leaves the description alone.
  const struct {
    const char* description;
    const char* pattern;
    const char* filter;
  } cases[] = {
      {"GameBoy Advance ROMs (*.gba)", "*.gba", "GameBoy Advance ROMs (*.gba)"},
      {"GameBoy Advance ROMs", "*.gba", "GameBoy Advance ROMs (*.gba)"},
      {"All files", "", "All files"},
  };
  for (const auto& row : cases)
    EXPECT_EQ(nameFilterOf({"t", row.description, row.pattern, row.pattern}), row.filter)
        << row.description;
}

TEST_F(DialogAdapterTest, TheOpenDialogReturnsTheConfirmedFileOrNothingOnCancel) {
  // The file has to exist, because the dialog's ExistingFile mode does not accept a name that is
  // not there.
  const std::filesystem::path rom = testing::RomImage().writeTo(folder / "game.gba");
  QtOpenDialog dialog;
  answerNextDialog<QFileDialog>([&rom](QFileDialog& shown) {
    EXPECT_EQ(shown.windowTitle(), "Open a ROM...");
    EXPECT_EQ(shown.nameFilters(), QStringList{"GameBoy Advance ROMs (*.gba)"});
    EXPECT_EQ(shown.defaultSuffix(), "gba");
    EXPECT_EQ(shown.fileMode(), QFileDialog::ExistingFile);
    // The user types the file's path into the file name box and confirms.
    auto* fileName = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // This edit box is found in the dialog drawn by Qt, not in a platform's native one. When it is
    // missing the ASSERT leaves only this lambda, and the bound in answerNextDialog closes the
    // dialog.
    ASSERT_NE(fileName, nullptr);
    fileName->setText(QString::fromStdString(rom.string()));
    // QFileDialog makes accept() protected while QDialog has it public. The call is virtual, so
    // the file dialog's own version still runs and checks the name.
    static_cast<QDialog&>(shown).accept(); // as the Open button does
  });
  EXPECT_EQ(dialog.askForFile(openRom), rom.string());

  answerNextDialog<QFileDialog>([](QFileDialog& shown) { shown.reject(); });
  EXPECT_EQ(dialog.askForFile(openRom), std::nullopt);
}

TEST_F(DialogAdapterTest, TheNotifierShowsAWarningOverTheWindow) {
  QWidget parent;
  QtNotifier notifier;
  notifier.setParentWidget(&parent);
  bool shown = false;
  // A file name may hold anything, markup included: the box shows it as it is.
  const char* message = "Load ROM: \"<b>x</b>&amp;.gba\" cannot be opened or read.";
  // The lambda refers to locals of the test. That holds because notify() returns only after the
  // box was closed, so they are still alive when the answer runs.
  answerNextDialog<QMessageBox>([&](QMessageBox& box) {
    shown = true;
    EXPECT_EQ(box.windowTitle(), ".:Vendrel3:.");
    EXPECT_EQ(box.text(), message);
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    // The text is drawn by this label inside the box, so its format is checked as well as the
    // box's own setting.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    EXPECT_TRUE(label != nullptr && label->textFormat() == Qt::PlainText);
    EXPECT_EQ(box.icon(), QMessageBox::Warning);
    EXPECT_EQ(box.parentWidget(), &parent);
    box.accept();
  });
  notifier.notify(message);
  // The checks above run only if a box appears, so a notifier that showed nothing would pass them
  // unnoticed; this line catches that.
  EXPECT_TRUE(shown);
}

struct LoggedMessage {
  QtMsgType type;
  std::string category;
  std::string text;
};
// Kept outside the test because Qt takes a plain function as message handler, and a lambda
// converts to one only when it captures nothing.
std::vector<LoggedMessage> loggedMessages;

// The routines' notes are debug messages of "vendrel.routines": dropped by default, written
// once the category is enabled.
TEST(QtDiagnosticsTest, NotesAreDebugMessagesOfTheRoutinesCategory) {
  // Empties what an earlier run in the same process may have left, as when the tests are repeated.
  loggedMessages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        loggedMessages.push_back({type, context.category, text.toStdString()});
      });
  QtDiagnostics sink;
  sink.routineStopped("ReadTmHm", "dropped");
  QLoggingCategory::setFilterRules(QStringLiteral("vendrel.routines.debug=true"));
  sink.routineStopped("Command2Click", "the learnset word at offset 9 lies outside the file");
  // Empty rules take the category back to its default, and the line after restores the earlier
  // handler. Both are settings of the whole process and would otherwise reach tests run later.
  QLoggingCategory::setFilterRules(QString());
  qInstallMessageHandler(previous);
  // Two notes were sent and one is expected: the first came before the category was enabled. The
  // ASSERT also guards the reads of element 0 below.
  ASSERT_EQ(loggedMessages.size(), 1u);
  EXPECT_EQ(loggedMessages[0].type, QtDebugMsg);
  EXPECT_EQ(loggedMessages[0].category, "vendrel.routines");
  EXPECT_EQ(loggedMessages[0].text,
            "Command2Click: the learnset word at offset 9 lies outside the file");
}

} // namespace
} // namespace vendrel
