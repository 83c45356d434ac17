#include "controls/Controls.h"
#include "platform/RoutineFailure.h"
#include "ui/Form1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vendrel {
namespace {

TEST(TextBoxTest, SettingATextRunsChangeAtOnceAndNested) {
  TextBox box("Text32", "", {}, nullptr);
  std::vector<std::string> seen;
  // A handler that fills its own box: the nested run sees the filled text and stops.
  box.onChange = [&] {
    seen.push_back(box.text());
    if (box.text().size() < 3)
      box.setText("0" + box.text());
  };
  box.setText("1");
  EXPECT_EQ(box.text(), "001");
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "01", "001"}));

  seen.clear();
  box.setText("001"); // the same text again changes nothing and runs nothing
  EXPECT_TRUE(seen.empty());
}

TEST(ComboBoxTest, CodeAndUserPicksRunClickAsTheWindowDoes) {
  Panel panel("Frame2", {}, {});
  ComboBox chooser("Combo4", {}, &panel);
  int clicks = 0;
  chooser.onClick = [&] { ++clicks; };
  for (const char* entry : {"a", "b", "c"})
    chooser.addItem(entry);
  EXPECT_EQ(chooser.listIndex(), -1) << "a filled chooser has no entry picked";
  EXPECT_EQ(clicks, 0);

  struct Step {
    const char* what;
    bool byUser;
    int index;
    int clicksAfter;
    int indexAfter;
  };
  const Step steps[] = {
      {"code picks another entry", false, 1, 1, 1},
      {"code picks the entry already picked", false, 1, 1, 1},
      {"the user picks the entry already picked", true, 1, 2, 1},
      {"the user picks another entry", true, 2, 3, 2},
      {"code clears the selection", false, -1, 3, -1},
      {"code clears it again", false, -1, 3, -1},
  };
  for (const Step& step : steps) {
    if (step.byUser)
      chooser.userPick(step.index);
    else
      chooser.setListIndex(step.index);
    EXPECT_EQ(clicks, step.clicksAfter) << step.what;
    EXPECT_EQ(chooser.listIndex(), step.indexAfter) << step.what;
  }

  EXPECT_THROW(chooser.setListIndex(3), RoutineFailure) << "an entry the list does not have";
  EXPECT_EQ(chooser.listIndex(), -1);
}

TEST(PanelTest, ADisabledPanelDisablesItsControlsForTheUserOnly) {
  Panel panel("Frame2", {}, {});
  TextBox box("Text1", "", {}, &panel);
  ComboBox chooser("Combo1", {}, &panel);
  chooser.addItem("Normal");
  Button button("Command3", "Save", {}, &panel);
  int pressed = 0;
  button.onClick = [&] { ++pressed; };
  CheckList list("List1", {}, &panel);
  list.addItem("TM01");

  panel.setEnabled(false);
  box.userEdit("12");
  chooser.userPick(0);
  button.userClick();
  list.userToggle(0);
  EXPECT_EQ(box.text(), "");
  EXPECT_EQ(chooser.listIndex(), -1);
  EXPECT_EQ(pressed, 0);
  EXPECT_FALSE(list.checked(0));

  box.setText("12"); // code still sets values
  chooser.setListIndex(0);
  EXPECT_EQ(box.text(), "12");
  EXPECT_EQ(chooser.listIndex(), 0);

  panel.setEnabled(true);
  button.userClick();
  list.userToggle(0);
  EXPECT_EQ(pressed, 1);
  EXPECT_TRUE(list.checked(0));
}

TEST(MenuItemTest, AClickRunsTheHandlerOnlyWhileTheItemIsEnabled) {
  Form1 form;
  const struct {
    MenuItem* item;
    bool enabled;
    bool runs;
  } rows[] = {
      {&form.load_rom, true, true},   {&form.load_rom, false, false}, {&form.save_rom, true, true},
      {&form.save_rom, false, false}, {&form.Close, true, true},      {&form.Close, false, false},
      {&form.h, true, false}, // the separator is no command
  };
  for (const auto& row : rows) {
    int runs = 0;
    row.item->onClick = [&runs] { ++runs; };
    row.item->setEnabled(row.enabled);
    row.item->userClick();
    EXPECT_EQ(runs, row.runs ? 1 : 0)
        << row.item->name() << (row.enabled ? " enabled" : " disabled");
  }
}

TEST(TimerTest, TicksOnlyWhileRunningAndRestartsOnStart) {
  Timer timer(2000);
  int ticks = 0;
  int restarts = 0;
  timer.onTimer = [&] {
    ++ticks;
    timer.stop();
  };
  timer.setObserver([&] { restarts += timer.running() ? 1 : 0; });
  timer.tick();
  EXPECT_EQ(ticks, 0);
  timer.start();
  timer.start(); // a second start within the interval starts the interval afresh
  EXPECT_EQ(restarts, 2);
  timer.tick();
  timer.tick();
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(timer.running());
}

TEST(Form1Test, StartsInTheStateOfTheWindowDefinition) {
  Form1 form;
  EXPECT_FALSE(form.Frame2.enabled());
  EXPECT_FALSE(form.Combo7.enabled());
  EXPECT_FALSE(form.save_rom.enabled());
  EXPECT_TRUE(form.load_rom.enabled());
  EXPECT_TRUE(form.Close.enabled());
  EXPECT_FALSE(form.Command1.enabled());
  EXPECT_FALSE(form.Command2.enabled());
  EXPECT_FALSE(form.Label15.visible());
  EXPECT_FALSE(form.Label13.visible());
  EXPECT_FALSE(form.Label14.visible());
  EXPECT_EQ(form.Combo3.entries(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(form.Timer1.interval(), 2000);
  EXPECT_FALSE(form.Timer1.running());
  for (TextBox* field : form.workingFields()) {
    EXPECT_FALSE(field->visible()) << field->name();
    const bool startsEmpty = field->name() >= "Text38" && field->name() <= "Text53";
    EXPECT_EQ(field->text(), startsEmpty ? "" : field->name()) << field->name();
  }
  EXPECT_EQ(form.tabOrder().front(), &form.Combo7);
  EXPECT_EQ(form.tabOrder().back(), &form.Text56);
  EXPECT_EQ(form.accessibleNameOf(form.Text1), "KP");
  EXPECT_EQ(form.accessibleNameOf(form.Combo3), "Evo-Nr.");
  EXPECT_EQ(form.accessibleNameOf(form.Command3), "Save");
}

// Each control of the form is drawn or a working field, never both and never twice; the form's
// other tables name only such controls.
TEST(Form1Test, EveryControlIsDrawnOrAWorkingFieldExactlyOnce) {
  Form1 form;
  std::map<const Control*, int> uses;
  for (Control* control : form.everyControl())
    uses[control] = 0;
  ASSERT_EQ(uses.size(), form.everyControl().size()) << "a control is listed twice";
  std::set<std::string> names;
  for (Control* control : form.everyControl())
    EXPECT_TRUE(names.insert(control->name()).second) << control->name() << " named twice";
  const auto use = [&uses](const Control* control, const char* list) {
    const auto found = uses.find(control);
    ASSERT_NE(found, uses.end()) << control->name() << " in " << list
                                 << " is no control of the form";
    ++found->second;
  };
  for (Control* control : form.drawnControls())
    use(control, "the drawn controls");
  for (TextBox* field : form.workingFields())
    use(field, "the working fields");
  for (const auto& [control, count] : uses)
    EXPECT_EQ(count, 1) << control->name();
  const std::vector<Control*> drawn = form.drawnControls();
  const auto isDrawn = [&drawn](const Control* control) {
    return std::find(drawn.begin(), drawn.end(), control) != drawn.end();
  };
  for (Control* control : drawn)
    EXPECT_TRUE(control->container() == nullptr || isDrawn(control->container()))
        << control->name();
  for (Control* input : form.tabOrder())
    EXPECT_TRUE(isDrawn(input)) << input->name();
}

} // namespace
} // namespace vendrel
