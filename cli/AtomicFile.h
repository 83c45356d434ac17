#pragma once

#include <filesystem>
#include <string_view>

namespace vendrel::cli {

// Writes the whole file through a temporary file in the same folder, flushed to disk and then
// renamed over the file, so a reader sees the old file or the new one, never half of one.
// Throws CliError naming the file when any step fails; the temporary file is removed then.
void writeFileAtomically(const std::filesystem::path& file, std::string_view contents);

// Refuses a path that a rename would replace although it is no regular file (a folder, a
// device, a pipe, or a link to one): what is there stays. Nothing there, or a file, passes.
void checkReplaceable(const std::filesystem::path& file);

// Refuses an output that is the ROM itself, under any name or link: "is the ROM itself; "
// followed by what to do instead. A missing output passes.
void checkNotTheRom(const std::filesystem::path& rom, const std::filesystem::path& out,
                    std::string_view instead);

} // namespace vendrel::cli
