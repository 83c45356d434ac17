/*
 * Reads and writes single bytes of a regular file through a C stream whose size is measured once,
 * on opening. Reads and writes both go through seekTo, which checks the offset against that size
 * and skips the seek when position_ shows the stream is already there. Setting position_ to -1
 * forces the next access to seek.
 */
#include "platform/RomFile.h"

#include "platform/ByteFile.h"
#include "platform/RoutineFailure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vendrel {

RomFile::RomFile(const std::string& path, Mode mode) {
  // A named pipe put in the file's place cannot hang the program; the descriptor itself must
  // be a regular file (a directory or a device is no ROM).
  const int descriptor = openWithoutWaiting(path, mode == Mode::Read ? O_RDONLY : O_RDWR);
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    throw RoutineFailure("not a regular file");
  }
  file_ = ::fdopen(descriptor, mode == Mode::Read ? "rb" : "r+b");
  if (file_ == nullptr) {
    ::close(descriptor);
    throw RoutineFailure("cannot open");
  }
  if (std::fseek(file_, 0, SEEK_END) != 0) {
    // The destructor does not run when a constructor throws, so the stream has to be closed here.
    std::fclose(file_);
    throw RoutineFailure("cannot seek");
  }
  size_ = std::ftell(file_);
  if (size_ < 0) {
    std::fclose(file_);
    throw RoutineFailure("cannot tell size");
  }
  position_ = size_;
}

RomFile::~RomFile() {
  if (file_ != nullptr)
    std::fclose(file_);
}

void RomFile::seekTo(std::int64_t offset) {
  if (offset < 0 || offset >= size_)
    throw RoutineFailure("offset outside the file");
  if (offset != position_) {
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
      throw RoutineFailure("cannot seek");
    position_ = offset;
  }
}

std::uint8_t RomFile::readByte(std::int64_t offset) {
  if (lastWasWrite_) { // the C stream needs a positioning call between a write and a read
    position_ = -1;
    lastWasWrite_ = false;
  }
  seekTo(offset);
  const int value = std::fgetc(file_);
  if (value == EOF) {
    // After a failed read the stream's place is unknown.
    position_ = -1;
    throw RoutineFailure("read failed");
  }
  ++position_;
  bytesRead_[offset] = static_cast<std::uint8_t>(value);
  return static_cast<std::uint8_t>(value);
}

void RomFile::writeByte(std::int64_t offset, std::uint8_t value) {
  // The C stream needs a positioning call between a read and a write too.
  if (!lastWasWrite_) {
    position_ = -1;
    lastWasWrite_ = true;
  }
  seekTo(offset);
  if (std::fputc(value, file_) == EOF) {
    position_ = -1;
    throw RoutineFailure("write failed");
  }
  ++position_;
}

void RomFile::close() {
  if (file_ == nullptr)
    return;
  const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
  // The stream is closed even when the flush failed, and file_ is cleared before the throw, so the
  // destructor does not close it twice.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!flushed || !closed)
    throw RoutineFailure("write failed");
}

} // namespace vendrel
