#pragma once

#include "gamedata/RomSource.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vendrel {

// The lengths a kind of decompressed data may have: a multiple of unit from minimum to maximum.
struct Lz77Lengths {
  const char* kind; // "picture", "palette": the messages name it
  std::uint32_t unit;
  std::uint32_t minimum;
  std::uint32_t maximum;
};

// One to four 64x64 frames of 4-bit pixels; one to four palettes of 16 colours.
inline constexpr Lz77Lengths pictureLengths{"picture", 0x800, 0x800, 0x2000};
inline constexpr Lz77Lengths paletteLengths{"palette", 0x20, 0x20, 0x80};
// Any length the 24-bit field can hold, none included.
inline constexpr Lz77Lengths anyLz77Length{"data", 1, 0, 0xFFFFFF};

inline constexpr std::uint8_t lz77Type = 0x10;

// Decompresses data in the console BIOS's LZ77 form (type byte 0x10, a 24-bit little-endian
// length, then flag bytes for eight items each, most significant bit first: 0 a literal byte,
// 1 a two-byte back-reference of 3 to 18 bytes up to 4096 back). Stops at the length; what
// follows is ignored. Throws GameDataError starting with subject (what the data is, for
// example the species and table) when the type byte is not 0x10, the length is not one that
// lengths allows, a reference reaches before the start, or data ends before the length.
std::vector<std::uint8_t> decompressLz77(std::span<const std::uint8_t> data,
                                         const Lz77Lengths& lengths, std::string_view subject);

// The same for the data at offset of a ROM, reading no more than the longest stream of the
// allowed lengths can need and never past the end of the file.
std::vector<std::uint8_t> readLz77(RomSource& rom, std::int64_t offset, const Lz77Lengths& lengths,
                                   std::string_view subject);

} // namespace vendrel
