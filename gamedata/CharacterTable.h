#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel {

inline constexpr std::uint8_t gameTextEnd = 0xFF;

// A name as the games store it, decoded into UTF-8.
struct GameText {
  std::string text;     // a byte the table does not know appears as "\xNN"
  bool ended = false;   // the end byte 0xFF came within the bytes given
  int unknownBytes = 0; // bytes before the end that the table does not know
};

// Decodes the games' (Western) character table up to the first 0xFF: letters, digits,
// punctuation, the accented and German letters, the male and female signs.
GameText decodeGameText(std::span<const std::uint8_t> bytes);

// The bytes of a UTF-8 text in the games' table, without the end byte; nothing when a
// character has no byte (a "\xNN" written by the decoder gives back its byte).
std::optional<std::vector<std::uint8_t>> encodeGameText(std::string_view text);

} // namespace vendrel
