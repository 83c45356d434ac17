#pragma once

#include <string>
#include <string_view>

namespace vendrel::cli {

// A name as a file name takes it: lower case a-z and 0-9 kept, ♀ as "f" and ♂ as "m" set off
// as words of their own, every other character (an unknown byte written "\xNN" too) a '-',
// one '-' for a run of them and none at either end: "MR. MIME" -> "mr-mime",
// "NIDORAN♀" -> "nidoran-f".
std::string fileNameWord(std::string_view name);

// The name of a picture table entry beyond the species (412 the Egg, then Unown B to Z, "!"
// and "?"); empty for an index of a species.
std::string extraPictureName(int index);

// "NNN-name" for a picture index and its name's file form, or "NNN" for a name that leaves
// nothing.
std::string spriteFileStem(int index, std::string_view nameWord);

} // namespace vendrel::cli
