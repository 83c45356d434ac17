#include "cli/RomData.h"

#include "cli/CliError.h"
#include "cli/LocatedGame.h"
#include "cli/Recovery.h"

namespace vendrel::cli {

OpenedRom openRom(const std::filesystem::path& path, const DataFolders& inisFolder) {
  OpenedRom opened;
  opened.path = path;
  refuseWithJournal(path);
  try {
    opened.rom = std::make_unique<FileRomSource>(path);
    identifyOrLocate(opened, inisFolder);
  } catch (const GameDataError& error) {
    throw CliError(path, error.what());
  }
  return opened;
}

GameNames namesFor(OpenedRom& opened, const DataFolders& inisFolder, bool fromRom) {
  try {
    return loadGameNames(*opened.rom, opened.game, inisFolder, fromRom);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
}

std::vector<SpeciesRecord> readAllSpecies(OpenedRom& opened, bool all) {
  std::vector<SpeciesRecord> species;
  species.reserve(speciesCount);
  try {
    for (int id = all ? 0 : 1; id <= lastSpecies; ++id)
      species.push_back(readSpecies(*opened.rom, opened.game.starts, id));
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  return species;
}

} // namespace vendrel::cli
