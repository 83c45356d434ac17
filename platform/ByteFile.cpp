/*
 * Carries out file work directly on POSIX descriptors and turns each refused system call into a
 * FileError naming the step and the error number. An opener returns a ByteFile that owns its
 * descriptor, and reads, writes, lock, sync and status queries then go through that descriptor,
 * never through the path again. Reads and writes carry their own offset, so no shared file
 * position has to be kept between calls. Calling close() explicitly reports a late failure,
 * whereas the destructor closes silently.
 */
#include "platform/ByteFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vendrel {

// The base class is initialised before the members, so step is still intact for the message when
// step_ then takes it over by move.
FileError::FileError(std::string step, int errorNumber)
    : RoutineFailure(step + " failed"), step_(std::move(step)), errorNumber_(errorNumber) {}

std::string FileError::reason() const {
  // Number 0 marks a call that moved too few bytes without an error; the step name then decides
  // between the two texts.
  if (errorNumber_ != 0)
    return std::strerror(errorNumber_);
  if (step_ == "read")
    return "the file ends before that offset";
  return "the system wrote less than asked";
}

namespace {

class PosixByteFile : public ByteFile {
public:
  explicit PosixByteFile(int descriptor) : descriptor_(descriptor) {}
  // A descriptor of -1 means close() already ran; closing the old number again could hit a file
  // opened since.
  ~PosixByteFile() override {
    if (descriptor_ >= 0)
      ::close(descriptor_);
  }
  PosixByteFile(const PosixByteFile&) = delete;
  PosixByteFile& operator=(const PosixByteFile&) = delete;

  bool isRegularFile() override { return S_ISREG(status().st_mode); }
  std::int64_t size() override { return status().st_size; }
  FileIdentity identity() override {
    const struct stat info = status();
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  }

  WriteLock lockForWriting() override {
    // The braces zero the whole structure, which also sets l_pid to 0, as the F_OFD_ commands
    // require.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET; // from 0, length 0: the whole file, however long
    // The lock belongs to this open of the file, not to the process, so a second open in the same
    // program conflicts too. SETLK returns at once instead of waiting.
    if (::fcntl(descriptor_, F_OFD_SETLK, &lock) == 0)
      return WriteLock::Held;
    if (errno == EAGAIN || errno == EACCES)
      return WriteLock::HeldByAnother;
    if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP)
      return WriteLock::Unsupported;
    throw FileError("lock", errno);
  }

  std::uint8_t readByte(std::int64_t offset) override {
    unsigned char byte = 0;
    ssize_t result = 0;
    do {
      result = ::pread(descriptor_, &byte, 1, static_cast<off_t>(offset));
    } while (result < 0 && errno == EINTR);
    // At or past the end pread returns 0 and leaves errno alone, so 0 is passed: offset 10 in a
    // 10-byte file ends here.
    if (result != 1)
      throw FileError("read", result < 0 ? errno : 0);
    return byte;
  }

  void writeByte(std::int64_t offset, std::uint8_t value) override {
    const unsigned char byte = value;
    ssize_t result = 0;
    do {
      result = ::pwrite(descriptor_, &byte, 1, static_cast<off_t>(offset));
    } while (result < 0 && errno == EINTR);
    if (result != 1)
      throw FileError("write", result < 0 ? errno : 0);
  }

  void writeBlock(std::int64_t offset, const std::uint8_t* bytes, std::size_t count) override {
    while (count > 0) {
      const ssize_t result = ::pwrite(descriptor_, bytes, count, static_cast<off_t>(offset));
      if (result < 0 && errno == EINTR)
        continue;
      // A result of 0 must throw as well, since count would not shrink and the loop would never
      // end.
      if (result <= 0)
        throw FileError("write", result < 0 ? errno : 0);
      // A partial write continues where it stopped: if 4 of 10 bytes were taken, the next turn
      // writes 6 bytes from offset + 4.
      bytes += result;
      offset += result;
      count -= static_cast<std::size_t>(result);
    }
  }

  // pwrite keeps nothing in the process, so there is nothing to hand over.
  void flush() override {}

  void sync() override {
    if (::fsync(descriptor_) != 0)
      throw FileError("fsync", errno);
  }

  void close() override {
    if (descriptor_ < 0)
      return;
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    // After close the descriptor is gone, also when close reports an error; never retry.
    if (result != 0 && errno != EINTR)
      throw FileError("close", errno);
  }

private:
  struct stat status() {
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0)
      throw FileError("fstat", errno);
    return info;
  }

  int descriptor_;
};

} // namespace

int openWithoutWaiting(const std::string& path, int access) {
  const int descriptor = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0)
    throw FileError("open", errno);
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    // Saved first because close may overwrite errno.
    const int error = errno;
    ::close(descriptor);
    throw FileError("fcntl", error);
  }
  return descriptor;
}

// What else than a regular file it is, the caller asks before any write.
std::unique_ptr<ByteFile> PosixFileOpener::openForWriting(const std::string& path) {
  return std::make_unique<PosixByteFile>(openWithoutWaiting(path, O_RDWR));
}

std::unique_ptr<ByteFile> FileOpener::createNew(const std::string& path) {
  // O_EXCL makes the check and the creation one step, so an existing file is never opened or
  // truncated. The mode 0644 is further narrowed by the process umask.
  const int descriptor =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (descriptor < 0)
    throw FileError("open", errno);
  return std::make_unique<PosixByteFile>(descriptor);
}

void FileOpener::removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0)
    throw FileError("unlink", errno);
}

void FileOpener::syncFolder(const std::string& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0)
    throw FileError("open", errno);
  const int result = ::fsync(descriptor);
  // Read before close can change it; it has meaning only when fsync failed.
  const int error = errno;
  ::close(descriptor);
  if (result != 0)
    throw FileError("fsync", error);
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path, std::size_t limit) {
  const int descriptor =
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    // Only a missing path counts as nothing; a link as the last component or a denied access
    // throws.
    if (errno == ENOENT)
      return std::nullopt;
    throw FileError("open", errno);
  }
  std::vector<std::uint8_t> content;
  std::uint8_t block[65536];
  for (;;) {
    const ssize_t result = ::read(descriptor, block, sizeof block);
    if (result < 0 && errno == EINTR)
      continue;
    if (result < 0) {
      const int error = errno;
      ::close(descriptor);
      throw FileError("read", error);
    }
    if (result == 0)
      break;
    // Checked before the block is appended, so content never grows past limit: with limit 100, a
    // file of 100 bytes passes and one of 101 throws.
    if (content.size() + static_cast<std::size_t>(result) > limit) {
      ::close(descriptor);
      throw FileError("read", EFBIG);
    }
    content.insert(content.end(), block, block + result);
  }
  ::close(descriptor);
  return content;
}

void ignoreFileSizeLimitSignal() {
  // The setting holds for the whole process, so one call covers later writes through any
  // descriptor.
  std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace vendrel
