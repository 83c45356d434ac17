// Any text through the number-text conversions: every call ends, with a result of the promised
// form or with the conversion failure that callers absorb, and the conversions agree with one
// another. The first two bytes give the radixes of BaseConvert, the rest is the text.

#include "fuzz/FuzzCheck.h"
#include "numtext/NumberText.h"
#include "platform/RoutineFailure.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

using namespace vendrel;

constexpr std::string_view digitChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool validRadix(std::uint8_t radix) {
  return radix >= 2 && radix <= 36;
}

// The text as BaseConvert writes it: upper case, no leading zeros.
std::string canonical(std::string_view digits) {
  std::string text;
  for (const char c : digits)
    text.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  const std::size_t first = text.find_first_not_of('0');
  return first == std::string::npos ? "0" : text.substr(first);
}

void checkBaseConvert(std::string_view text, std::uint8_t radixIn, std::uint8_t radixOut) {
  const std::string result = BaseConvert(text, radixIn, radixOut);
  if (result == "Error") {
    if (text.empty() || !validRadix(radixIn) || !validRadix(radixOut))
      return;
    const std::string digits = canonical(text);
    const bool badDigit =
        digits.find_first_not_of(digitChars.substr(0, radixIn)) != std::string::npos;
    // A value beyond the double range, 2^1024, has no digits either.
    const bool beyondDoubles =
        static_cast<double>(digits.size()) * std::log2(static_cast<double>(radixIn)) > 1020;
    FUZZ_REQUIRE(badDigit || beyondDoubles);
    return;
  }
  FUZZ_REQUIRE(validRadix(radixIn) && validRadix(radixOut) && !text.empty());
  FUZZ_REQUIRE(result.find_first_not_of(digitChars.substr(0, radixOut)) == std::string::npos);
  FUZZ_REQUIRE(result == canonical(result));
  // Ten digits of radix 36 stay below 2^53, where the conversion is exact both ways.
  if (text.size() <= 10)
    FUZZ_REQUIRE(BaseConvert(result, radixOut, radixIn) == canonical(text));
}

void checkNumbers(std::string_view text) {
  const std::optional<double> number = parseNumber(text);
  try {
    const double thrown = textToNumber(text);
    FUZZ_REQUIRE(number && thrown == *number);
  } catch (const RoutineFailure&) {
    FUZZ_REQUIRE(!number);
  }
  if (number)
    FUZZ_REQUIRE(std::isfinite(*number) && *number >= 0);

  const std::optional<std::uint8_t> byte = parseByte(text);
  FUZZ_REQUIRE(!byte || number);
  // Half goes to even, so 255.5 gives 256 and no byte.
  if (number)
    FUZZ_REQUIRE(byte.has_value() == (*number < 255.5));
  if (byte)
    FUZZ_REQUIRE(std::fabs(*byte - *number) <= 0.5);
  try {
    const std::uint8_t thrown = textToByte(text);
    FUZZ_REQUIRE(byte && thrown == *byte);
  } catch (const RoutineFailure&) {
    FUZZ_REQUIRE(!byte);
  }
  try {
    const std::int64_t whole = textToWholeNumber(text);
    FUZZ_REQUIRE(number && whole >= 0 && std::fabs(static_cast<double>(whole) - *number) <= 0.5);
    if (byte)
      FUZZ_REQUIRE(whole == *byte);
  } catch (const RoutineFailure&) {
    FUZZ_REQUIRE(!number || *number >= 9007199254740991.5); // 2^53 - 1/2
  }
}

void checkHex(std::string_view text) {
  std::optional<std::string> bits;
  try {
    bits = HexInBin(text);
    FUZZ_REQUIRE(bits->size() == 4 * text.size());
    FUZZ_REQUIRE(bits->find_first_not_of("01") == std::string::npos);
  } catch (const RoutineFailure&) {
    bits.reset(); // refusing the text is an allowed outcome; InDez must refuse it too
  }
  try {
    const std::int32_t value = InDez(text);
    FUZZ_REQUIRE(value >= 0 && bits.has_value());
    FUZZ_REQUIRE(bits->empty() ? value == 0 : BaseConvert(*bits, 2, 10) == std::to_string(value));
    const std::string hex = InHex(value);
    FUZZ_REQUIRE(hex.size() % 2 == 0 && InDez(hex) == value);
  } catch (const RoutineFailure&) {
    return; // refusing the text is an allowed outcome
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2)
    return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  checkBaseConvert(text, data[0], data[1]);
  checkNumbers(text);
  checkHex(text);
  std::int64_t value = 0;
  std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
  const std::string hex = InHex(value);
  FUZZ_REQUIRE(hex.size() % 2 == 0 && hex.size() <= 16);
  FUZZ_REQUIRE(hex.find_first_not_of("0123456789ABCDEF") == std::string::npos);
  FUZZ_REQUIRE(std::stoull(hex, nullptr, 16) == static_cast<std::uint64_t>(value));
  // No pair of leading zeros beyond the first.
  FUZZ_REQUIRE(hex.size() == 2 || hex.compare(0, 2, "00") != 0);
  return 0;
}
