#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace vendrel::cli {

// The deepest nesting of objects and arrays an input document may have; an export's is 7.
inline constexpr int deepestJsonNesting = 64;
// The most values and keys a document may hold: five times an export of every species, so a
// document built in memory stays within a few times the file's size.
inline constexpr std::size_t mostJsonValues = 1'000'000;

// A JSON Pointer one step below parent, the key escaped and shortened as messages show keys.
std::string jsonPointer(const std::string& parent, std::string_view key);

// Parses the document the user named. Throws CliError naming the file when the text is no
// JSON, nests deeper than deepestJsonNesting, holds more than mostValues or gives one key
// twice in an object, naming the JSON Pointer of the place. The depth is checked before any value
// is built, without recursion.
nlohmann::json parseJsonInput(const std::filesystem::path& file, const std::string& text,
                              std::size_t mostValues = mostJsonValues);

} // namespace vendrel::cli
