#pragma once

#include "records/EditorState.h"
#include "records/SavePlan.h"

#include <cstddef>
#include <string>

namespace vendrel {

// Base stats: the bytes of each species' record that the window shows, from the table at Text8.
void ReadBaseStats(EditorState& state);
void planBaseStatsWrite(const EditorState& state, SavePlan& plan);
// The number of bytes planBaseStatsWrite plans.
std::size_t baseStatsBytesWritten();

} // namespace vendrel
