#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vendrel {

// "0x" and upper-case hexadecimal digits, at least `digits` of them.
inline std::string hexText(std::int64_t value, int digits = 1) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// A number as the data files write it: "&H" and upper-case hexadecimal digits.
inline std::string dataFileNumber(std::int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "&H%llX", static_cast<unsigned long long>(value));
  return text;
}

} // namespace vendrel
