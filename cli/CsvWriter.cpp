#include "cli/CsvWriter.h"

namespace vendrel::cli {

void CsvWriter::cell(std::string_view text) {
  if (rowStarted_)
    text_ += ',';
  rowStarted_ = true;
  ++cells_;
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    text_ += text;
    return;
  }
  text_ += '"';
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
