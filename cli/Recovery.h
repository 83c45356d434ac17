#pragma once

#include "platform/ByteFile.h"

#include <filesystem>
#include <ostream>

namespace vendrel::cli {

// Before a command writes the ROM: undoes a save of it that was interrupted, saying so on err.
// Throws CliError naming the journal when one is left (another writer, another file's, a ROM
// changed since, a read-only ROM).
void recoverBeforeWriting(FileOpener& opener, const std::filesystem::path& rom, std::ostream& err);

// For commands that never write: throws CliError when a journal of an interrupted save lies
// beside the ROM, naming it and vendrel-cli recover.
void refuseWithJournal(const std::filesystem::path& rom);

} // namespace vendrel::cli
