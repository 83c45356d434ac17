/*
 * Unpacks LZ77 streams, either from bytes already in memory or straight from a ROM. readLz77
 * fetches as much of the file as the allowed lengths can need and hands it to decompressLz77,
 * which checks the header through checkedLength before producing output. Every refusal goes
 * through refuse, so each message begins with the caller's subject.
 */
#include "gamedata/Lz77.h"

#include "gamedata/HexText.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace vendrel {

namespace {

constexpr std::size_t headerSize = 4;

[[noreturn]] void refuse(std::string_view subject, const std::string& reason) {
  throw GameDataError(std::string(subject) + ": " + reason);
}

std::string hex(std::size_t value) {
  return hexText(static_cast<std::int64_t>(value));
}

std::uint32_t checkedLength(std::span<const std::uint8_t> data, const Lz77Lengths& lengths,
                            std::string_view subject) {
  if (data.size() < headerSize)
    refuse(subject, "the compressed data runs past the end of the file");
  if (data[0] != lz77Type)
    refuse(subject, "is not LZ77 data (its first byte is " + hex(data[0]) + ", not 0x10)");
  // The length follows the type byte, low byte first: 10 00 08 00 gives 0x800, one picture frame.
  const std::uint32_t length = data[1] | data[2] << 8 | data[3] << 16;
  if (length % lengths.unit != 0 || length < lengths.minimum || length > lengths.maximum)
    refuse(subject, std::string("the ") + lengths.kind + "'s length " + hex(length) +
                        " is not a multiple of " + hex(lengths.unit) + " from " +
                        hex(lengths.minimum) + " to " + hex(lengths.maximum));
  return length;
}

} // namespace

std::vector<std::uint8_t> decompressLz77(std::span<const std::uint8_t> data,
                                         const Lz77Lengths& lengths, std::string_view subject) {
  const std::size_t length = checkedLength(data, lengths, subject);
  std::vector<std::uint8_t> out;
  // A stream cannot give more than 18 bytes per input byte; a forged length costs no memory.
  out.reserve(std::min(length, data.size() * 18));
  std::size_t in = headerSize;
  const auto next = [&]() -> std::uint8_t {
    // Each stream byte passes this check, so a stream cut off in mid-item is refused.
    if (in >= data.size())
      refuse(subject, "the compressed data runs past the end of the file (" + hex(out.size()) +
                          " of " + hex(length) + " bytes decompressed)");
    return data[in++];
  };
  while (out.size() < length) {
    const std::uint8_t flags = next();
    // The length may be reached inside a group of eight; its remaining flag bits then stand for
    // nothing.
    for (int item = 0; item < 8 && out.size() < length; ++item) {
      if ((flags & (0x80 >> item)) == 0) {
        out.push_back(next());
        continue;
      }
      const std::uint8_t first = next();
      const std::uint8_t second = next();
      // The stored values are 3 and 1 too small: bytes 10 01 copy 4 bytes from 2 back, and FF FF
      // copies 18 from 4096 back.
      const std::size_t count = (first >> 4) + 3u;
      const std::size_t distance = ((first & 0xFu) << 8 | second) + 1u;
      if (distance > out.size())
        refuse(subject, "a reference at output byte " + hex(out.size()) + " reaches " +
                            hex(distance) + " bytes back, before the start");
      // Byte by byte: a reference may overlap the bytes it writes.
      const std::size_t end = std::min(length, out.size() + count);
      // The end is clipped to the length, so a last reference that asks for more cannot overshoot
      // it.
      while (out.size() < end)
        out.push_back(out[out.size() - distance]);
    }
  }
  return out;
}

std::vector<std::uint8_t> readLz77(RomSource& rom, std::int64_t offset, const Lz77Lengths& lengths,
                                   std::string_view subject) {
  if (offset < 0 || offset >= rom.size())
    refuse(subject, "the data at " + hexText(offset) + " lies outside the file");
  // All literals is the longest form: one flag byte per eight bytes of output.
  const std::int64_t longest = headerSize + lengths.maximum + (lengths.maximum + 7) / 8;
  // For palettes the longest stream is 4 + 128 + 16 = 148 bytes; near the end of the file the
  // buffer shrinks to what is left.
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(std::min<std::int64_t>(longest, rom.size() - offset)));
  rom.read(offset, bytes);
  return decompressLz77(bytes, lengths, subject);
}

} // namespace vendrel
