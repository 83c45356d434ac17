#pragma once

#include "gamedata/RomSource.h"
#include "platform/ByteFile.h"
#include "platform/GuardedWrite.h"

#include <filesystem>
#include <ostream>
#include <vector>

namespace vendrel::cli {

// Writes a copy of the ROM with the bytes changed to `out`: into a temporary file in the same
// folder, each changed byte first compared with what the ROM holds, flushed to the device,
// then renamed over `out`, so that `out` is complete or not there. Throws CliError naming the
// file; the temporary file is gone then.
void writeChangedCopy(FileOpener& opener, RomSource& rom, const std::filesystem::path& romPath,
                      const std::filesystem::path& out, const std::vector<GuardedByte>& bytes);

// Copies the ROM to ROM.bak, or ROM.bak.N with the first free N: never over a file that is
// there. Returns the backup's path; throws CliError.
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
