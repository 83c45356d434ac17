#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::cli {

// Writes JSON as it goes, appended to a text, laid out as the JSON library's dump with an
// indent of two spaces writes a document: one member or element a line, "{}" and "[]" for
// empty ones. Strings are escaped by the library (invalid UTF-8 replaced), so that the text
// is what a document of the same values would dump, without the document in memory.
class JsonWriter {
public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void beginObject() { open('{', '}'); }
  void beginArray() { open('[', ']'); }
  void end();
  // The member's key; its value follows.
  void key(std::string_view name);

  void value(std::uint64_t number);
  void value(std::int64_t number);
  void value(std::uint32_t number) { value(std::uint64_t{number}); }
  void value(int number) { value(std::int64_t{number}); }
  void value(bool flag);
  void value(std::string_view text);
  void value(const char* text) { value(std::string_view(text)); }
  void value(const std::string& text) { value(std::string_view(text)); }
  void null();

  template <typename Value> void member(std::string_view name, const Value& value) {
    key(name);
    this->value(value);
  }

private:
  struct Level {
    char close;
    bool any = false;
  };
  void open(char opening, char closing);
  // What comes before a value: nothing after a key, else the separator and indent of an
  // array's element.
  void place();
  void quoted(std::string_view text);
  // A line break and the indent of the current level, after a comma when comma is set.
  void breakLine(bool comma);

  std::string& out_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

} // namespace vendrel::cli
