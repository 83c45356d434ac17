#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vendrel::cli {

// The largest input file read: an export of every species is a few MiB.
inline constexpr std::uintmax_t largestInputFile = 64u << 20;

// Reads a whole input file the user named (a CSV file or the JSON document). Throws CliError
// naming the file when it is missing, no regular file, larger than largestInputFile (before a
// byte is read), or cannot be read.
std::string readInputFile(const std::filesystem::path& file);

} // namespace vendrel::cli
