#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vendrel::cli {

// Which file a path names and when it last changed, as the system says: compared to tell
// whether a file was changed or replaced between two moments.
struct FileState {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
};

// The state of the file the path names, through links; exists is false when there is none.
FileState fileState(const std::filesystem::path& file);
// The same file, of the same size, neither written nor changed in between.
bool sameState(const FileState& a, const FileState& b);

// A file a command reads, what it is to the user and what to do instead of writing over it.
struct CommandInput {
  std::filesystem::path file;
  std::string role;    // "the ROM itself"
  std::string instead; // "use --in-place to change it"
};

// Refuses an output that is one of the inputs under any name: the same file through a link, a
// hard link or another spelling of its path (device and inode where both exist), or the same
// path once made canonical. Throws CliError naming the output and the input.
void checkNotAnInput(const std::filesystem::path& out, const std::vector<CommandInput>& inputs);

// Refuses to replace whatever is at out (a file, a link, even one that leads nowhere) unless
// overwrite: "is there already; --overwrite replaces it".
void checkNotThere(const std::filesystem::path& out, bool overwrite);

// A regular file, or a link to one, whose first 192 bytes are a Game Boy Advance cartridge
// header: binary bytes (a control byte among them, as text has none) whose header check byte
// at 0xBD matches.
bool startsWithRomHeader(const std::filesystem::path& file);

// Refuses an output that startsWithRomHeader: an export never replaces a ROM.
void checkNotARom(const std::filesystem::path& out);

} // namespace vendrel::cli
