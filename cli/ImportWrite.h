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

// Writes the bytes into the ROM itself as the window's Save ROM does: each compared with what
// was read, a failure part-way puts back what was written, synced before success. Throws
// CliError; a warning after the write goes to err. A backup made for this write (when not
// empty) is removed again when the ROM refuses it, since nothing was written then.
void writeInPlace(FileOpener& opener, const std::filesystem::path& romPath,
                  const std::vector<GuardedByte>& bytes, std::ostream& err,
                  const std::filesystem::path& backup);

} // namespace vendrel::cli
