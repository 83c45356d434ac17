#pragma once

#include "cli/RomData.h"
#include "gamedata/GameNames.h"
#include "gamedata/SpeciesRecords.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vendrel::cli {

// The internal species that --species names, each by its number or by its name as the names
// in use give it (compared as import compares names), in the game's order and each once.
// Throws CliError naming the ROM for a number past the species or a name that names no
// species or more than one.
std::vector<int> chosenSpecies(const std::vector<std::string>& given, const GameNames& names,
                               const std::filesystem::path& rom);

// The records of those species alone: one species costs the reads of one species.
std::vector<SpeciesRecord> readChosenSpecies(OpenedRom& opened, const std::vector<int>& ids);

} // namespace vendrel::cli
