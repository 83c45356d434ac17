#pragma once

#include "records/EditorState.h"
#include "records/SavePlan.h"

#include <cstddef>
#include <string>

namespace vendrel {

// Evolution entries: one entry per slot in each species' record, from the table at Text9.

// Reads the entry of the chosen species and slot into Text10..Text15 (offset in Text11),
// then runs ShowEvolution. Fails silently, keeping what it set.
void ReadEvolution(EditorState& state);
// Shows the entry held in the working fields: method, enabled inputs, level, item, target.
void ShowEvolution(EditorState& state);

// Event handlers of the Evolutions area.
void Combo3Click(EditorState& state); // a slot is chosen
void Combo4Click(EditorState& state); // a method is chosen
void Combo5Click(EditorState& state); // an item is chosen
void Combo6Click(EditorState& state); // a target is chosen
void Text7Change(EditorState& state); // the level text changed

// The evolution step of "Save ROM": method, parameter low/high, target low/high at Text11.
void planEvolutionWrite(const EditorState& state, SavePlan& plan);
// The number of bytes planEvolutionWrite plans.
std::size_t evolutionBytesWritten();

} // namespace vendrel
