#include "core/OtherLayout.h"

#include "gamedata/LayoutDetection.h"
#include "gamedata/RomSource.h"
#include "gamedata/SpeciesTables.h"

namespace vendrel {

std::string otherLayoutReason(const std::string& file, const RomHeader& header,
                              const OffsetsFor& offsets) {
  Game game;
  game.header = header;
  game.offsetsFile = offsets.path;
  try {
    game.starts = startsOf(offsets);
  } catch (const GameDataError&) {
    return ""; // offsets that are no numbers are left to the window's readers
  }
  FileRomSource rom(file);
  const RomLayout layout = detectLayout(rom, game);
  // An expansion is known of the games whose code words name their tables; a larger file of
  // another game is read as the window reads any cartridge of up to 32 MiB.
  const bool otherShapes = layout.evolutionsPerSpecies != evolutionSlots ||
                           (layout.expanded && hasKnownCodeWords(header));
  if (!otherShapes)
    return "";
  return "has species tables of another layout than the window edits (" + layoutText(layout) +
         "); vendrel-cli reads it";
}

} // namespace vendrel
