/*
 * Turns text from input files into something a message can print. inQuotes wraps shownText, which
 * steps through the text one UTF-8 sequence at a time and asks utf8SequenceLength at each step
 * whether to copy the bytes or escape one.
 */
#include "cli/ShownText.h"

#include <cstdio>

namespace vendrel::cli {

// The position must lie inside the text, since the lead byte is read without a test.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80)
    return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF; // the range of the second byte
  // Leads 0xC0 and 0xC1 could only begin overlong forms, so they fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
    high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    // Keeps the sequence at or below U+10FFFF, the last code point.
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // The length is tested first, so that a sequence cut off by the end of the text is never read
  // past it.
  if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
      return 0;
  return length;
}

std::string shownText(std::string_view text) {
  std::string shown;
  std::size_t characters = 0;
  std::size_t at = 0;
  while (at < text.size() && characters < shownCharacters) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = utf8SequenceLength(text, at);
    if (length == 0 || lead < 0x20 || lead == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned{lead});
      shown += escaped;
      // Only one byte is consumed, so reading resumes right after it: 0xE2 followed by "A" shows
      // as \xE2A. An escape counts as one character towards the limit.
      ++at;
    } else {
      shown.append(text.substr(at, length));
      at += length;
    }
    ++characters;
  }
  if (at < text.size())
    shown += "...";
  return shown;
}

std::string inQuotes(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(shownText(text));
  quoted.push_back('"');
  return quoted;
}

} // namespace vendrel::cli
