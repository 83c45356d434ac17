#pragma once

#include "records/EditorState.h"
#include "records/SavePlan.h"

#include <string>

namespace vendrel {

// Level-up learnsets: a pointer per species at Text17 + 4 x species, words of level x 512 +
// move, low byte first, ended by 0xFFFF.

void ReadLearnPointer(EditorState& state);
void BuildLearnEntry(EditorState& state);

// Event handlers of the Attacks area and its working fields.
void Combo8Click(EditorState& state);
void Text24Change(EditorState& state);
void Text32Change(EditorState& state);
void Text33Change(EditorState& state);
void Text34Change(EditorState& state);
void Command1Click(EditorState& state); // "<-"
void Command2Click(EditorState& state); // "->"

// The learnset step of "Save ROM": Text36 at Text25, then Text35 at Text25 + 1.
void planLearnsetWrite(const EditorState& state, SavePlan& plan);

} // namespace vendrel
