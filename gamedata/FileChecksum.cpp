/*
 * Computes the CRC-32 of a file in blocks of 64 KiB and looks the result up in a fixed list of
 * dumps. Each block continues from the CRC of the one before, which gives the same value as a
 * single pass while only one block is in memory.
 */
#include "gamedata/FileChecksum.h"

#include <array>
#include <libdeflate.h>
#include <vector>

namespace vendrel {

std::uint32_t crc32Of(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  return libdeflate_crc32(crc, bytes.data(), bytes.size());
}

std::uint32_t fileCrc32(RomSource& rom) {
  std::vector<std::uint8_t> block(1 << 16);
  std::uint32_t crc = 0;
  for (std::int64_t offset = 0; offset < rom.size();) {
    // The last block may be shorter: 70000 bytes are read as 65536 and then 4464. An empty file
    // skips the loop and gives 0.
    const auto count =
        static_cast<std::size_t>(std::min<std::int64_t>(rom.size() - offset, 1 << 16));
    rom.read(offset, std::span<std::uint8_t>(block.data(), count));
    crc = crc32Of(crc, std::span<const std::uint8_t>(block.data(), count));
    offset += static_cast<std::int64_t>(count);
  }
  return crc;
}

std::optional<std::string> publishedDump(std::uint32_t crc) {
  struct Dump {
    std::uint32_t crc;
    const char* name;
  };
  static constexpr std::array<Dump, 15> dumps = {{
      {0xDD88761C, "FireRed 1.0"},
      {0x84EE4776, "FireRed 1.1"},
      {0xD69C96CC, "LeafGreen 1.0"},
      {0xDAFFECEC, "LeafGreen 1.1"},
      {0xF0815EE7, "Ruby 1.0"},
      {0x61641576, "Ruby 1.1"},
      {0xAEAC73E6, "Ruby 1.2"},
      {0x554DEDC4, "Sapphire 1.0"},
      {0xBAFEDAE5, "Sapphire 1.1"},
      {0x9CC4410E, "Sapphire 1.2"},
      {0x1F1C08FB, "Emerald 1.0"},
      {0x15E1E280, "Rubin 1.0"},
      {0xCAE89464, "Rubin 1.1"},
      {0x6FCD7A98, "Saphir 1.0"},
      {0xB0C40C7C, "Saphir 1.1"},
  }};
  // Only an exact match counts, so a dump with a single changed byte is not recognised.
  for (const Dump& dump : dumps)
    if (dump.crc == crc)
      return dump.name;
  return std::nullopt;
}

} // namespace vendrel
