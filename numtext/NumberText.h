#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vendrel {

// The four conversions between decimal, hexadecimal and binary digit texts. They hold no
// state and touch no file or control.

// NumIn read in radix BaseIn (2..36, digits 0-9 and A-Z in either case, leading zeros allowed),
// written in radix BaseOut (1..36) in upper case without leading zeros; "Error" for input it
// rejects. Radix 1 has no digit for a non-zero value, so BaseOut 1 always gives "Error". The
// digits are exact below 2^53; above that they follow double rounding, and a value beyond the
// double range gives "Error".
std::string BaseConvert(std::string_view NumIn, std::uint8_t BaseIn, std::uint8_t BaseOut);
// Upper-case hexadecimal text with an even number of digits ("00" to "FF" for a byte). A
// negative value is written as its 64-bit two's complement ("FFFFFFFFFFFFFFFF" for -1).
std::string InHex(std::int64_t DezZahl);
// Hexadecimal text (either case, leading zeros allowed) to a number; the empty text gives 0.
// Throws RoutineFailure on a character that is not a hexadecimal digit or on a value above
// 0x7FFFFFFF, so the result is never negative.
std::int32_t InDez(std::string_view HexZahl);
// Hexadecimal text to binary digits, four per input digit. Throws like InDez.
std::string HexInBin(std::string_view Hexwert);

// Text to number: decimal ("007" is 7, a fractional part allowed) or hexadecimal whole numbers
// after "&H". No sign, no blanks. Empty when the text is not such a number.
//   decimal: one or more digits, optionally "." and one or more digits ("5." and ".5" fail);
//            no exponent; read independently of the locale; beyond the double range it fails,
//            and a fraction too small for any double reads as 0.
//   hexadecimal: "&H" (upper-case H) and one or more digits 0-9, A-F, a-f, value below 2^52.
std::optional<double> parseNumber(std::string_view text);
// As parseNumber, but throws RoutineFailure when the text is not a number.
double textToNumber(std::string_view text);
// Text to byte: the number rounded half to even, which must lie in 0..255.
std::optional<std::uint8_t> parseByte(std::string_view text);
// As parseByte, but throws RoutineFailure when the text gives no byte.
std::uint8_t textToByte(std::string_view text);
// Text to a whole number for file offsets: the number rounded half to even; throws
// RoutineFailure when the text is not a number or the result is 2^53 or more (where a double no
// longer holds every whole number, so the offset could be off).
std::int64_t textToWholeNumber(std::string_view text);

} // namespace vendrel
