// Any bytes as LZ77 data: the decompressor returns exactly the length its header names or
// refuses with its reason, for any length and for the picture and palette lengths, and bytes
// after the stream change nothing.

#include "fuzz/FuzzCheck.h"
#include "gamedata/Lz77.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace {

std::optional<std::vector<std::uint8_t>> decompressed(std::span<const std::uint8_t> data,
                                                      const vendrel::Lz77Lengths& lengths) {
  try {
    return vendrel::decompressLz77(data, lengths, "fuzz");
  } catch (const vendrel::GameDataError&) {
    return std::nullopt;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto any = decompressed(bytes, vendrel::anyLz77Length);
  if (any) {
    FUZZ_REQUIRE(size >= 4 && data[0] == 0x10);
    FUZZ_REQUIRE(any->size() ==
                 std::size_t{data[1]} + (std::size_t{data[2]} << 8) + (std::size_t{data[3]} << 16));
    std::vector<std::uint8_t> padded(data, data + size);
    padded.insert(padded.end(), {0xFF, 0x00, 0x80});
    FUZZ_REQUIRE(decompressed(padded, vendrel::anyLz77Length) == any);
  }
  for (const vendrel::Lz77Lengths* lengths : {&vendrel::pictureLengths, &vendrel::paletteLengths}) {
    const auto limited = decompressed(bytes, *lengths);
    if (limited) {
      FUZZ_REQUIRE(limited == any);
      FUZZ_REQUIRE(limited->size() % lengths->unit == 0 && limited->size() >= lengths->minimum &&
                   limited->size() <= lengths->maximum);
    }
  }
  return 0;
}
