#pragma once

#include "records/EditorState.h"
#include "records/SavePlan.h"

#include <cstddef>
#include <string>

namespace vendrel {

// Level-up learnsets: a pointer per species in the table at Text17, words of level x 512 +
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

// The learnset step of "Save ROM": the word shown at Text25, low byte (Text36) first.
void planLearnsetWrite(const EditorState& state, SavePlan& plan);
// The number of bytes planLearnsetWrite plans.
std::size_t learnsetBytesWritten();

} // namespace vendrel
