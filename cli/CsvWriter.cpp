#include "cli/CsvWriter.h"

namespace vendrel::cli {

void CsvWriter::cell(std::string_view text) {
  if (rowStarted_)
    text_ += ',';
  rowStarted_ = true;
  ++cells_;
  const bool startsFormula =
      !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
  const std::string_view guard = startsFormula ? "'" : "";
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    text_ += guard;
    text_ += text;
    return;
  }
  text_ += '"';
  text_ += guard;
  for (const char c : text) {
    if (c == '"')
      text_ += '"';
    text_ += c;
  }
  text_ += '"';
}

void CsvWriter::endRow() {
  text_ += "\r\n";
  rowStarted_ = false;
}

} // namespace vendrel::cli
