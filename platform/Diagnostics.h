#pragma once

#include "platform/RoutineFailure.h"

#include <string_view>

namespace vendrel {

// Where a routine that stops silently for the user notes why: a logging category in the
// window, a captured list in tests. A program without one passes nullptr.
class Diagnostics {
public:
  virtual ~Diagnostics() = default;
  virtual void routineStopped(std::string_view routine, std::string_view reason) = 0;
};

// Records that `routine` stopped for `reason` on the sink, if there is one.
inline void noteRoutineStop(Diagnostics* sink, std::string_view routine, std::string_view reason) {
  if (sink != nullptr)
    sink->routineStopped(routine, reason);
}

// Runs a routine's body, which stops silently at its first failure: the failure is noted on the
// sink and handed to onStop (for what the routine does when it stops), and returns false.
template <typename Body, typename OnStop>
bool runRoutine(Diagnostics* sink, std::string_view routine, Body&& body, OnStop&& onStop) {
  try {
    body();
    return true;
  } catch (const RoutineFailure& failure) {
    noteRoutineStop(sink, routine, failure.what());
    onStop(failure);
    return false;
  }
}

template <typename Body> bool runRoutine(Diagnostics* sink, std::string_view routine, Body&& body) {
  return runRoutine(sink, routine, body, [](const RoutineFailure&) {});
}

} // namespace vendrel
