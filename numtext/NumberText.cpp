#include "numtext/NumberText.h"

#include "platform/RoutineFailure.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace vendrel {
namespace {

constexpr std::uint8_t kNoDigit = 0xFF;

// Digit value of every byte: 0-9, then A-Z and a-z as 10-35, kNoDigit for anything else. The
// caller compares against its radix, so the same table serves radix 16 and radix 36.
constexpr std::array<std::uint8_t, 256> makeDigitTable() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNoDigit);
  for (int c = '0'; c <= '9'; ++c) {
    table[c] = static_cast<std::uint8_t>(c - '0');
  }
  for (int c = 'A'; c <= 'Z'; ++c) {
    table[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    table[c - 'A' + 'a'] = static_cast<std::uint8_t>(c - 'A' + 10);
  }
  return table;
}
constexpr std::array<std::uint8_t, 256> kDigitValue = makeDigitTable();

std::uint8_t digitValue(char c) {
  return kDigitValue[static_cast<unsigned char>(c)];
}

constexpr std::string_view kDigitChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Every double below 2^53 is a whole number that std::uint64_t holds exactly, and the double
// remainder/quotient steps are exact there, so integer arithmetic gives identical digits.
constexpr double kExactLimit = 9007199254740992.0; // 2^53

// Reads hexadecimal digits (either case) into a value; empty when a character is no hex digit
// or the value grows beyond maxValue. Stops at the first such character, so long texts end
// quickly; leading zeros never count against the bound.
std::optional<std::uint64_t> readHex(std::string_view text, std::uint64_t maxValue) {
  std::uint64_t value = 0;
  for (char c : text) {
    const std::uint8_t n = digitValue(c);
    if (n >= 16) {
      return std::nullopt;
    }
    value = value * 16 + n; // maxValue < 2^60, so this cannot wrap before the check below
    if (value > maxValue) {
      return std::nullopt;
    }
  }
  return value;
}

bool isDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// Nearest whole number, a value exactly halfway going to the even neighbour. Done by hand so it
// does not depend on the floating-point rounding mode. value - floor(value) is exact in double.
double roundHalfEven(double value) {
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5) {
    return below + 1;
  }
  if (fraction < 0.5) {
    return below;
  }
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

} // namespace

std::string BaseConvert(std::string_view NumIn, std::uint8_t BaseIn, std::uint8_t BaseOut) {
  static const std::string kError = "Error";
  // Radix 1 has only the digit 0, so no non-zero value can be written in it; rejecting it
  // outright also keeps the digit loop from running forever.
  if (NumIn.empty() || BaseIn < 2 || BaseIn > 36 || BaseOut < 2 || BaseOut > 36) {
    return kError;
  }

  // Horner's rule: every partial value is at most the final one, so below 2^53 each step is
  // exact and the result equals the sum of digit times power. Leading zeros cost nothing.
  const double radixIn = BaseIn;
  double value = 0;
  for (char c : NumIn) {
    const std::uint8_t n = digitValue(c);
    if (n >= BaseIn) {
      return kError;
    }
    value = value * radixIn + n;
    if (std::isinf(value)) {
      // Beyond the double range there are no digits to write; the answer is "Error" whatever
      // the rest of the text holds, so stop reading here.
      return kError;
    }
  }

  // Digits are produced from the right. The longest text is a value near the double maximum
  // written in radix 2: 1024 digits.
  std::array<char, 1032> digits;
  std::size_t first = digits.size();
  const double radixOut = BaseOut;
  // Above 2^53 the value is a whole double; fmod is exact, and the quotient is floored so the
  // value stays whole even where the division rounds. Each step divides by at least 2.
  while (value >= kExactLimit) {
    const double remainder = std::fmod(value, radixOut);
    digits[--first] = kDigitChars[static_cast<std::size_t>(remainder)];
    value = std::floor((value - remainder) / radixOut);
  }
  auto exact = static_cast<std::uint64_t>(value);
  do {
    digits[--first] = kDigitChars[exact % BaseOut];
    exact /= BaseOut;
  } while (exact > 0);
  return std::string(digits.data() + first, digits.size() - first);
}

std::string InHex(std::int64_t DezZahl) {
  // Negative values are written as their 64-bit two's complement; the conversion to unsigned
  // is defined for every value.
  auto value = static_cast<std::uint64_t>(DezZahl);
  std::array<char, 16> digits;
  std::size_t first = digits.size();
  do {
    digits[--first] = kDigitChars[value & 0xF];
    value >>= 4;
  } while (value > 0);
  if ((digits.size() - first) % 2 != 0) {
    digits[--first] = '0';
  }
  return std::string(digits.data() + first, digits.size() - first);
}

std::int32_t InDez(std::string_view HexZahl) {
  const std::optional<std::uint64_t> value =
      readHex(HexZahl, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()));
  if (!value) {
    throw RoutineFailure("not a hexadecimal number of at most 0x7FFFFFFF: \"" +
                         std::string(HexZahl) + "\"");
  }
  return static_cast<std::int32_t>(*value);
}

std::string HexInBin(std::string_view Hexwert) {
  static constexpr std::array<const char*, 16> kNibbles = {
      "0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
      "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};
  std::string bits;
  bits.reserve(Hexwert.size() * 4);
  for (char c : Hexwert) {
    const std::uint8_t n = digitValue(c);
    if (n >= 16) {
      throw RoutineFailure("not a hexadecimal digit in \"" + std::string(Hexwert) + "\"");
    }
    bits.append(kNibbles[n], 4);
  }
  return bits;
}

std::optional<double> parseNumber(std::string_view text) {
  if (text.starts_with("&H")) {
    // 13 significant hexadecimal digits at most: the value stays below 2^52.
    const std::string_view digits = text.substr(2);
    if (digits.empty()) {
      return std::nullopt;
    }
    const std::optional<std::uint64_t> value = readHex(digits, (std::uint64_t{1} << 52) - 1);
    if (!value) {
      return std::nullopt;
    }
    return static_cast<double>(*value);
  }

  // The grammar is checked here first; from_chars alone would also take "inf", "nan", "-1",
  // "1e5" or ".5". Only digits[.digits] reach it.
  std::size_t pos = 0;
  while (pos < text.size() && isDecimalDigit(text[pos])) {
    ++pos;
  }
  const std::size_t wholeDigits = pos;
  if (wholeDigits == 0) {
    return std::nullopt;
  }
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    const std::size_t fractionStart = pos;
    while (pos < text.size() && isDecimalDigit(text[pos])) {
      ++pos;
    }
    if (pos == fractionStart) {
      return std::nullopt;
    }
  }
  if (pos != text.size()) {
    return std::nullopt;
  }

  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error == std::errc::result_out_of_range) {
    // Either too large for a double (a failure) or so small that the nearest double is 0.
    const bool wholePartIsZero =
        text.substr(0, wholeDigits).find_first_not_of('0') == std::string_view::npos;
    if (wholePartIsZero) {
      return 0.0;
    }
    return std::nullopt;
  }
  if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

double textToNumber(std::string_view text) {
  const std::optional<double> value = parseNumber(text);
  if (!value) {
    throw RoutineFailure("not a number: \"" + std::string(text) + "\"");
  }
  return *value;
}

std::optional<std::uint8_t> parseByte(std::string_view text) {
  const std::optional<double> value = parseNumber(text);
  if (!value) {
    return std::nullopt;
  }
  const double rounded = roundHalfEven(*value);
  if (rounded > 255) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(rounded);
}

std::uint8_t textToByte(std::string_view text) {
  const std::optional<std::uint8_t> byte = parseByte(text);
  if (!byte) {
    throw RoutineFailure("not a byte: \"" + std::string(text) + "\"");
  }
  return *byte;
}

std::int64_t textToWholeNumber(std::string_view text) {
  const double rounded = roundHalfEven(textToNumber(text));
  // parseNumber takes no sign, so only the upper bound can be passed. At 2^53 and above a
  // double no longer holds every whole number, so the text may stand for another offset.
  if (rounded >= kExactLimit) {
    throw RoutineFailure("whole number too large: \"" + std::string(text) + "\"");
  }
  return static_cast<std::int64_t>(rounded);
}

} // namespace vendrel
