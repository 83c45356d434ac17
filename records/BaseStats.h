#pragma once

#include "records/EditorState.h"
#include "records/SavePlan.h"

#include <string>

namespace vendrel {

// Base stats: ten bytes per species at Text8 + 28 x species + 1 .. + 10.
void ReadBaseStats(EditorState& state);
void planBaseStatsWrite(const EditorState& state, SavePlan& plan);

} // namespace vendrel
