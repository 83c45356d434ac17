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
};

// Throws CliError naming the file when it cannot be opened or identified.
OpenedRom openRom(const std::filesystem::path& path, const DataFolders& inisFolder);

// The names for a ROM's values; throws CliError naming the list file that cannot be read.
GameNames namesFor(OpenedRom& opened, const DataFolders& inisFolder, bool fromRom);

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
