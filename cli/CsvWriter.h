#pragma once

#include <string>
#include <string_view>

namespace vendrel::cli {

// Builds CSV text as RFC 4180 has it: cells separated by commas, rows ended by CR LF, and a
// cell that holds a comma, a double quote or a line break enclosed in double quotes, with each
// double quote inside doubled. A cell that begins with = + - @ or a tab would start a formula
// in a spreadsheet (names come from the ROM, which anyone may have written), so it is written
// with an apostrophe in front, which spreadsheets show as text and do not show.
class CsvWriter {
public:
  void cell(std::string_view text);
  void cell(std::uint32_t number);
  void endRow();
  const std::string& text() const { return text_; }
  std::size_t cells() const { return cells_; }

private:
  std::string text_;
  bool rowStarted_ = false;
  std::size_t cells_ = 0;
};

} // namespace vendrel::cli
