/*
 * Drives the form controls without a real window, calling the setters that code uses and the user
 * methods that stand for input. The tests fix how the two differ: a disabled panel blocks user
 * input but not code, and picking the current entry again runs onClick for the user but not for
 * code. Handlers run inside the call that triggers them, so results are checked right after it.
 */
#include "controls/Controls.h"
#include "platform/RoutineFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendrel {
namespace {

TEST(TextBoxTest, SettingATextRunsChangeAtOnceAndNested) {
  TextBox box("Text32", "", {}, nullptr);
  std::vector<std::string> seen;
  // A handler that fills its own box: the nested run sees the filled text and stops.
  box.onChange = [&] {
    // Recorded before the nested setText, so the texts appear in the order they were set: "1",
    // "01", "001". At three characters the condition fails and the nesting ends.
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
  // The rows run in order on one chooser, so each depends on the selection and click count left by
  // the row before.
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

  // Three entries allow indexes 0 to 2. The failed call must leave the cleared selection as it
  // was.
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

TEST(TimerTest, TicksOnlyWhileRunningAndRestartsOnStart) {
  Timer timer(2000);
  int ticks = 0;
  int restarts = 0;
  // The handler stops the timer, so the second of the two ticks in a row below finds it stopped
  // and is not counted.
  timer.onTimer = [&] {
    ++ticks;
    timer.stop();
  };
  // Counts a notification only if the timer is running at that moment, so one sent for a stop
  // would add nothing.
  timer.setObserver([&] { restarts += timer.running() ? 1 : 0; });
  // A tick before start must not reach the handler.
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

} // namespace
} // namespace vendrel
