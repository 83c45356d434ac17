#pragma once

#include "records/EditorState.h"
#include "records/SavePlan.h"

#include <cstddef>
#include <string>

namespace vendrel {

// TM/HM compatibility: the flag bytes of each species' record, from the table at Text54.
void ReadTmHm(EditorState& state);
void ShowTmHm(EditorState& state);
// The button "Save": turns checks 0..57 into the flag bytes, shows "OK" and starts Timer1.
void Command3Click(EditorState& state);
// Timer1's tick: hides "OK" and stops the timer.
void Timer1Timer(EditorState& state);
void planTmHmWrite(const EditorState& state, SavePlan& plan);
// The number of bytes planTmHmWrite plans.
std::size_t tmHmBytesWritten();

} // namespace vendrel
