#include "core/OtherLayout.h"

#include "gamedata/LayoutDetection.h"
#include "gamedata/RomSource.h"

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
  // The layout the CLI reads in the clean records' shapes is the one the window edits.
  if (layout.isClean())
    return "";
  return "has species tables of another layout than the window edits (" + layoutText(layout) +
         "); vendrel-cli reads it";
}

} // namespace vendrel
