/*
 * Checks the number and text conversions of NumberText.h against tables of literal expectations.
 * The tests walk a list of rows and compare the result for the row with the value written beside
 * it, so a new case is usually one more row. Three ways of failing are pinned down: BaseConvert
 * answers with the text Error, InDez, HexInBin and the textTo functions throw RoutineFailure, and
 * parseNumber and parseByte return an empty optional. The rows cluster around the limits of a
 * byte, an int32 and the doubles that still hold whole numbers exactly.
 */
#include "numtext/NumberText.h"

#include "platform/RoutineFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vendrel {
namespace {

// Each row holds the call as written, its result as text and the expected text; the results
// are computed while the table is built, so a throwing call fails the test at once.
struct CallRow {
  // Printed on a failure, because the assertion in the loop has the same source line for every
  // row.
  std::string call;
  std::string actual;
  std::string expected;
};

// HexInBin writes four bits per digit and keeps leading zeros, so 0221 gives sixteen bits and A
// gives 1010. InHex pads to an even number of digits: 256 is 100 in hexadecimal and comes out as
// 0100. Empty text is accepted here, as no bits by HexInBin and as 0 by InDez.
TEST(NumberText, PlainValuesOfHexInBinInHexInDez) {
  const std::vector<CallRow> rows = {
      {"HexInBin(\"1F\")", HexInBin("1F"), "00011111"},
      {"HexInBin(\"0221\")", HexInBin("0221"), "0000001000100001"},
      {"HexInBin(\"A\")", HexInBin("A"), "1010"},
      {"HexInBin(\"\")", HexInBin(""), ""},
      {"InHex(0)", InHex(0), "00"},
      {"InHex(5)", InHex(5), "05"},
      {"InHex(255)", InHex(255), "FF"},
      {"InHex(256)", InHex(256), "0100"},
      {"InHex(4096)", InHex(4096), "1000"},
      {"InHex(65536)", InHex(65536), "010000"},
      {"InDez(\"\")", std::to_string(InDez("")), "0"},
      {"InDez(\"A\")", std::to_string(InDez("A")), "10"},
      {"InDez(\"1F\")", std::to_string(InDez("1F")), "31"},
  };
  for (const CallRow& row : rows) {
    EXPECT_EQ(row.actual, row.expected) << row.call;
  }
}

// Negative input to InHex shows its 64-bit two's complement pattern, so -1 becomes sixteen F
// digits. The nine digits of 0xABCDEF012 gain one zero to stay even. For InDez the value counts
// and not the length of the text: 7FFFFFFF passes even behind fourteen zeros.
TEST(NumberText, BeyondTheCallersRange) {
  const std::vector<CallRow> rows = {
      {"HexInBin(\"ff\")", HexInBin("ff"), "11111111"},
      {"HexInBin(\"09aF\")", HexInBin("09aF"), "0000100110101111"},
      {"InHex(0xFFFFFF)", InHex(0xFFFFFF), "FFFFFF"},
      {"InHex(0x1000000)", InHex(0x1000000), "01000000"},
      {"InHex(0xABCDEF012)", InHex(0xABCDEF012), "0ABCDEF012"},
      {"InHex(-1)", InHex(-1), "FFFFFFFFFFFFFFFF"},
      {"InHex(int64 min)", InHex(std::numeric_limits<std::int64_t>::min()), "8000000000000000"},
      {"InHex(int64 max)", InHex(std::numeric_limits<std::int64_t>::max()), "7FFFFFFFFFFFFFFF"},
      {"InDez(\"ff\")", std::to_string(InDez("ff")), "255"},
      {"InDez(\"7FFFFFFF\")", std::to_string(InDez("7FFFFFFF")), "2147483647"},
      {"InDez(leading zeros)", std::to_string(InDez("000000000000007FFFFFFF")), "2147483647"},
  };
  for (const CallRow& row : rows) {
    EXPECT_EQ(row.actual, row.expected) << row.call;
  }
}

TEST(NumberText, InDezAndHexInBinThrowOnBadText) {
  // The NUL row is built with an explicit length, since a plain literal would convert to an empty
  // string, which both functions accept.
  const std::vector<std::string> texts = {
      "G", "1g", " 1", "1 ", "-1", "+1", "&H1", "1.0", "\xC4", std::string(1, '\0'),
  };
  for (const std::string& text : texts) {
    EXPECT_THROW(InDez(text), RoutineFailure) << '"' << text << '"';
    EXPECT_THROW(HexInBin(text), RoutineFailure) << '"' << text << '"';
  }
  // Values that do not fit a non-negative int32 are refused rather than wrapped to negative.
  for (const std::string& text :
       std::vector<std::string>{"80000000", "FFFFFFFF", "100000000", std::string(400, 'F')}) {
    // 80000000 is 2^31, one more than the largest value accepted above. 100000000 is 2^32, whose
    // low 32 bits are all zero, so a check made only after truncation would miss it.
    EXPECT_THROW(InDez(text), RoutineFailure) << text;
  }
}

struct ConvertRow {
  std::string numIn;
  std::uint8_t baseIn;
  std::uint8_t baseOut;
  std::string expected;
};

// The radixes are widened to int for the message because a stream prints a std::uint8_t as a
// character.
void expectConversions(const std::vector<ConvertRow>& rows) {
  for (const ConvertRow& row : rows) {
    EXPECT_EQ(BaseConvert(row.numIn, row.baseIn, row.baseOut), row.expected)
        << '"' << row.numIn << "\" " << int{row.baseIn} << " -> " << int{row.baseOut};
  }
}

// Input digits may be of either case, while output letters are capitals. A digit must be below its
// radix, so 12 is refused in radix 2. The text Error converts to Error again, so a failed result
// fed into a second radix 10 conversion stays visible as a failure.
TEST(NumberText, BaseConvertPlainValues) {
  expectConversions({
      {"201E3C", 16, 10, "2104892"}, {"33", 10, 2, "100001"},
      {"00000010", 2, 10, "2"},      {"0", 10, 2, "0"},
      {"000", 10, 2, "0"},           {"ff", 16, 10, "255"},
      {"255", 10, 16, "FF"},         {"Z", 36, 10, "35"},
      {"35", 10, 36, "Z"},           {"1000", 10, 2, "1111101000"},
      {"12", 2, 10, "Error"},        {"", 10, 2, "Error"},
      {"1.5", 10, 2, "Error"},       {"-1", 10, 2, "Error"},
      {" 5", 10, 2, "Error"},        {"5", 1, 10, "Error"},
      {"5", 10, 0, "Error"},         {"5", 10, 37, "Error"},
      {"Error", 10, 2, "Error"},
  });
}

// The accepted radixes run from 2 to 36 on both sides. The largest power of two a double can hold
// is 2^1023, written as 8 and 255 zeros in radix 16 or as 1 and 1023 zeros in radix 2; one more
// binary zero makes 2^1024 and gives Error. FFFFFFFFFFFFF800 is 2^64 - 2^11, which has exactly 53
// leading one bits and so survives unrounded.
TEST(NumberText, BaseConvertBoundsAndRejection) {
  const std::string maxExact = "9007199254740991"; // 2^53 - 1
  expectConversions({
      // Radix 1 has no digit for a non-zero value, and zero is refused with it.
      {"0", 10, 1, "Error"},
      {"5", 10, 1, "Error"},
      {"5", 0, 10, "Error"},
      {"5", 37, 10, "Error"},
      {"5", 255, 10, "Error"},
      {"z", 36, 10, "35"},
      {"zz", 36, 36, "ZZ"},
      {"A", 10, 2, "Error"},
      {"G", 16, 10, "Error"},
      {"10", 36, 2, "100100"},
      {"1-", 10, 2, "Error"},
      {"5 ", 10, 2, "Error"},
      {"\xE9", 16, 10, "Error"},
      {maxExact, 10, 10, maxExact},
      {maxExact, 10, 16, "1FFFFFFFFFFFFF"},
      {maxExact, 10, 2, std::string(53, '1')},
      {"1FFFFFFFFFFFFF", 16, 10, maxExact},
      {std::string(400, '0') + "1", 10, 2, "1"},
      // Whole doubles above 2^53 come out exactly in a power-of-two radix.
      {"FFFFFFFFFFFFF800", 16, 16, "FFFFFFFFFFFFF800"},
      {"8" + std::string(255, '0'), 16, 2, "1" + std::string(1023, '0')},
      // Beyond the double range.
      {std::string(400, '9'), 10, 2, "Error"},
      {"1" + std::string(1023, '0'), 2, 16, "8" + std::string(255, '0')},
      {"1" + std::string(1024, '0'), 2, 10, "Error"},
  });
}

TEST(NumberText, BaseConvertRoundTripsInEveryRadix) {
  // Covers the digit letters of every radix and the exact range up to 2^53 - 1.
  const std::vector<std::string> values = {"0", "1", "35", "36", "2104892", "9007199254740991"};
  for (std::uint8_t radix = 2; radix <= 36; ++radix) {
    for (const std::string& value : values) {
      // The values carry no leading zeros, because the way back yields the shortest spelling and
      // would not restore them. In radix 36, for instance, 36 is written as 10 and read back as
      // 36.
      const std::string written = BaseConvert(value, 10, radix);
      EXPECT_EQ(BaseConvert(written, radix, 10), value) << value << " in radix " << int{radix};
    }
  }
}

TEST(NumberText, BaseConvertAboveExactRangeGivesDigitsOfTheRightSize) {
  // A level of sixteen or more digits lies beyond exact doubles: the text must still be a
  // number of the same size whose leading digits are right.
  struct Row {
    std::string numIn;
    std::uint8_t baseOut;
    // The exact number of digits: 10^300 needs 301 in radix 10, 997 in radix 2 (300 * log2(10) is
    // about 996.6) and 193 in radix 36.
    std::size_t length;
    // Kept shorter than the full result where rounding shows in the last digits. 9007199254740993
    // is 2^53 + 1, which no double holds, so just its first fifteen digits are compared.
    std::string leading;
  };
  const std::vector<Row> rows = {
      {"9007199254740993", 10, 16, "900719925474099"},
      {"18446744073709551615", 10, 20, "1844674407370955"},
      {"1" + std::string(300, '0'), 10, 301, "1000000000000000"},
      {"1" + std::string(300, '0'), 2, 997, "1"},
      {"1" + std::string(300, '0'), 36, 193, ""},
  };
  for (const Row& row : rows) {
    const std::string text = BaseConvert(row.numIn, 10, row.baseOut);
    EXPECT_EQ(text.size(), row.length)
        << row.numIn.size() << " digits to radix " << int{row.baseOut};
    EXPECT_TRUE(text.starts_with(row.leading)) << text;
    // The digits allowed in a radix are the first baseOut characters of the alphabet, 01 for radix
    // 2. Finding no character outside that set proves that every digit is valid.
    EXPECT_EQ(text.find_first_not_of(
                  std::string_view("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(0, row.baseOut)),
              std::string::npos)
        << text;
  }
}

// Expected results of the text conversions; nullopt where the text gives no number or no byte.
struct NumberRow {
  std::string text;
  // The value before rounding; an empty optional is different from 0, which is a valid result.
  std::optional<double> number;
  // The same value rounded to a whole number, held as int so that a failure prints a number.
  std::optional<int> byte;
};

// Hexadecimal needs a capital &H, at least one digit and a value below 2^52. Decimal text needs
// digits on both sides of a point and takes no sign, blank or exponent. A byte is rounded with
// halves going to the even neighbour, so 1.5 and 2.5 both give 2 and 254.5 gives 254. The range
// check follows the rounding: 255.49 fits as 255, but 255.5 becomes 256 and is refused. A fraction
// too small for a double reads as 0, while a number too large is no number.
TEST(NumberText, TextToNumberAndByte) {
  const std::vector<NumberRow> rows = {
      {"&H64", 100, 100},
      {"&HFF", 255, 255},
      {"&Hff", 255, 255},
      {"&H0aB", 171, 171},
      {"&H100", 256, std::nullopt},
      {"&H", std::nullopt, std::nullopt},
      {"&h5", std::nullopt, std::nullopt},
      {"&H-5", std::nullopt, std::nullopt},
      {"&H+5", std::nullopt, std::nullopt},
      {"&H 5", std::nullopt, std::nullopt},
      {"&H5 ", std::nullopt, std::nullopt},
      {"&H1.5", std::nullopt, std::nullopt},
      {"&HG", std::nullopt, std::nullopt},
      {"&H&H5", std::nullopt, std::nullopt},
      {"&HFFFFFFFFFFFFF", 4503599627370495.0, std::nullopt}, // 2^52 - 1
      {"&H10000000000000", std::nullopt, std::nullopt},      // 2^52
      {"&H" + std::string(400, '0') + "7", 7, 7},
      {"&H" + std::string(400, 'F'), std::nullopt, std::nullopt},
      {"0", 0, 0},
      {"007", 7, 7},
      {"010", 10, 10},
      {"0.5", 0.5, 0},
      {"1.5", 1.5, 2},
      {"2.5", 2.5, 2},
      {"3.5", 3.5, 4},
      {"2.5000000001", 2.5000000001, 3},
      {"254.5", 254.5, 254},
      {"255.49", 255.49, 255},
      {"255.5", 255.5, std::nullopt},
      {"256", 256, std::nullopt},
      {"1000", 1000, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"Error", std::nullopt, std::nullopt},
      {"-0.4", std::nullopt, std::nullopt},
      {"-0", std::nullopt, std::nullopt},
      {"+5", std::nullopt, std::nullopt},
      {" 5", std::nullopt, std::nullopt},
      {"5 ", std::nullopt, std::nullopt},
      {"5\t", std::nullopt, std::nullopt},
      {"5.", std::nullopt, std::nullopt},
      {".5", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"1.2.3", std::nullopt, std::nullopt},
      {"1,5", std::nullopt, std::nullopt},
      {"1e2", std::nullopt, std::nullopt},
      {"1E2", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},
      {"5" + std::string(1, '\0'), std::nullopt, std::nullopt},
      {std::string(400, '0') + "7", 7, 7},
      {"0." + std::string(400, '0') + "1", 0, 0},
      {std::string(400, '9'), std::nullopt, std::nullopt},
      {std::string(400, '9') + ".5", std::nullopt, std::nullopt},
  };
  for (const NumberRow& row : rows) {
    SCOPED_TRACE('"' + row.text + '"');
    EXPECT_EQ(parseNumber(row.text), row.number);
    const std::optional<std::uint8_t> byte = parseByte(row.text);
    EXPECT_EQ(byte ? std::optional<int>(*byte) : std::nullopt, row.byte);
    // Tests whether a number is present, not whether it is non-zero, so the rows for 0 also take
    // this branch. The throwing function must agree with parseNumber on each row.
    if (row.number) {
      EXPECT_EQ(textToNumber(row.text), *row.number);
    } else {
      EXPECT_THROW(textToNumber(row.text), RoutineFailure);
    }
    if (row.byte) {
      EXPECT_EQ(int{textToByte(row.text)}, *row.byte);
    } else {
      EXPECT_THROW(textToByte(row.text), RoutineFailure);
    }
  }
}

// Halves go to the even neighbour here too: 2.5 gives 2 and 3.5 gives 4. The top is 2^53 - 1,
// because from 2^53 on different texts share one double: 9007199254740993 reads as
// 9007199254740992, and the two could not be told apart.
TEST(NumberText, TextToWholeNumber) {
  struct Row {
    std::string text;
    std::optional<std::int64_t> value;
  };
  const std::vector<Row> rows = {
      {"&H25479F", 0x25479F},
      {"1000", 1000},
      {"0001000", 1000},
      {"2.5", 2},
      {"3.5", 4},
      {"&HFFFFFFFFFFFFF", 0xFFFFFFFFFFFFF},
      {"9007199254740991", 9007199254740991},   // 2^53 - 1
      {"9007199254740991.4", 9007199254740991}, // the nearest double is 2^53 - 1
      {"9007199254740992", std::nullopt},       // 2^53
      {"9007199254740993", std::nullopt},       // reads as 2^53
      {"1" + std::string(300, '0'), std::nullopt},
      {"-1", std::nullopt},
      {"", std::nullopt},
      {"&H", std::nullopt},
      {"Error", std::nullopt},
  };
  for (const Row& row : rows) {
    if (row.value) {
      EXPECT_EQ(textToWholeNumber(row.text), *row.value) << row.text;
    } else {
      EXPECT_THROW(textToWholeNumber(row.text), RoutineFailure) << row.text;
    }
  }
}

} // namespace
} // namespace vendrel
