/*
 * Converts names between the games' one-byte characters and UTF-8 through a single table built on
 * first use. Decoding looks each byte up by its value; encoding searches the same table for the
 * longest entry that the text continues with. A byte without an entry becomes a four-character
 * escape, and the encoder turns that escape back into the byte, so unknown bytes before the end
 * survive a round trip.
 */
#include "gamedata/CharacterTable.h"

#include <array>
#include <cstdio>

namespace vendrel {

namespace {

struct Character {
  std::uint8_t byte;
  const char* text; // UTF-8
};

// The characters of the Western games that names use; control codes (0xFA-0xFE) and the
// rarely used symbols are left out and come out as "\xNN".
constexpr Character characters[] = {
    {0x00, " "}, {0x01, "À"}, {0x02, "Á"}, {0x03, "Â"}, {0x04, "Ç"}, {0x05, "È"}, {0x06, "É"},
    {0x07, "Ê"}, {0x08, "Ë"}, {0x09, "Ì"}, {0x0B, "Î"}, {0x0C, "Ï"}, {0x0D, "Ò"}, {0x0E, "Ó"},
    {0x0F, "Ô"}, {0x10, "Œ"}, {0x11, "Ù"}, {0x12, "Ú"}, {0x13, "Û"}, {0x14, "Ñ"}, {0x15, "ß"},
    {0x16, "à"}, {0x17, "á"}, {0x19, "ç"}, {0x1A, "è"}, {0x1B, "é"}, {0x1C, "ê"}, {0x1D, "ë"},
    {0x1E, "ì"}, {0x20, "î"}, {0x21, "ï"}, {0x22, "ò"}, {0x23, "ó"}, {0x24, "ô"}, {0x25, "œ"},
    {0x26, "ù"}, {0x27, "ú"}, {0x28, "û"}, {0x29, "ñ"}, {0x2A, "º"}, {0x2B, "ª"}, {0x2D, "&"},
    {0x2E, "+"}, {0x35, "="}, {0x36, ";"}, {0x51, "¿"}, {0x52, "¡"}, {0x5A, "Í"}, {0x5B, "%"},
    {0x5C, "("}, {0x5D, ")"}, {0x68, "â"}, {0x6F, "í"}, {0x85, "<"}, {0x86, ">"}, {0xAB, "!"},
    {0xAC, "?"}, {0xAD, "."}, {0xAE, "-"}, {0xAF, "·"}, {0xB0, "…"}, {0xB1, "“"}, {0xB2, "”"},
    {0xB3, "‘"}, {0xB4, "’"}, {0xB5, "♂"}, {0xB6, "♀"}, {0xB7, "$"}, {0xB8, ","}, {0xB9, "×"},
    {0xBA, "/"}, {0xF0, ":"}, {0xF1, "Ä"}, {0xF2, "Ö"}, {0xF3, "Ü"}, {0xF4, "ä"}, {0xF5, "ö"},
    {0xF6, "ü"},
};

// Indexed by byte value. A byte without an entry keeps an empty text and known = false.
struct Table {
  std::array<std::string, 256> text;
  std::array<bool, 256> known{};
};

// Built once, on the first call; later calls return the same object, which nothing changes
// afterwards.
const Table& table() {
  static const Table built = [] {
    Table t;
    const auto add = [&t](int byte, std::string text) {
      t.text[static_cast<std::size_t>(byte)] = std::move(text);
      t.known[static_cast<std::size_t>(byte)] = true;
    };
    for (const Character& c : characters)
      add(c.byte, c.text);
    // Digits and letters lie in unbroken runs, so they are computed: '7' is 0xA1 + 7 = 0xA8, 'Z'
    // is 0xBB + 25 = 0xD4, and 'a' follows at 0xD5.
    for (int digit = 0; digit < 10; ++digit)
      add(0xA1 + digit, std::string(1, static_cast<char>('0' + digit)));
    for (int letter = 0; letter < 26; ++letter) {
      add(0xBB + letter, std::string(1, static_cast<char>('A' + letter)));
      add(0xD5 + letter, std::string(1, static_cast<char>('a' + letter)));
    }
    return t;
  }();
  return built;
}

std::string escaped(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", unsigned{byte});
  return text;
}

// Gives -1 for anything but a hex digit, so callers test both digits before they combine them.
int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

} // namespace

GameText decodeGameText(std::span<const std::uint8_t> bytes) {
  const Table& t = table();
  GameText result;
  for (const std::uint8_t byte : bytes) {
    // The end byte adds no text and nothing after it is looked at; if the bytes run out first,
    // ended stays false.
    if (byte == gameTextEnd) {
      result.ended = true;
      break;
    }
    const std::string& text = t.text[byte];
    // An unknown byte has an empty text, so a size of 1 already proves that the byte is known.
    if (text.size() == 1) { // the letters and digits, most of every name
      result.text.push_back(text.front());
    } else if (t.known[byte]) {
      result.text += text;
    } else {
      result.text += escaped(byte);
      ++result.unknownBytes;
    }
  }
  return result;
}

std::optional<std::vector<std::uint8_t>> encodeGameText(std::string_view text) {
  const Table& t = table();
  std::vector<std::uint8_t> bytes;
  std::size_t position = 0;
  while (position < text.size()) {
    // Escapes are tried before the table, which has no backslash, so an incomplete one such as
    // "\x4" makes the whole text fail. A complete one may give any byte, 0xFF included.
    if (text.size() - position >= 4 && text[position] == '\\' && text[position + 1] == 'x' &&
        hexDigit(text[position + 2]) >= 0 && hexDigit(text[position + 3]) >= 0) {
      bytes.push_back(static_cast<std::uint8_t>(hexDigit(text[position + 2]) * 16 +
                                                hexDigit(text[position + 3])));
      position += 4;
      continue;
    }
    // The longest character of the table that the text continues with.
    int best = -1;
    std::size_t bestLength = 0;
    for (int byte = 0; byte < 256; ++byte) {
      const std::string& candidate = t.text[static_cast<std::size_t>(byte)];
      // The comparison with bestLength also rules out empty entries. Near the end of the text
      // substr returns fewer bytes, so a longer candidate simply does not match.
      if (t.known[static_cast<std::size_t>(byte)] && candidate.size() > bestLength &&
          text.substr(position, candidate.size()) == candidate) {
        best = byte;
        bestLength = candidate.size();
      }
    }
    // One character without a byte rejects the whole text; an empty text gives an empty vector
    // instead.
    if (best < 0)
      return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(best));
    position += bestLength;
  }
  return bytes;
}

} // namespace vendrel
