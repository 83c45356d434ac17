#pragma once

#include "core/Editor.h"

namespace vendrel {

// Binds every control event of the window to the routine that handles it.
void bindEvents(Editor& editor);

} // namespace vendrel
