#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

namespace vendrel {

// A ROM image or a data file that cannot be read as the games' data; the message says why,
// without the file's name, which the caller adds.
class GameDataError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Read-only access to a ROM image by blocks at 0-based offsets. Only the bytes asked for are
// read; nothing of the file is kept beyond the read buffer of the implementation.
class RomSource {
public:
  virtual ~RomSource() = default;
  virtual std::int64_t size() const = 0;
  // Fills out with the bytes from offset on. Throws GameDataError when any of them lies outside
  // the file or the read fails.
  virtual void read(std::int64_t offset, std::span<std::uint8_t> out) = 0;

  // True when count bytes from offset on lie inside the file.
  bool holds(std::int64_t offset, std::int64_t count) const {
    return offset >= 0 && count >= 0 && offset <= size() && count <= size() - offset;
  }
  std::uint16_t readWord(std::int64_t offset);  // low byte first
  std::uint32_t readDword(std::int64_t offset); // low byte first
};

// A file opened for reading for the life of the object; closed on every path.
class FileRomSource : public RomSource {
public:
  // Throws GameDataError when the path is not a regular file or cannot be opened.
  explicit FileRomSource(const std::filesystem::path& path);
  ~FileRomSource() override;
  FileRomSource(const FileRomSource&) = delete;
  FileRomSource& operator=(const FileRomSource&) = delete;

  std::int64_t size() const override { return size_; }
  void read(std::int64_t offset, std::span<std::uint8_t> out) override;

private:
  std::FILE* file_ = nullptr;
  std::int64_t size_ = 0;
};

} // namespace vendrel
