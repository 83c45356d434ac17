#include "records/Learnset.h"

namespace vendrel {

void ReadLearnPointer(EditorState& state, const std::string&) {
  state.reads.learnset = false;
}
void ReadLearnEntry(EditorState&, const std::string&) {}
void SplitLearnEntry(EditorState&) {}
void UpdateBackButton(EditorState&) {}
void BuildLearnEntry(EditorState&) {}
void Combo8Click(EditorState&) {}
void Text24Change(EditorState&) {}
void Text32Change(EditorState&) {}
void Text33Change(EditorState&) {}
void Text34Change(EditorState&) {}
void Command1Click(EditorState&) {}
void Command2Click(EditorState&) {}
void planLearnsetWrite(const EditorState&, SavePlan& plan) {
  plan.refuse("Attacks: not built yet");
}

} // namespace vendrel
