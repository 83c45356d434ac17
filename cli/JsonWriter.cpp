/*
 * Appends JSON text to the caller's string as the calls arrive, keeping only a stack of open
 * containers and a flag for a key that awaits its value. Values, keys and opening brackets pass
 * through place(), which settles the comma, line break and indent before them. Calls must nest as
 * JSON does, with one end() for each container begun.
 */
#include "cli/JsonWriter.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>

namespace vendrel::cli {

namespace {

// The longest 64-bit integers take 20 characters, so 24 always suffice and the result's error code
// needs no check.
template <typename Number> void appendNumber(std::string& out, Number number) {
  char digits[24];
  const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), number);
  out.append(digits, written.ptr);
}

// Printable ASCII without a quote or backslash: written as it stands.
constexpr std::array<bool, 256> plainBytes = [] {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte < 0x7F; ++byte)
    plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
  return plain;
}();

// Bytes from 0x80 up are not plain, so non-ASCII text takes the library's path; the unsigned cast
// keeps them from becoming negative indexes.
bool isPlain(std::string_view text) {
  bool plain = true;
  for (const char c : text)
    plain &= plainBytes[static_cast<unsigned char>(c)];
  return plain;
}

// A line break after a comma and the indent of the deepest levels, appended in one piece.
constexpr std::size_t deepestIndent = 64;
constexpr std::string_view lineBreaks =
    ",\n                                                                "
    "                                                                ";
static_assert(lineBreaks.size() == 2 + 2 * deepestIndent);

} // namespace

void JsonWriter::place() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty())
    return;
  // The first element finds any unset and gets a line break without a comma.
  Level& level = levels_.back();
  breakLine(level.any);
  level.any = true;
}

void JsonWriter::breakLine(bool comma) {
  const std::size_t depth = levels_.size();
  // Skipping the leading comma leaves the break and indent: at depth 2, five characters without a
  // comma, six with one.
  const std::string_view line = lineBreaks.substr(comma ? 0 : 1);
  if (depth <= deepestIndent) {
    out_.append(line.substr(0, 1 + (comma ? 1 : 0) + 2 * depth));
    return;
  }
  out_.append(line.substr(0, comma ? 2 : 1));
  out_.append(2 * depth, ' ');
}

void JsonWriter::open(char opening, char closing) {
  place();
  out_ += opening;
  levels_.push_back({closing});
}

void JsonWriter::end() {
  // The level is popped first, so the closing bracket lines up with its container's own line.
  const Level level = levels_.back();
  levels_.pop_back();
  if (level.any)
    breakLine(false);
  out_ += level.close;
}

void JsonWriter::key(std::string_view name) {
  place();
  quoted(name);
  out_ += ": ";
  afterKey_ = true;
}

void JsonWriter::value(std::uint64_t number) {
  place();
  appendNumber(out_, number);
}

void JsonWriter::value(std::int64_t number) {
  place();
  appendNumber(out_, number);
}

void JsonWriter::value(bool flag) {
  place();
  out_ += flag ? "true" : "false";
}

void JsonWriter::value(std::string_view text) {
  place();
  quoted(text);
}

void JsonWriter::null() {
  place();
  out_ += "null";
}

void JsonWriter::quoted(std::string_view text) {
  if (isPlain(text)) {
    const std::size_t at = out_.size();
    out_.resize(at + text.size() + 2);
    out_[at] = '"';
    text.copy(out_.data() + at + 1, text.size());
    out_[at + text.size() + 1] = '"';
    return;
  }
  // The library's default handler would throw on invalid UTF-8.
  out_ += nlohmann::json(std::string(text))
              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace vendrel::cli
