#pragma once

#include "cli/OutputGuard.h"
#include "gamedata/RomSource.h"
#include "platform/ByteFile.h"
#include "platform/GuardedWrite.h"

#include <filesystem>
#include <ostream>
#include <vector>

namespace vendrel::cli {

// Writes a copy of the ROM with the bytes changed to `out`: into a temporary file in the same
// folder, each changed byte first compared with what the ROM holds, flushed to the device,
// then renamed over `out` (with overwrite) or put there only when nothing is, so that `out` is
// complete or not there. The ROM must still be in `romRead`, its state when it was read: a ROM
// written or replaced in between is refused, since the copy would carry bytes that were never
// read. Temporary files of `out` that a killed run left (over an hour old) are removed first.
// Throws CliError naming the file; the temporary file is gone then.
void writeChangedCopy(FileOpener& opener, RomSource& rom, const std::filesystem::path& romPath,
                      const FileState& romRead, const std::filesystem::path& out,
                      const std::vector<GuardedByte>& bytes, bool overwrite);

// Copies the ROM to ROM.bak, or ROM.bak.N with the first free N: never over a file that is
// there. Temporary files of the backups that a killed run left (over an hour old) are removed
// first. Returns the backup's path; throws CliError.
std::filesystem::path writeBackup(FileOpener& opener, RomSource& rom,
                                  const std::filesystem::path& romPath);

struct InPlaceWrite {
  std::filesystem::path backup; // empty without one
  std::string unprotected;      // why the write went ahead without a journal, if it did
};

// Writes the bytes into the ROM itself as the window's Save ROM does: under the ROM's write
// lock, each compared with what was read, the backup (with makeBackup) copied, the journal
// written, a failure part-way puts back what was written, synced before success. Throws
// CliError naming the backup when there is one; a warning after the write goes to err.
InPlaceWrite writeInPlace(FileOpener& opener, RomSource& rom, const std::filesystem::path& romPath,
                          const std::vector<GuardedByte>& bytes, bool makeBackup,
                          std::ostream& err);

} // namespace vendrel::cli
