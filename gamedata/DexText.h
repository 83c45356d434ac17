#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel {

inline constexpr std::uint8_t gameLineBreak = 0xFE;

// Text in the games' characters before its end byte, 0xFE as "\n"; a byte the character
// table does not know as "\xNN".
std::string decodeDexText(std::span<const std::uint8_t> bytes);

// The bytes of a text without its end byte, or why it has none: a character the game lacks
// (named), or a "\xFF" that would end it early. "\n" is a line break only when lineBreaks.
struct EncodedText {
  std::vector<std::uint8_t> bytes;
  std::string problem; // empty when bytes hold the text
};
EncodedText encodeDexText(std::string_view text, bool lineBreaks);

} // namespace vendrel
