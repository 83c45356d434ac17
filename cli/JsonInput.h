#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace vendrel::cli {

// The deepest nesting of objects and arrays an input document may have; an export's is 5.
inline constexpr int deepestJsonNesting = 64;

// A JSON Pointer one step below parent, the key escaped and shortened as messages show keys.
std::string jsonPointer(const std::string& parent, std::string_view key);

// Parses the document the user named. Throws CliError naming the file when the text is no
// JSON, nests deeper than deepestJsonNesting or gives one key twice in an object, naming the
// JSON Pointer of the place. The depth is checked before any value is built, without recursion.
nlohmann::json parseJsonInput(const std::filesystem::path& file, const std::string& text);

} // namespace vendrel::cli
