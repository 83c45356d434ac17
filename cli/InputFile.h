#pragma once

#include <filesystem>
#include <string>

namespace vendrel::cli {

// Reads a whole input file the user named (a CSV file or the JSON document). Throws CliError
// naming the file when it is missing, no regular file, or cannot be read.
std::string readInputFile(const std::filesystem::path& file);

} // namespace vendrel::cli
