#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vendrel {

// Reads a list file or a game offsets file field by field. The file is 8-bit text; a field ends
// at a comma or a line break (CR LF, LF or CR). Blanks (space, tab) in front of a field and after
// an unquoted field are not part of it. A field that begins with a double quote ends at the next
// double quote, so it may hold commas; whatever follows the closing quote up to the next comma or
// line break is dropped. A line that holds nothing but blanks holds no field and is skipped; two
// commas in a row give an empty field; a comma right before a line break or the end of the file
// adds no field. A UTF-8 byte-order mark at the start, as text editors write one, is skipped.
// Fields are returned as raw bytes; decode them with decodeWindows1252.
class FieldReader {
public:
  // No list or offsets file comes near this size; a larger file is refused unread.
  static constexpr std::uintmax_t maxFileBytes = 16u << 20;

  // Throws RoutineFailure, whose text says why ("is larger than 16 MiB"), when the file is not
  // a regular file, cannot be opened or read, is larger than maxFileBytes, or memory runs out.
  explicit FieldReader(const std::filesystem::path& path);
  // Builds a reader over text already in memory.
  static FieldReader fromText(std::string text);

  // True when no further field follows.
  bool atEnd() const { return position_ >= text_.size(); }
  // Reads the next field; at the end it returns the empty text.
  std::string nextField();

private:
  FieldReader() = default;
  void skipByteOrderMark();
  void skipEmptyLines();
  bool atLineBreak() const;
  void skipLineBreak();
  std::string text_;
  std::size_t position_ = 0;
};

// Every field of a file in order, as raw bytes. Throws RoutineFailure when it cannot be read,
// also when memory runs out.
std::vector<std::string> readAllFields(const std::filesystem::path& path);

} // namespace vendrel
