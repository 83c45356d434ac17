#pragma once

#include "platform/RoutineFailure.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vendrel {

// A file operation the system refused: the step ("write", "fsync", ...) and its error number,
// 0 when the system reported no error but did less than asked (a short write or read).
class FileError : public RoutineFailure {
public:
  FileError(std::string step, int errorNumber);
  const std::string& step() const { return step_; }
  int errorNumber() const { return errorNumber_; }
  // The system's words for the error ("No space left on device"), or what fell short.
  std::string reason() const;

private:
  std::string step_;
  int errorNumber_;
};

// Which file an open descriptor is: a journal names the file it belongs to by these.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

enum class WriteLock {
  Held,          // this open file holds the write lock until it is closed
  HeldByAnother, // another program (or another open of the file) is writing it
  Unsupported,   // the file system keeps no such locks
};

// One open file for a whole save: every call works on the same descriptor, so a file replaced
// or renamed under the path after the open is not the one written. Every call throws FileError.
class ByteFile {
public:
  virtual ~ByteFile() = default;
  // Both from the open descriptor, not from the path.
  virtual bool isRegularFile() = 0;
  virtual std::int64_t size() = 0;
  virtual FileIdentity identity() = 0;
  // Takes the write lock of the whole file for this open file, held until close.
  virtual WriteLock lockForWriting() = 0;
  virtual std::uint8_t readByte(std::int64_t offset) = 0;
  virtual void writeByte(std::int64_t offset, std::uint8_t value) = 0;
  // Writes count bytes from offset on; by default one byte at a time.
  virtual void writeBlock(std::int64_t offset, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      writeByte(offset + static_cast<std::int64_t>(i), bytes[i]);
  }
  // Hands buffered bytes to the system.
  virtual void flush() = 0;
  // Waits until the system has put the bytes on the device (fsync).
  virtual void sync() = 0;
  virtual void close() = 0;
};

class FileOpener {
public:
  virtual ~FileOpener() = default;
  // Opens an existing file for reading and writing without waiting: a named pipe or device in
  // its place must not block the program. Throws FileError.
  virtual std::unique_ptr<ByteFile> openForWriting(const std::string& path) = 0;
  // Makes a new file that must not be there yet (EEXIST otherwise), readable and writable.
  virtual std::unique_ptr<ByteFile> createNew(const std::string& path);
  virtual void removeFile(const std::string& path);
  // Waits until the folder's entries (a file made or removed in it) are on the device.
  virtual void syncFolder(const std::string& folder);
};

// Opens an existing file (access O_RDONLY or O_RDWR) without waiting, so that a named pipe or
// device in its place cannot block the program, then lets later calls on the descriptor wait
// again as they do on a regular file. The caller checks what the descriptor is. Throws FileError.
int openWithoutWaiting(const std::string& path, int access);

// The system's files, through POSIX descriptors.
class PosixFileOpener : public FileOpener {
public:
  std::unique_ptr<ByteFile> openForWriting(const std::string& path) override;
};

// The whole content of a file, not through a link, at most limit bytes; nothing when it is not
// there (ENOENT).
// Throws FileError, also when the file is longer than limit (step "read", error EFBIG).
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path, std::size_t limit);

// A write beyond the file-size limit (ulimit -f) then fails with EFBIG instead of ending the
// program with SIGXFSZ.
void ignoreFileSizeLimitSignal();

} // namespace vendrel
