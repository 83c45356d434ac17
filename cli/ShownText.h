#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vendrel::cli {

// The most characters of a cell, value or key a message shows.
inline constexpr std::size_t shownCharacters = 60;

// Text from an input file as a message may show it: at most shownCharacters characters, then
// "..."; control bytes and bytes that are not UTF-8 as \xNN, so nothing raw reaches a terminal.
std::string shownText(std::string_view text);

// shownText in double quotes.
std::string inQuotes(std::string_view text);

// The length of the UTF-8 sequence that starts at text[at], or 0 when none starts there.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

} // namespace vendrel::cli
