#pragma once

#include "cli/RomData.h"
#include "platform/GuardedWrite.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vendrel::cli {

// The most values and keys an input document for the layout may hold: five times as many per
// species as the JSON export writes (a member with its value and name, each evolution slot,
// every TM/HM and tutor flag, a learnset of 64 entries), and never fewer than a clean one's.
std::size_t layoutJsonValues(const RomLayout& layout);

// What an import of JSON documents into a ROM of another layout than the clean one writes:
// every record and learnset in place with the sizes it has, each byte with what the ROM holds.
struct LayoutImport {
  std::vector<GuardedByte> bytes;
  std::vector<int> changedSpecies;
  std::vector<std::string> problems; // nothing is written when there is one
};

// Reads the species of the layout's JSON export (`species`: id, baseStats, evolutions with
// their slots, learnset.moves, tmhm, tutor; each value a number, a flag or {"value": n}) and
// lays out the bytes that change. A member left out keeps what the ROM holds; a learnset that
// no longer fits where it lies is a problem. Throws CliError naming the ROM when it cannot be
// read.
LayoutImport
planLayoutImport(OpenedRom& opened,
                 const std::vector<std::pair<std::filesystem::path, nlohmann::json>>& documents);

} // namespace vendrel::cli
