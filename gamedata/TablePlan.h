#pragma once

#include "platform/GuardedWrite.h"

#include <string>
#include <vector>

namespace vendrel {

// The bytes an edit of one table changes, each with what the ROM holds there now, in file
// order; nothing is written when problems is not empty. Planners never write themselves.
struct TablePlan {
  std::vector<GuardedByte> bytes;
  std::vector<std::string> problems;
};

// Adds the bytes of `now` that differ from `was`, from offset on.
void addChangedBytes(std::vector<GuardedByte>& bytes, std::int64_t offset,
                     const std::vector<std::uint8_t>& was, const std::vector<std::uint8_t>& now);

} // namespace vendrel
