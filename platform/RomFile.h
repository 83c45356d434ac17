#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace vendrel {

// Byte access to an existing file, opened for one operation and closed when the object goes
// out of scope, on every path. Every access touches one byte at a 0-based offset; an offset
// outside the file throws RoutineFailure instead of reading past the end or growing the file.
class RomFile {
public:
  enum class Mode { Read, ReadWrite };

  // Throws RoutineFailure when the file cannot be opened in the given mode.
  RomFile(const std::string& path, Mode mode);
  ~RomFile();
  RomFile(const RomFile&) = delete;
  RomFile& operator=(const RomFile&) = delete;

  std::int64_t size() const { return size_; }
  std::uint8_t readByte(std::int64_t offset);
  // Every byte read so far, at its offset: what a reader saw, for a save to compare against.
  const std::map<std::int64_t, std::uint8_t>& bytesRead() const { return bytesRead_; }
  void writeByte(std::int64_t offset, std::uint8_t value);
  // Flushes and closes; throws RoutineFailure when the system reports a write error.
  void close();

private:
  void seekTo(std::int64_t offset);
  std::FILE* file_ = nullptr;
  std::int64_t size_ = 0;
  std::int64_t position_ = -1; // where the stream stands, so sequential reads skip the seek
  bool lastWasWrite_ = false;
  std::map<std::int64_t, std::uint8_t> bytesRead_;
};

} // namespace vendrel
