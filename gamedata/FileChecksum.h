#pragma once

#include "gamedata/RomSource.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vendrel {

// The CRC-32 (as zip and PNG use it) of bytes that follow those of crc; 0 starts one.
std::uint32_t crc32Of(std::uint32_t crc, std::span<const std::uint8_t> bytes);

// The CRC-32 (as zip and PNG use it) of the whole file, read in blocks.
std::uint32_t fileCrc32(RomSource& rom);

// The game and version of a clean dump with this CRC-32, from the published lists of clean
// dumps; nothing when the CRC-32 is none of them.
std::optional<std::string> publishedDump(std::uint32_t crc);

} // namespace vendrel
