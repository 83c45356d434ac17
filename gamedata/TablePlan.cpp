/*
 * Compares two images of the same bytes over their common length and records each difference with
 * its old and new value.
 */
#include "gamedata/TablePlan.h"

namespace vendrel {

void addChangedBytes(std::vector<GuardedByte>& bytes, std::int64_t offset,
                     const std::vector<std::uint8_t>& was, const std::vector<std::uint8_t>& now) {
  for (std::size_t i = 0; i < now.size() && i < was.size(); ++i)
    if (now[i] != was[i])
      bytes.push_back({offset + static_cast<std::int64_t>(i), was[i], now[i]});
}

} // namespace vendrel
