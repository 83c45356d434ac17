#include "platform/FieldReader.h"

#include "platform/RoutineFailure.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace vendrel {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
bool isLineBreakChar(char c) {
  return c == '\r' || c == '\n';
}

} // namespace

FieldReader::FieldReader(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    throw RoutineFailure("not a readable file");
  std::ifstream stream(path, std::ios::binary);
  if (!stream)
    throw RoutineFailure("cannot open");
  text_.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  if (stream.bad())
    throw RoutineFailure("cannot read");
  skipEmptyLines();
}

FieldReader FieldReader::fromText(std::string text) {
  FieldReader reader;
  reader.text_ = std::move(text);
  reader.skipEmptyLines();
  return reader;
}

bool FieldReader::atLineBreak() const {
  return position_ < text_.size() && isLineBreakChar(text_[position_]);
}

void FieldReader::skipLineBreak() {
  if (position_ < text_.size() && text_[position_] == '\r')
    ++position_;
  if (position_ < text_.size() && text_[position_] == '\n')
    ++position_;
}

// Moves past lines that hold only blanks, so that the end test after a field sees the end of
// the file even when blank lines follow the last name.
void FieldReader::skipEmptyLines() {
  for (;;) {
    std::size_t probe = position_;
    while (probe < text_.size() && isBlank(text_[probe]))
      ++probe;
    if (probe >= text_.size()) {
      position_ = probe;
      return;
    }
    if (!isLineBreakChar(text_[probe]))
      return;
    position_ = probe;
    skipLineBreak();
  }
}

std::string FieldReader::nextField() {
  while (position_ < text_.size() && isBlank(text_[position_]))
    ++position_;
  std::string field;
  if (position_ < text_.size() && text_[position_] == '"') {
    const std::size_t close = text_.find('"', position_ + 1);
    const std::size_t end = close == std::string::npos ? text_.size() : close;
    field = text_.substr(position_ + 1, end - position_ - 1);
    position_ = close == std::string::npos ? text_.size() : close + 1;
    while (position_ < text_.size() && text_[position_] != ',' && !atLineBreak())
      ++position_;
  } else {
    const std::size_t start = position_;
    while (position_ < text_.size() && text_[position_] != ',' && !atLineBreak())
      ++position_;
    std::size_t end = position_;
    while (end > start && isBlank(text_[end - 1]))
      --end;
    field = text_.substr(start, end - start);
  }
  if (position_ < text_.size() && text_[position_] == ',') {
    ++position_;
    // A comma that closes a line adds no field of its own.
    std::size_t probe = position_;
    while (probe < text_.size() && isBlank(text_[probe]))
      ++probe;
    if (probe >= text_.size() || isLineBreakChar(text_[probe]))
      position_ = probe;
  }
  skipEmptyLines();
  return field;
}

std::vector<std::string> readAllFields(const std::filesystem::path& path) {
  FieldReader reader(path);
  std::vector<std::string> fields;
  while (!reader.atEnd())
    fields.push_back(reader.nextField());
  return fields;
}

} // namespace vendrel
