#include "cli/InputFile.h"

#include "cli/CliError.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace vendrel::cli {

std::string readInputFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error))
    throw CliError(file, std::filesystem::exists(file, error) ? "is not a regular file"
                                                              : "cannot be opened (no such file)");
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  if (!stream)
    throw CliError(file, "cannot be read");
  return std::move(text).str();
}

} // namespace vendrel::cli
