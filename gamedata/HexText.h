#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vendrel {

// "0x" and upper-case hexadecimal digits, at least `digits` of them.
inline std::string hexText(std::int64_t value, int digits = 1) {
  char hex[16] = {};
  const char* const end =
      std::to_chars(std::begin(hex), std::end(hex), static_cast<std::uint64_t>(value), 16).ptr;
  const auto length = static_cast<std::size_t>(end - hex);
  const std::size_t width = digits > 0 ? static_cast<std::size_t>(digits) : 0;
  std::string text = "0x";
  text.append(width > length ? width - length : 0, '0');
  for (const char* digit = hex; digit < end; ++digit)
    text += *digit >= 'a' ? static_cast<char>(*digit - 'a' + 'A') : *digit;
  return text;
}

// A number as the data files write it: "&H" and upper-case hexadecimal digits.
inline std::string dataFileNumber(std::int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "&H%llX", static_cast<unsigned long long>(value));
  return text;
}

} // namespace vendrel
