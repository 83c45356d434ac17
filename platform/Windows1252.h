#pragma once

#include <string>
#include <string_view>

namespace vendrel {

// Decodes 8-bit text (one byte, one character) as Windows-1252 into UTF-8, the way list files
// and ROM header bytes are shown. The five bytes that Windows-1252 leaves undefined map to the
// control characters of the same number, so every byte gives exactly one character.
std::string decodeWindows1252(std::string_view bytes);

} // namespace vendrel
