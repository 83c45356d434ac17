#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/GameNames.h"
#include "gamedata/RomLayout.h"
#include "gamedata/RomSource.h"
#include "gamedata/SpeciesRecords.h"
#include "gamedata/TableFinder.h"
#include "platform/DataFolders.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

namespace vendrel::cli {

// A ROM opened for reading and identified through the data folder, its tables placed where the
// game reads them.
struct OpenedRom {
  std::filesystem::path path;
  std::unique_ptr<RomSource> rom;
  Game game;         // with the starts of the found tables: every reader reads where the game does
  RomLayout layout;  // the shapes of the species tables, detected before the tables were found
  FoundTables found; // where each table was found, and why writes are refused
  GameNames listNames;           // the data folder's list files, read once for the command
  bool foundByStructure = false; // no data file knows the game: its tables were searched for
};

// Throws CliError naming the file when it cannot be opened or identified. With everyBlock, the
// words naming each table are counted even on a clean file, and everyBlock sees the whole file
// in order in that one pass (info's checksum).
OpenedRom openRom(const std::filesystem::path& path, const DataFolders& inisFolder,
                  const std::function<void(std::span<const std::uint8_t>)>& everyBlock = {});
// The same with the data folder's list files as another open read them (the second ROM of a
// command that opens two): the lists are read once.
OpenedRom openRom(const std::filesystem::path& path, const DataFolders& inisFolder,
                  const GameNames& listNames);
// The same over bytes already open (an image in memory), which `path` names in messages, with
// the data folder's list files as loadListNames read them before; no journal is looked for.
OpenedRom openRom(std::unique_ptr<RomSource> rom, const std::filesystem::path& path,
                  const DataFolders& inisFolder, const GameNames& listNames,
                  const std::function<void(std::span<const std::uint8_t>)>& everyBlock = {});

// One warning line on err for each table found away from the data folder, or where the game's
// words name more than one start.
void warnOfFoundTables(const OpenedRom& opened, std::ostream& err);

// The names for a ROM's values, over the list files read at its open.
GameNames namesFor(OpenedRom& opened, const DataFolders& inisFolder, bool fromRom);
// The same for a ROM opened beside `known`, whose names knownNames are: a names table alike
// byte for byte in both files is compared, not read again.
GameNames namesBeside(OpenedRom& opened, bool fromRom, OpenedRom& known,
                      const GameNames& knownNames);

// Internal species 1 to 411, or 0 to 411 with `all`.
std::vector<SpeciesRecord> readAllSpecies(OpenedRom& opened, bool all);

// The reads of a ROM that a command makes beside another one's: a read that fails throws
// CliError naming this ROM's file, so that the message says which of the two it was.
class NamedRomReads : public RomSource {
public:
  explicit NamedRomReads(OpenedRom& opened) : opened_(opened) {}
  std::int64_t size() const override { return opened_.rom->size(); }
  void read(std::int64_t offset, std::span<std::uint8_t> out) override;

private:
  OpenedRom& opened_;
};

inline bool isPlaceholder(int id) {
  return id >= firstPlaceholder && id <= lastPlaceholder;
}

} // namespace vendrel::cli
