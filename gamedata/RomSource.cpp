/*
 * Reads bytes of a ROM image from a file and builds little-endian numbers from them. The
 * constructor takes the file's size once, and read checks each request against it before fetching.
 * readWord and readDword go through read, so they throw as it does.
 */
#include "gamedata/RomSource.h"

#include "gamedata/HexText.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vendrel {

std::uint16_t RomSource::readWord(std::int64_t offset) {
  std::array<std::uint8_t, 2> bytes{};
  read(offset, bytes);
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t RomSource::readDword(std::int64_t offset) {
  std::array<std::uint8_t, 4> bytes{};
  read(offset, bytes);
  // Widening each byte before its shift keeps a top byte of 0x80 or more out of the sign bit of an
  // int.
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

FileRomSource::FileRomSource(const std::filesystem::path& path) {
  struct stat info {};
  // The type is checked before fopen, since opening a named pipe could block until a writer
  // appears.
  if (::stat(path.c_str(), &info) != 0)
    throw GameDataError(std::string("cannot be opened: ") + std::strerror(errno));
  if (!S_ISREG(info.st_mode))
    throw GameDataError("is not a regular file");
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr)
    throw GameDataError(std::string("cannot be opened: ") + std::strerror(errno));
  if (std::fseek(file_, 0, SEEK_END) != 0 || (size_ = std::ftell(file_)) < 0) {
    // No destructor runs when a constructor throws, so the stream has to be closed here.
    std::fclose(file_);
    throw GameDataError("cannot be read: its size is unknown");
  }
}

FileRomSource::~FileRomSource() {
  std::fclose(file_);
}

void FileRomSource::read(std::int64_t offset, std::span<std::uint8_t> out) {
  const auto count = static_cast<std::int64_t>(out.size());
  if (!holds(offset, count))
    throw GameDataError("offset " + hexText(offset) + " lies outside the file");
  if (count == 0)
    return;
  // One pread of exactly the bytes asked for: a seek through the stream would drop its buffer
  // and read a whole block again for every record.
  std::size_t done = 0;
  while (done < out.size()) {
    const ::ssize_t got = ::pread(::fileno(file_), out.data() + done, out.size() - done,
                                  static_cast<::off_t>(offset) + static_cast<::off_t>(done));
    if (got < 0 && errno == EINTR)
      continue;
    // The range was checked against the size taken at opening, so 0 bytes means that the file has
    // shrunk since; it must throw, or the loop would not end.
    if (got <= 0)
      throw GameDataError("cannot be read: the read failed");
    done += static_cast<std::size_t>(got);
  }
}

} // namespace vendrel
