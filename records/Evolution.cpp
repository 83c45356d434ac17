#include "records/Evolution.h"

namespace vendrel {

void ReadEvolution(EditorState& state, const std::string&) {
  state.reads.evolution = false;
}
void ShowEvolution(EditorState&) {}
void Combo3Click(EditorState&) {}
void Combo4Click(EditorState&) {}
void Combo5Click(EditorState&) {}
void Combo6Click(EditorState&) {}
void Text7Change(EditorState&) {}
void planEvolutionWrite(const EditorState&, SavePlan& plan) {
  plan.refuse("Evolutions: not built yet");
}

} // namespace vendrel
