// What the import floors share: the ROM's bytes that an import changes, written as
// vendrel-cli import writes them. writeCopy: the ROM copied in 1 MiB blocks with the changes
// into a temporary file beside the new one, flushed to the device, renamed into place and the
// folder synced (--out). writeInPlace: the guarded write of --in-place (--no-backup) under the
// ROM's open-file-description write lock, the changed bytes read back and compared, the
// rollback journal <ROM>.vendrel-journal written in vendrel's format and synced with its
// folder, the bytes written, the ROM synced, the journal removed and the folder synced.
#pragma once

#include "bench/cli_floor_firered.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace floors::import {

using floors::firered::readAt;

struct Change {
  std::int64_t offset;
  std::uint8_t was, now;
};

inline std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

inline void syncFolder(const std::string& path) {
  const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0)
    throw 2;
}

// changes in file order.
inline void writeCopy(int rom, const std::string& out, const std::vector<Change>& changes) {
  std::string temporary = folderOf(out) + "/.floor.XXXXXX";
  const int target = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (target < 0)
    throw 2;
  std::vector<std::uint8_t> block(1 << 20);
  auto next = changes.begin();
  for (off_t offset = 0;;) {
    const ssize_t count = ::pread(rom, block.data(), block.size(), offset);
    if (count < 0)
      throw 2;
    if (count == 0)
      break;
    for (; next != changes.end() && next->offset < offset + count; ++next) {
      std::uint8_t& byte = block[static_cast<std::size_t>(next->offset - offset)];
      if (byte != next->was)
        throw 2;
      byte = next->now;
    }
    if (::pwrite(target, block.data(), static_cast<std::size_t>(count), offset) != count)
      throw 2;
    offset += count;
  }
  if (::fsync(target) != 0 || ::close(target) != 0 || ::rename(temporary.c_str(), out.c_str()) != 0)
    throw 2;
  syncFolder(out);
}

inline void put64(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> 8 * i));
}

// The journal as vendrel writes it: magic, size, device, inode, count, the entries (offset, old,
// new) and an FNV-1a checksum.
inline std::vector<std::uint8_t> journal(const struct stat& status,
                                         const std::vector<Change>& changes) {
  std::vector<std::uint8_t> bytes = {'V', 'D', 'R', 'L', 'J', 'N', 'L', '1'};
  put64(bytes, static_cast<std::uint64_t>(status.st_size));
  put64(bytes, status.st_dev);
  put64(bytes, status.st_ino);
  put64(bytes, changes.size());
  for (const Change& change : changes) {
    put64(bytes, static_cast<std::uint64_t>(change.offset));
    bytes.push_back(change.was);
    bytes.push_back(change.now);
  }
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const std::uint8_t byte : bytes)
    hash = (hash ^ byte) * 0x100000001b3ULL;
  put64(bytes, hash);
  return bytes;
}

// changes in the order they are written (moved lists before the pointers naming them).
inline void writeInPlace(const std::string& path, const std::vector<Change>& changes) {
  const int rom = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  struct stat status {};
  if (rom < 0 || ::fcntl(rom, F_OFD_SETLK, &lock) != 0 || ::fstat(rom, &status) != 0 ||
      !S_ISREG(status.st_mode))
    throw 2;
  for (const Change& change : changes) {
    std::uint8_t byte = 0;
    if (::pread(rom, &byte, 1, change.offset) != 1 || byte != change.was)
      throw 2;
  }
  const std::string journalPath = path + ".vendrel-journal";
  const std::vector<std::uint8_t> bytes = journal(status, changes);
  const int log = ::open(journalPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (log < 0 || ::write(log, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::fsync(log) != 0 || ::close(log) != 0)
    throw 2;
  syncFolder(journalPath);
  for (const Change& change : changes)
    if (::pwrite(rom, &change.now, 1, change.offset) != 1)
      throw 2;
  if (::fsync(rom) != 0 || ::unlink(journalPath.c_str()) != 0)
    throw 2;
  syncFolder(journalPath);
  if (::close(rom) != 0)
    throw 2;
}

} // namespace floors::import
