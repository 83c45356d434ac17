/*
 * Identifies a ROM's game and falls back to a search by table structure when the data folder has
 * no offsets file for its code. identifyOrLocate records that fallback in foundByStructure.
 * refuseFoundByStructure and noteFoundByStructure only read the flag, so they have to come after
 * it.
 */
#include "cli/LocatedGame.h"

#include "cli/CliError.h"
#include "gamedata/GameNames.h"
#include "gamedata/GameOffsets.h"

namespace vendrel::cli {

LocatedTables locateInRom(RomSource& rom, const DataFolders& inis) {
  // The game is left empty because only the number of types is wanted from these names.
  const std::size_t typeCount = loadGameNames(rom, Game{}, inis, false).types.size();
  const std::vector<std::uint8_t> image = readWholeImage(rom);
  return locateTables(image, typeCount);
}

void identifyOrLocate(OpenedRom& opened, const DataFolders& inis) {
  const RomHeader header = readRomHeader(*opened.rom);
  // Only a code of letters and digits with the NoFile outcome is searched for. Every other case is
  // left to identifyGame, along with its errors.
  if (!isLettersAndDigits(header.gameCode) ||
      chooseOffsetsFile(inis, header.gameCode, header.version).outcome != OffsetsLookup::NoFile) {
    opened.game = identifyGame(*opened.rom, inis);
    return;
  }
  // Returns the error instead of throwing it, so that both failures below give the same two-part
  // reason.
  const auto notFound = [&](const std::string& why) {
    return GameDataError(unknownGameReason(header, inis) +
                         ", and its tables are not found by their structure either: " + why);
  };
  LocatedTables located;
  try {
    located = locateInRom(*opened.rom, inis);
  } catch (const GameDataError& error) {
    throw notFound(error.what());
  }
  const std::vector<std::string> unresolved = located.unresolved();
  if (!unresolved.empty()) {
    std::string reasons;
    for (const std::string& reason : unresolved)
      reasons += (reasons.empty() ? "" : "; ") + reason;
    throw notFound(reasons);
  }
  // opened changes only here, after every failure has had its chance to throw.
  opened.game = std::move(located.game);
  opened.foundByStructure = true;
}

void refuseFoundByStructure(const OpenedRom& opened, const DataFolders& inis) {
  if (opened.foundByStructure)
    throw CliError(opened.path, unknownGameReason(opened.game.header, inis) +
                                    "; an import writes only into tables a data file names");
}

void noteFoundByStructure(const OpenedRom& opened, std::ostream& err) {
  if (opened.foundByStructure)
    err << "vendrel-cli: " << opened.path.string() << ": " << foundByStructureNote << "\n";
}

} // namespace vendrel::cli
