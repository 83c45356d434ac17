/*
 * Puts changed ROM bytes on disk in three ways: into a separate copy, into an unchanged backup, or
 * into the ROM itself. The first two share one path: a temporary file for the target is filled
 * block by block, synced and closed, then moved to its final name, and the folder is synced last.
 * The in-place write leaves the writing to writeGuarded and hands it a callback that makes the
 * backup through that same path.
 */
#include "cli/ImportWrite.h"

#include "cli/AtomicFile.h"
#include "cli/BlockedSignals.h"
#include "cli/CliError.h"
#include "gamedata/HexText.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vendrel::cli {

namespace {

// The ROM's bytes, with the changes, into the file at `temporary`: flushed and synced. A signal
// that waits stops the copy between two blocks.
void copyWithChanges(FileOpener& opener, RomSource& rom, const std::filesystem::path& romPath,
                     const std::filesystem::path& out, const std::string& temporary,
                     const std::vector<GuardedByte>& bytes, const BlockedSignals& signals) {
  std::unique_ptr<ByteFile> file = opener.openForWriting(temporary);
  constexpr std::int64_t blockSize = 1 << 18; // a quarter MiB: as fast, far less memory
  // Every byte of the block is read before it is used: no need to zero it first.
  const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(
      static_cast<std::size_t>(std::min(blockSize, rom.size())));
  // One cursor walks the changes alongside the blocks, so they must be sorted by offset; an entry
  // behind its block would give a negative index below. A change at offset 300000 waits through
  // the first block (262144 bytes) and lands at index 37856 of the second.
  auto next = bytes.begin();
  for (std::int64_t offset = 0; offset < rom.size(); offset += blockSize) {
    if (signals.arrived())
      throw CliError(out, "interrupted by a signal; it was not made");
    const std::int64_t count = std::min(blockSize, rom.size() - offset);
    try {
      rom.read(offset, std::span(block.get(), static_cast<std::size_t>(count)));
    } catch (const GameDataError& error) {
      throw CliError(romPath, error.what());
    }
    for (; next != bytes.end() && next->offset < offset + count; ++next) {
      std::uint8_t& byte = block[static_cast<std::size_t>(next->offset - offset)];
      // An entry with no expected value is refused like one that differs, so no change goes in
      // uncompared.
      if (!next->expected || byte != *next->expected)
        throw CliError(romPath, "changed on disk since it was read (offset " +
                                    hexText(next->offset) +
                                    "); run the import again to read it afresh");
      byte = next->value;
    }
    file->writeBlock(offset, block.get(), static_cast<std::size_t>(count));
  }
  // All three steps come before the caller gives the file its final name: a name that reached the
  // disk ahead of the data could point to an incomplete file after a power loss.
  file->flush();
  file->sync();
  file->close();
}

// Copies into a temporary file and puts it at `out`: renamed over it (replace), or put there
// only when nothing is (false then). With romRead, the ROM must still be as it was read.
bool placeCopy(FileOpener& opener, RomSource& rom, const std::filesystem::path& romPath,
               const std::filesystem::path& out, const std::vector<GuardedByte>& bytes,
               bool replace, const FileState* romRead) {
  checkReplaceable(out);
  // Declared before the temporary file, so destroyed after it: signals are still held back while
  // the temporary file's destructor runs.
  const BlockedSignals signals;
  TemporaryFile temporary(out);
  try {
    copyWithChanges(opener, rom, romPath, out, temporary.name(), bytes, signals);
  } catch (const FileError& failure) {
    throw CliError(out, "cannot be written (" + failure.step() + ": " + failure.reason() +
                            "); it was not made");
  }
  // The comparisons during the copy cover only the changed offsets. A write elsewhere in the ROM,
  // even one made during the copy, is left to this check, so it has to follow the copy.
  if (romRead != nullptr && !sameState(*romRead, fileState(romPath)))
    throw CliError(romPath, "changed on disk since it was read, so " + out.string() +
                                " was not made; run the import again to read it afresh");
  // The copy loop looks only before each block; a signal during the last block or the sync is seen
  // here.
  if (signals.arrived())
    throw CliError(out, "interrupted by a signal; it was not made");
  const int error = temporary.place(replace);
  // A taken name is an answer, not an error: writeChangedCopy turns it into a refusal, writeBackup
  // goes on to the next number.
  if (error == EEXIST && !replace)
    return false;
  if (error != 0)
    throw CliError(out, std::string(replace ? "cannot replace the file: " : "cannot be made: ") +
                            std::strerror(error));
  syncFolder(folderOf(out));
  return true;
}

// ROM.bak and ROM.bak.N, the names writeBackup gives.
bool isBackupName(std::string_view name, const std::string& rom) {
  const std::string bak = rom + ".bak";
  if (name == bak)
    return true;
  // At least one character must follow the dot: for the ROM a.gba, "a.gba.bak.12" passes, while
  // "a.gba.bak." and "a.gba.bak.old" do not.
  if (name.size() <= bak.size() + 1 || name.substr(0, bak.size() + 1) != bak + ".")
    return false;
  const std::string_view number = name.substr(bak.size() + 1);
  return number.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

void writeChangedCopy(FileOpener& opener, RomSource& rom, const std::filesystem::path& romPath,
                      const FileState& romRead, const std::filesystem::path& out,
                      const std::vector<GuardedByte>& bytes, bool overwrite) {
  const std::string name = out.filename().string();
  removeStaleTemporaries(folderOf(out), [&](std::string_view target) { return target == name; });
  if (!placeCopy(opener, rom, romPath, out, bytes, overwrite, &romRead))
    throw CliError(out, "is there already; --overwrite replaces it");
}

std::filesystem::path writeBackup(FileOpener& opener, RomSource& rom,
                                  const std::filesystem::path& romPath) {
  const std::string name = romPath.filename().string();
  removeStaleTemporaries(folderOf(romPath),
                         [&](std::string_view target) { return isBackupName(target, name); });
  constexpr int tries = 1000;
  for (int number = 0; number < tries; ++number) {
    std::filesystem::path backup = romPath;
    backup += number == 0 ? ".bak" : ".bak." + std::to_string(number);
    struct stat status {};
    // This look only saves copying the whole ROM for a taken name; lstat also counts a dangling
    // link as taken. A name taken after it makes placeCopy return false, and the loop goes on.
    if (::lstat(backup.c_str(), &status) == 0)
      continue;
    if (placeCopy(opener, rom, romPath, backup, {}, false, nullptr))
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
        // Runs from within writeGuarded and stores the path through the captured reference, so the
        // failure message below can name the backup.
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
