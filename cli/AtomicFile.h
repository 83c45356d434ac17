#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vendrel::cli {

// Writes the whole file through a temporary file in the same folder, flushed to disk and then
// renamed over the file, so a reader sees the old file or the new one, never half of one.
// Throws CliError naming the file when any step fails; the temporary file is removed then.
void writeFileAtomically(const std::filesystem::path& file, std::string_view contents);

// Refuses a path that a rename would replace although it is no regular file (a folder, a
// device, a pipe, or a link to one): what is there stays. Nothing there, or a file, passes.
void checkReplaceable(const std::filesystem::path& file);

// The folder a file name lies in, "." for a bare name.
std::filesystem::path folderOf(const std::filesystem::path& file);

// Makes an empty file beside `file` that only this process knows, with the usual permissions
// (0666 less the umask), and sets `temporary` to its name. Returns its open descriptor, or -1
// with errno set when it cannot be made.
int makeTemporaryBeside(const std::filesystem::path& file, std::string& temporary);

// Flushes a folder's entries to disk after a rename or link in it; best effort.
void syncFolder(const std::filesystem::path& folder);

// Refuses an output that is the ROM itself, under any name or link: "is the ROM itself; "
// followed by what to do instead. A missing output passes.
void checkNotTheRom(const std::filesystem::path& rom, const std::filesystem::path& out,
                    std::string_view instead);

} // namespace vendrel::cli
