#pragma once

#include <stdexcept>

namespace vendrel {

// Thrown by byte access and number conversion; a routine that meets it stops where it is and
// keeps what it has already set. Routines catch it at their boundary, so it never reaches the
// event loop.
class RoutineFailure : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace vendrel
