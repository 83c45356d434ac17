/*
 * Checks an output path before a command writes to it, and records file states so that a change
 * between two moments can be noticed. The three check functions either return or throw a CliError,
 * and each judges the path as it is at the time of the call, so they belong before the write.
 */
#include "cli/OutputGuard.h"

#include "cli/CliError.h"
#include "gamedata/GameIdentity.h"

#include <array>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vendrel::cli {

namespace {

bool sameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code errorA, errorB;
  // weakly_canonical resolves the part of a path that exists and tidies the rest, so an output
  // that is not there yet can still be compared. Two paths count as the same only if both could be
  // resolved.
  const std::filesystem::path canonicalA = std::filesystem::weakly_canonical(a, errorA);
  const std::filesystem::path canonicalB = std::filesystem::weakly_canonical(b, errorB);
  return !errorA && !errorB && canonicalA == canonicalB;
}

} // namespace

FileState fileState(const std::filesystem::path& file) {
  FileState state;
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0)
    return state;
  state.exists = true;
  state.device = status.st_dev;
  state.inode = status.st_ino;
  state.size = status.st_size;
  state.modified = status.st_mtim;
  state.changed = status.st_ctim;
  return state;
}

bool sameState(const FileState& a, const FileState& b) {
  // Two missing files are not the same state. The change time also catches a file whose
  // modification time was set back after a write.
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
         sameTime(a.modified, b.modified) && sameTime(a.changed, b.changed);
}

void checkNotAnInput(const std::filesystem::path& out, const std::vector<CommandInput>& inputs) {
  const FileState output = fileState(out);
  for (const CommandInput& input : inputs) {
    // If the output does not exist, no input can share its device and inode, so the state stays
    // empty and the paths alone decide.
    const FileState state = output.exists ? fileState(input.file) : FileState{};
    const bool sameFile =
        state.exists && state.device == output.device && state.inode == output.inode;
    if (!sameFile && !samePath(out, input.file))
      continue;
    // For a/../rom.gba and rom.gba the normal forms agree and the input is not named again. A link
    // to the input differs, so the message adds the input's own path.
    const bool spelledAlike = out.lexically_normal() == input.file.lexically_normal();
    throw CliError(out,
                   "is " + input.role +
                       (spelledAlike ? "" : " (" + input.file.string() + ", under another name)") +
                       "; " + input.instead);
  }
}

void checkNotThere(const std::filesystem::path& out, bool overwrite) {
  struct stat status {};
  // lstat sees the link itself, so a link that leads nowhere is found too.
  if (!overwrite && ::lstat(out.c_str(), &status) == 0)
    throw CliError(out, "is there already; --overwrite replaces it");
}

bool startsWithRomHeader(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size < romHeaderSize)
    return false;
  // The file may have been replaced since stat looked at it. O_NONBLOCK keeps the open from
  // waiting on a pipe without a writer, and O_NOCTTY keeps a terminal from becoming the
  // controlling one.
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0)
    return false;
  std::array<std::uint8_t, romHeaderSize> bytes{};
  const ssize_t count = ::pread(descriptor, bytes.data(), bytes.size(), 0);
  ::close(descriptor);
  if (count != static_cast<ssize_t>(bytes.size()))
    return false;
  // One control byte other than tab, line feed or carriage return is enough: 0x00 counts, 0x0A
  // does not.
  bool binary = false;
  for (const std::uint8_t byte : bytes)
    binary = binary || (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r');
  HeaderFieldBytes fields{};
  // The copy runs to the end of the header, so HeaderFieldBytes needs room for romHeaderSize minus
  // headerFieldsOffset bytes.
  std::copy(bytes.begin() + headerFieldsOffset, bytes.end(), fields.begin());
  const RomHeader header = parseRomHeader(fields);
  return binary && header.complement == header.expectedComplement;
}

void checkNotARom(const std::filesystem::path& out) {
  if (startsWithRomHeader(out))
    throw CliError(out, "starts with a Game Boy Advance ROM header; an export never replaces a "
                        "ROM, so give it another name");
}

} // namespace vendrel::cli
