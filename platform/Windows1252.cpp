/*
 * Turns each input byte into one code point, by table from 0x80 to 0x9F and by its own value
 * elsewhere, and appends that code point to the result as UTF-8.
 */
#include "platform/Windows1252.h"

#include <array>
#include <cstdint>

namespace vendrel {

namespace {

// Code points of the bytes 0x80 to 0x9F; the others equal their byte value.
constexpr std::array<char32_t, 32> highControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    // Three bytes are enough because the table's largest value is 0x2122. Byte 0x80 becomes 0x20AC
    // and is written as E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

} // namespace

std::string decodeWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // Where char is signed, bytes from 0x80 up are negative, which would break the range test and
    // table index.
    const auto byte = static_cast<std::uint8_t>(c);
    const char32_t codePoint =
        byte >= 0x80 && byte < 0xA0 ? highControlRange[byte - 0x80] : char32_t{byte};
    appendUtf8(out, codePoint);
  }
  return out;
}

} // namespace vendrel
