/*
 * Connects the window's controls to the routines: a table pairs each event member with a lambda,
 * and the loop at the end copies the lambda into the member. The lambdas hold references to the
 * editor and its state, so the editor must stay at its address while events can run. Binding has
 * to come before startUp() if the slot picked there is to run Combo3Click.
 */
#include "events/EventTable.h"

#include "records/Evolution.h"
#include "records/Learnset.h"
#include "records/TmHm.h"

namespace vendrel {

void bindEvents(Editor& editor) {
  EditorState& state = editor.state();
  Form1& form = state.form;
  struct Binding {
    // A reference, so that the assignment in the loop reaches the form's own member and not a copy
    // in the table.
    std::function<void()>& event;
    std::function<void()> routine;
  };
  // Control, event, routine: the one place where the window meets the routines.
  const Binding table[] = {
      {form.load_rom.onClick, [&editor] { editor.loadRom(); }},
      {form.save_rom.onClick, [&editor] { editor.writeRecords(); }},
      {form.Close.onClick, [&editor] { editor.close(); }},
      {form.Combo7.onClick, [&editor] { editor.speciesCycle(); }},
      {form.Combo3.onClick, [&state] { Combo3Click(state); }},
      {form.Combo4.onClick, [&state] { Combo4Click(state); }},
      {form.Combo5.onClick, [&state] { Combo5Click(state); }},
      {form.Combo6.onClick, [&state] { Combo6Click(state); }},
      {form.Text7.onChange, [&state] { Text7Change(state); }},
      {form.Combo8.onClick, [&state] { Combo8Click(state); }},
      {form.Text24.onChange, [&state] { Text24Change(state); }},
      {form.Command1.onClick, [&state] { Command1Click(state); }},
      {form.Command2.onClick, [&state] { Command2Click(state); }},
      {form.Text32.onChange, [&state] { Text32Change(state); }},
      {form.Text33.onChange, [&state] { Text33Change(state); }},
      {form.Text34.onChange, [&state] { Text34Change(state); }},
      {form.Command3.onClick, [&state] { Command3Click(state); }},
      {form.Timer1.onTimer, [&state] { Timer1Timer(state); }},
  };
  // Assignment replaces the handler an event had, so binding again does not make a routine run
  // twice.
  for (const Binding& binding : table)
    binding.event = binding.routine;
}

} // namespace vendrel
