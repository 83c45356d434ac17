#include "cli/JsonInput.h"

#include "cli/CliError.h"
#include "cli/ShownText.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vendrel::cli {

namespace {

using Json = nlohmann::json;

// Walks the document as events, keeping the path to the current value, and stops at the
// first place that nests too deep or repeats a key.
class StructureCheck : public nlohmann::json_sax<Json> {
public:
  std::optional<std::string> problem;
  std::size_t failedAt = 0; // the byte of a syntax error
  bool syntaxError = false;

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_array() override { return close(); }
  bool key(string_t& key) override {
    if (!count())
      return false;
    Level& level = levels_.back();
    ++level.members;
    if (const auto [found, added] = level.keys.emplace(key, level.members); !added) {
      problem = pointer(levels_.size() - 1) + ": the key " + inQuotes(key) +
                " is there twice in one object " + "(members " + std::to_string(found->second) +
                " and " + std::to_string(level.members) + ")";
      return false;
    }
    level.key = key;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    syntaxError = true;
    failedAt = position;
    return false;
  }

private:
  struct Level {
    bool array;
    std::size_t index = 0;   // the next element of an array
    std::size_t members = 0; // the members of an object so far
    std::string key;         // the current member of an object
    std::map<std::string, std::size_t, std::less<>> keys;
  };

  // The pointer of the value being read, or of the object or array of the given level.
  std::string pointer(std::size_t levels = std::string::npos) const {
    std::string text;
    for (std::size_t i = 0; i < levels_.size() && i < levels; ++i)
      text = levels_[i].array ? text + "/" + std::to_string(levels_[i].index)
                              : jsonPointer(text, levels_[i].key);
    return text;
  }
  bool count() {
    if (++values_ <= mostValues)
      return true;
    problem = pointer() + ": the document holds more than " + std::to_string(mostValues) +
              " values and keys, far more than an export of every species";
    return false;
  }
  bool value() {
    if (!count())
      return false;
    if (!levels_.empty() && levels_.back().array)
      ++levels_.back().index;
    return true;
  }
  bool open(bool array) {
    if (!count())
      return false;
    if (static_cast<int>(levels_.size()) >= deepestJsonNesting) {
      problem = pointer() + ": nests deeper than " + std::to_string(deepestJsonNesting) +
                " objects and arrays";
      return false;
    }
    levels_.emplace_back();
    levels_.back().array = array;
    return true;
  }
  bool close() {
    levels_.pop_back();
    if (!levels_.empty() && levels_.back().array)
      ++levels_.back().index;
    return true;
  }

  std::vector<Level> levels_;
  std::size_t values_ = 0;

public:
  std::size_t mostValues = mostJsonValues;
};

} // namespace

std::string jsonPointer(const std::string& parent, std::string_view key) {
  std::string escaped;
  for (const char c : key)
    escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return parent + "/" + shownText(escaped);
}

Json parseJsonInput(const std::filesystem::path& file, const std::string& text,
                    std::size_t mostValues) {
  StructureCheck check;
  check.mostValues = mostValues;
  if (!Json::sax_parse(text, &check)) {
    if (check.problem)
      throw CliError(file, *check.problem);
    throw CliError(file, "is no JSON document (at byte " + std::to_string(check.failedAt) + ")");
  }
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& failure) {
    throw CliError(file, "is no JSON document (at byte " + std::to_string(failure.byte) + ")");
  }
}

} // namespace vendrel::cli
