#include "cli/ImportWrite.h"

#include "cli/AtomicFile.h"
#include "cli/CliError.h"
#include "gamedata/HexText.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vendrel::cli {

namespace {

// An empty file beside `file` that only this process knows, with the usual permissions.
std::string makeTemporary(const std::filesystem::path& file) {
  std::string temporary;
  const int descriptor = makeTemporaryBeside(file, temporary);
  if (descriptor < 0)
    throw CliError(file, std::string("cannot be written (a temporary file beside it cannot be "
                                     "made: ") +
                             std::strerror(errno) + ")");
  ::close(descriptor);
  return temporary;
}

// The ROM's bytes, with the changes, into the file at `temporary`: flushed and synced.
void copyWithChanges(FileOpener& opener, RomSource& rom, const std::filesystem::path& romPath,
                     const std::string& temporary, const std::vector<GuardedByte>& bytes) {
  std::unique_ptr<ByteFile> file = opener.openForWriting(temporary);
  constexpr std::int64_t blockSize = 1 << 20;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min(blockSize, rom.size())));
  auto next = bytes.begin();
  for (std::int64_t offset = 0; offset < rom.size(); offset += blockSize) {
    const std::int64_t count = std::min(blockSize, rom.size() - offset);
    try {
      rom.read(offset, std::span(block.data(), static_cast<std::size_t>(count)));
    } catch (const GameDataError& error) {
      throw CliError(romPath, error.what());
    }
    for (; next != bytes.end() && next->offset < offset + count; ++next) {
      std::uint8_t& byte = block[static_cast<std::size_t>(next->offset - offset)];
      if (!next->expected || byte != *next->expected)
        throw CliError(romPath, "changed on disk since it was read (offset " +
                                    hexText(next->offset) +
                                    "); run the import again to read it afresh");
      byte = next->value;
    }
    file->writeBlock(offset, block.data(), static_cast<std::size_t>(count));
  }
  file->flush();
  file->sync();
  file->close();
}

// Copies into a temporary file and puts it at `out`: renamed over it, or, with noReplace,
// linked there only when no file is (false then).
bool placeCopy(FileOpener& opener, RomSource& rom, const std::filesystem::path& romPath,
               const std::filesystem::path& out, const std::vector<GuardedByte>& bytes,
               bool noReplace) {
  checkReplaceable(out);
  const std::string temporary = makeTemporary(out);
  try {
    copyWithChanges(opener, rom, romPath, temporary, bytes);
  } catch (const FileError& failure) {
    ::unlink(temporary.c_str());
    throw CliError(out, "cannot be written (" + failure.step() + ": " + failure.reason() +
                            "); it was not made");
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  if (noReplace) {
    const int result = ::link(temporary.c_str(), out.c_str());
    const int error = errno;
    ::unlink(temporary.c_str());
    if (result != 0 && error == EEXIST)
      return false;
    if (result != 0)
      throw CliError(out, std::string("cannot be made: ") + std::strerror(error));
  } else if (::rename(temporary.c_str(), out.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw CliError(out, std::string("cannot replace the file: ") + std::strerror(error));
  }
  syncFolder(folderOf(out));
  return true;
}

} // namespace

void writeChangedCopy(FileOpener& opener, RomSource& rom, const std::filesystem::path& romPath,
                      const std::filesystem::path& out, const std::vector<GuardedByte>& bytes) {
  placeCopy(opener, rom, romPath, out, bytes, false);
}

std::filesystem::path writeBackup(FileOpener& opener, RomSource& rom,
                                  const std::filesystem::path& romPath) {
  constexpr int tries = 1000;
  for (int number = 0; number < tries; ++number) {
    std::filesystem::path backup = romPath;
    backup += number == 0 ? ".bak" : ".bak." + std::to_string(number);
    struct stat status {};
    if (::lstat(backup.c_str(), &status) == 0)
      continue;
    if (placeCopy(opener, rom, romPath, backup, {}, true))
      return backup;
  }
  throw CliError(romPath, "has " + std::to_string(tries) +
                              " backups beside it already; remove some, or use --no-backup");
}

InPlaceWrite writeInPlace(FileOpener& opener, RomSource& rom, const std::filesystem::path& romPath,
                          const std::vector<GuardedByte>& bytes, bool makeBackup,
                          std::ostream& err) {
  InPlaceWrite written;
  const GuardedWriteResult result =
      writeGuarded(opener, romPath.string(), bytes, "run the import again to read it afresh", [&] {
        if (makeBackup)
          written.backup = writeBackup(opener, rom, romPath);
      });
  if (result.outcome == GuardedWriteResult::Outcome::Refused)
    throw CliError(romPath, "was not changed: " + result.detail);
  if (result.outcome == GuardedWriteResult::Outcome::Failed)
    throw CliError(romPath,
                   "import failed: " + result.detail +
                       (written.backup.empty() ? std::string()
                                               : "; the backup \"" + written.backup.string() +
                                                     "\" holds the ROM as it was"));
  if (result.warned)
    err << "vendrel-cli: warning: " << romPath.string() << ": " << result.detail << "\n";
  written.unprotected = result.unprotected;
  return written;
}

} // namespace vendrel::cli
