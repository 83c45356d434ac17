#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/GameNames.h"
#include "gamedata/RomSource.h"
#include "gamedata/SpeciesRecords.h"
#include "platform/DataFolders.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace vendrel::cli {

// A ROM opened for reading and identified through the data folder.
struct OpenedRom {
  std::filesystem::path path;
  std::unique_ptr<RomSource> rom;
  Game game;
  bool foundByStructure = false; // no data file knows the game: its tables were searched for
};

// Throws CliError naming the file when it cannot be opened or identified.
OpenedRom openRom(const std::filesystem::path& path, const DataFolders& inisFolder);

// The names for a ROM's values; throws CliError naming the list file that cannot be read.
GameNames namesFor(OpenedRom& opened, const DataFolders& inisFolder, bool fromRom);

// Internal species 1 to 411, or 0 to 411 with `all`.
std::vector<SpeciesRecord> readAllSpecies(OpenedRom& opened, bool all);

inline bool isPlaceholder(int id) {
  return id >= firstPlaceholder && id <= lastPlaceholder;
}

} // namespace vendrel::cli
