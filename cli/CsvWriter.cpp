/*
 * Appends cells to one growing text, where rowStarted_ tells whether a comma is due before the
 * next cell and endRow clears it.
 */
#include "cli/CsvWriter.h"

#include <array>
#include <charconv>

namespace vendrel::cli {

namespace {

// The bytes that make a cell quoted: a comma, a double quote, a line break.
constexpr std::array<bool, 256> quotedBytes = [] {
  std::array<bool, 256> quoted{};
  // The cast matters in each lookup too: a byte of 0x80 or more may be a negative char.
  for (const char c : {',', '"', '\r', '\n'})
    quoted[static_cast<unsigned char>(c)] = true;
  return quoted;
}();

bool needsQuotes(std::string_view text) {
  bool needs = false;
  for (const char c : text)
    needs |= quotedBytes[static_cast<unsigned char>(c)];
  return needs;
}

} // namespace

void CsvWriter::cell(std::string_view text) {
  if (rowStarted_)
    text_ += ',';
  rowStarted_ = true;
  ++cells_;
  // An empty cell gets a zero byte here, which matches no formula sign.
  const char first = text.empty() ? '\0' : text[0];
  const bool startsFormula = first == '=' || first == '+' || first == '-' || first == '@' ||
                             first == '\t' || first == '\r';
  const std::string_view guard = startsFormula ? "'" : "";
  if (!needsQuotes(text)) {
    text_ += guard;
    text_ += text;
    return;
  }
  // The guard goes inside the quotes: =1,2 is written as "'=1,2".
  text_ += '"';
  text_ += guard;
  for (const char c : text) {
    if (c == '"')
      text_ += '"';
    text_ += c;
  }
  text_ += '"';
}

void CsvWriter::cell(std::uint32_t number) {
  // Digits alone: never quoted, never taken for a formula.
  if (rowStarted_)
    text_ += ',';
  rowStarted_ = true;
  ++cells_;
  // The largest value, 4294967295, has ten digits, so to_chars cannot run out of room and its
  // error code needs no look.
  char digits[16];
  text_.append(digits, std::to_chars(std::begin(digits), std::end(digits), number).ptr);
}

void CsvWriter::endRow() {
  text_ += "\r\n";
  rowStarted_ = false;
}

} // namespace vendrel::cli
