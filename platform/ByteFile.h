#pragma once

#include "platform/RoutineFailure.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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

// One open file for a whole save: every call works on the same descriptor, so a file replaced
// or renamed under the path after the open is not the one written. Every call throws FileError.
class ByteFile {
public:
  virtual ~ByteFile() = default;
  // Both from the open descriptor, not from the path.
  virtual bool isRegularFile() = 0;
  virtual std::int64_t size() = 0;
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

// A write beyond the file-size limit (ulimit -f) then fails with EFBIG instead of ending the
// program with SIGXFSZ.
void ignoreFileSizeLimitSignal();

} // namespace vendrel
