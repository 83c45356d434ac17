#include "cli/RomData.h"

#include "cli/CliError.h"
#include "cli/LocatedGame.h"
#include "cli/Recovery.h"
#include "gamedata/LayoutDetection.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vendrel::cli {

namespace {

// Reads the file in aligned blocks and keeps the last few, so that the many small reads of a
// table's records cost one read of the block they lie in. Reads of a block or more go to the
// file directly. Kept for one command only, as the file is.
class BlockReadRomSource : public RomSource {
public:
  explicit BlockReadRomSource(const std::filesystem::path& path) : file_(path) {}

  std::int64_t size() const override { return file_.size(); }

  void read(std::int64_t offset, std::span<std::uint8_t> out) override {
    const auto count = static_cast<std::int64_t>(out.size());
    if (!holds(offset, count) || count >= blockSize) {
      file_.read(offset, out);
      return;
    }
    std::size_t done = 0;
    while (done < out.size()) {
      const std::int64_t at = offset + static_cast<std::int64_t>(done);
      const Block& block = blockAt(at / blockSize * blockSize);
      const auto inside = static_cast<std::size_t>(at - block.start);
      const std::size_t part = std::min(out.size() - done, block.size - inside);
      std::memcpy(out.data() + done, block.bytes.get() + inside, part);
      done += part;
    }
  }

private:
  static constexpr std::int64_t blockSize = 1 << 14;

  struct Block {
    std::int64_t start = -1;
    // blockSize bytes, allocated at the block's first use and left uncleared: a read fills them.
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0; // the bytes of them the file holds
    std::uint64_t used = 0;
  };

  const Block& blockAt(std::int64_t start) {
    ++clock_;
    Block* oldest = &blocks_.front();
    for (Block& block : blocks_) {
      if (block.start == start) {
        block.used = clock_;
        return block;
      }
      if (block.used < oldest->used)
        oldest = &block;
    }
    oldest->start = -1; // a failed read leaves no stale block behind
    if (!oldest->bytes)
      oldest->bytes = std::make_unique_for_overwrite<std::uint8_t[]>(blockSize);
    oldest->size = static_cast<std::size_t>(std::min(blockSize, size() - start));
    file_.read(start, std::span(oldest->bytes.get(), oldest->size));
    oldest->start = start;
    oldest->used = clock_;
    return *oldest;
  }

  FileRomSource file_;
  // Four blocks hold what a command reads close together; more cost memory for few reads.
  std::array<Block, 4> blocks_;
  std::uint64_t clock_ = 0;
};

// Identifies the opened ROM and places its tables; lists: the list files read already, or
// nullptr to read them here.
void identifyAndFind(OpenedRom& opened, const DataFolders& inisFolder, const GameNames* lists,
                     const std::function<void(std::span<const std::uint8_t>)>& everyBlock) {
  try {
    identifyOrLocate(opened, inisFolder);
    opened.layout = detectLayout(*opened.rom, opened.game);
    opened.listNames = lists != nullptr ? *lists : loadListNames(inisFolder);
    FinderOptions finding;
    finding.typeCount = opened.listNames.types.size();
    finding.usersOffsetsFile = inisFolder.isUsersFile(opened.game.offsetsFile);
    finding.usersTablesFile = inisFolder.isUsersFile(opened.game.tablesFile);
    finding.alwaysCount = static_cast<bool>(everyBlock);
    finding.onBlock = everyBlock;
    finding.layout = &opened.layout;
    opened.found = findTables(*opened.rom, opened.game, finding);
    opened.game = withFoundStarts(opened.game, opened.found);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
}

OpenedRom openFile(const std::filesystem::path& path, const DataFolders& inisFolder,
                   const GameNames* lists,
                   const std::function<void(std::span<const std::uint8_t>)>& everyBlock) {
  OpenedRom opened;
  opened.path = path;
  refuseWithJournal(path);
  try {
    opened.rom = std::make_unique<BlockReadRomSource>(path);
  } catch (const GameDataError& error) {
    throw CliError(path, error.what());
  }
  identifyAndFind(opened, inisFolder, lists, everyBlock);
  return opened;
}

} // namespace

OpenedRom openRom(const std::filesystem::path& path, const DataFolders& inisFolder,
                  const std::function<void(std::span<const std::uint8_t>)>& everyBlock) {
  return openFile(path, inisFolder, nullptr, everyBlock);
}

OpenedRom openRom(const std::filesystem::path& path, const DataFolders& inisFolder,
                  const GameNames& listNames) {
  return openFile(path, inisFolder, &listNames, {});
}

OpenedRom openRom(std::unique_ptr<RomSource> rom, const std::filesystem::path& path,
                  const DataFolders& inisFolder, const GameNames& listNames,
                  const std::function<void(std::span<const std::uint8_t>)>& everyBlock) {
  OpenedRom opened;
  opened.path = path;
  opened.rom = std::move(rom);
  identifyAndFind(opened, inisFolder, &listNames, everyBlock);
  return opened;
}

void warnOfFoundTables(const OpenedRom& opened, std::ostream& err) {
  for (const FoundTable& table : opened.found.tables)
    if (!table.note.empty())
      err << "vendrel-cli: warning: " << opened.path.string() << ": " << table.note << "\n";
}

GameNames namesFor(OpenedRom& opened, const DataFolders& /*inisFolder*/, bool fromRom) {
  try {
    return withRomNames(*opened.rom, opened.game, opened.listNames, fromRom);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
}

GameNames namesBeside(OpenedRom& opened, bool fromRom, OpenedRom& known,
                      const GameNames& knownNames) {
  NamedRomReads knownReads(known);
  try {
    return withRomNamesBeside(*opened.rom, opened.game, opened.listNames, fromRom, knownReads,
                              known.game, knownNames);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
}

void NamedRomReads::read(std::int64_t offset, std::span<std::uint8_t> out) {
  try {
    opened_.rom->read(offset, out);
  } catch (const GameDataError& error) {
    throw CliError(opened_.path, error.what());
  }
}

std::vector<SpeciesRecord> readAllSpecies(OpenedRom& opened, bool all) {
  try {
    return readSpeciesRange(*opened.rom, opened.game.starts, all ? 0 : 1, lastSpecies);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
}

} // namespace vendrel::cli
