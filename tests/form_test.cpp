/*
 * Builds a fresh Form1 in each test and checks it through its public members. Menu items are
 * driven by simulated clicks, the start state is compared with fixed values, and the form's own
 * lists of controls are checked against each other. That last check takes everyControl() as the
 * full list, so a control added there must also go into exactly one of drawnControls() and
 * workingFields().
 */
#include "form/Form1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vendrel {
namespace {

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
    // The handler counts into the variable of its own pass, which is gone when the pass ends, so
    // each row puts in a new handler before it clicks. The rows share one form, so each also sets
    // the enabled state afresh.
    row.item->onClick = [&runs] { ++runs; };
    row.item->setEnabled(row.enabled);
    row.item->userClick();
    EXPECT_EQ(runs, row.runs ? 1 : 0)
        << row.item->name() << (row.enabled ? " enabled" : " disabled");
  }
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
    // The names are compared as strings, which follows the numbers for names of two digits: Text40
    // lies in the range, Text54 does not.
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
  // The ASSERT leaves only the lambda, so an unknown control is reported and the loop goes on. A
  // lookup with uses[control] would add the unknown control instead of failing.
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
  // A count of 0 means that neither list names the control; 2 means that both do or that one list
  // names it twice.
  for (const auto& [control, count] : uses)
    EXPECT_EQ(count, 1) << control->name();
  const std::vector<Control*> drawn = form.drawnControls();
  const auto isDrawn = [&drawn](const Control* control) {
    return std::find(drawn.begin(), drawn.end(), control) != drawn.end();
  };
  // A control inside a container that is not drawn fails here; one without a container passes.
  for (Control* control : drawn)
    EXPECT_TRUE(control->container() == nullptr || isDrawn(control->container()))
        << control->name();
  for (Control* input : form.tabOrder())
    EXPECT_TRUE(isDrawn(input)) << input->name();
}

} // namespace
} // namespace vendrel
