/*
 * Loads the whole text into memory, then cuts fields out of it by moving one cursor, position_.
 * Both ways of building a reader skip the byte-order mark and then the empty lines, and nextField
 * skips empty lines again after its field. The cursor therefore rests either before a further
 * field or at the end of the text, which is what lets atEnd be a plain comparison and
 * readAllFields loop on it.
 */
#include "platform/FieldReader.h"

#include "platform/RoutineFailure.h"

#include <algorithm>
#include <fstream>
#include <new>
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
    throw RoutineFailure("is missing or is not a file");
  if (static_cast<std::uintmax_t>(info.st_size) > maxFileBytes)
    throw RoutineFailure("is larger than 16 MiB");
  try {
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
      throw RoutineFailure("cannot be opened");
    // Read at most one byte past the limit, so that a file grown since stat() is refused too.
    text_.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    // A read that comes up short ends the loop. A 100-byte file gets a 101-byte buffer, so the
    // first read meets the end and leaves filled at 100.
    while (stream) {
      if (filled == text_.size()) {
        if (text_.size() > maxFileBytes)
          throw RoutineFailure("is larger than 16 MiB");
        // Only a file that grew gets here. The cap of one byte past the limit means that a full
        // buffer of that size proves the file too large.
        text_.resize(std::min<std::size_t>(text_.size() * 2, maxFileBytes + 1));
      }
      stream.read(text_.data() + filled, static_cast<std::streamsize>(text_.size() - filled));
      filled += static_cast<std::size_t>(stream.gcount());
    }
    // Reaching the end also sets the fail state, so only bad() tells a real read error from a
    // normal end.
    if (stream.bad())
      throw RoutineFailure("cannot be read");
    if (filled > maxFileBytes)
      throw RoutineFailure("is larger than 16 MiB");
    text_.resize(filled);
  } catch (const std::bad_alloc&) {
    throw RoutineFailure("cannot be read (not enough memory)");
  }
  skipByteOrderMark();
  skipEmptyLines();
}

FieldReader FieldReader::fromText(std::string text) {
  FieldReader reader;
  reader.text_ = std::move(text);
  reader.skipByteOrderMark();
  reader.skipEmptyLines();
  return reader;
}

void FieldReader::skipByteOrderMark() {
  if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0)
    position_ = 3;
}

bool FieldReader::atLineBreak() const {
  return position_ < text_.size() && isLineBreakChar(text_[position_]);
}

void FieldReader::skipLineBreak() {
  // The LF test follows the CR test, so CR LF counts as one break.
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
    // The blanks before the text stay unread here; nextField drops them.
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
    // The search does not stop at line breaks, so a quoted field may span lines, and without a
    // closing quote it takes the rest of the text. From "a,b" x,c the field is a,b and the x is
    // dropped.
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
    // In a,,b the probe stops at the second comma, so the next call returns an empty field.
    if (probe >= text_.size() || isLineBreakChar(text_[probe]))
      position_ = probe;
  }
  // This also consumes the line break that ended the field, since the rest of that line now looks
  // empty.
  skipEmptyLines();
  return field;
}

std::vector<std::string> readAllFields(const std::filesystem::path& path) {
  FieldReader reader(path);
  try {
    std::vector<std::string> fields;
    while (!reader.atEnd())
      fields.push_back(reader.nextField());
    return fields;
  } catch (const std::bad_alloc&) {
    throw RoutineFailure("cannot be read (not enough memory)");
  }
}

} // namespace vendrel
