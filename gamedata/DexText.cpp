/*
 * Converts text with line breaks between the games' bytes and UTF-8, on top of the conversion for
 * names. Decoding splits the bytes at 0xFE and decodes each piece by itself. Encoding goes one
 * UTF-8 character at a time, so that a failure can name the character the game lacks, and it
 * handles escapes itself in order to refuse the end byte.
 */
#include "gamedata/DexText.h"

#include "gamedata/CharacterTable.h"

#include <algorithm>
#include <optional>

namespace vendrel {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// The length of the UTF-8 character that starts at text[at] (1 for a stray byte).
std::size_t characterLength(std::string_view text, std::size_t at) {
  // The lead byte tells the length: 0xC3 opens the two bytes of "é", 0xE2 the three of "…". The
  // minimum keeps a character that is cut off inside the text.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return std::min(length, text.size() - at);
}

} // namespace

std::string decodeDexText(std::span<const std::uint8_t> bytes) {
  std::string text;
  std::size_t from = 0;
  // Runs one step past the last byte, so that the piece after the last break is decoded too; that
  // step adds no "\n".
  for (std::size_t at = 0; at <= bytes.size(); ++at) {
    if (at < bytes.size() && bytes[at] != gameLineBreak)
      continue;
    text += decodeGameText(bytes.subspan(from, at - from)).text;
    if (at < bytes.size())
      text += "\n";
    from = at + 1;
  }
  return text;
}

EncodedText encodeDexText(std::string_view text, bool lineBreaks) {
  EncodedText encoded;
  for (std::size_t at = 0; at < text.size();) {
    if (text.size() - at >= 4 && text[at] == '\\' && text[at + 1] == 'x' &&
        hexDigit(text[at + 2]) >= 0 && hexDigit(text[at + 3]) >= 0) {
      const auto byte =
          static_cast<std::uint8_t>(hexDigit(text[at + 2]) * 16 + hexDigit(text[at + 3]));
      if (byte == gameTextEnd)
        return {{}, "\"\\xFF\" would end the text there"};
      encoded.bytes.push_back(byte);
      at += 4;
      continue;
    }
    // Where breaks are not allowed, "\n" falls through to the table lookup, fails there and gets
    // its own message.
    if (text[at] == '\n' && lineBreaks) {
      encoded.bytes.push_back(gameLineBreak);
      ++at;
      continue;
    }
    // Every character of the table is one UTF-8 character.
    const std::size_t length = characterLength(text, at);
    const std::optional<std::vector<std::uint8_t>> byte = encodeGameText(text.substr(at, length));
    if (!byte || byte->size() != 1) {
      const std::string_view character = text.substr(at, length);
      return {{},
              character == "\n" ? std::string("a line break is not allowed there")
                                : "the game has no character \"" + std::string(character) + "\""};
    }
    encoded.bytes.push_back(byte->front());
    at += length;
  }
  return encoded;
}

} // namespace vendrel
