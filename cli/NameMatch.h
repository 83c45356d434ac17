#pragma once

#include "gamedata/NameList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vendrel::cli {

// A name as the import compares it: ASCII letters in lower case, the game's apostrophe (’)
// as the ASCII one, so "KING’S ROCK", "King's Rock" and "king's rock" are one name.
std::string looseName(std::string_view name);

// The numbers of a list by their loose names, for looking up many cells.
class NameIndex {
public:
  explicit NameIndex(const NameList& list);
  // Every number whose name is this one, exact names first: a name that matches exactly
  // stands for its numbers alone, even when another differs from it only in case.
  std::vector<std::uint32_t> numbersOf(std::string_view name) const;

private:
  const NameList& list_;
  // Each name's loose form with its number, sorted by the loose form.
  std::vector<std::pair<std::string, std::uint32_t>> loose_;
};

} // namespace vendrel::cli
