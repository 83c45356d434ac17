#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vendrel::cli {

// A command that cannot do what was asked: the file it concerns and why. The program prints
// it as one line and exits with status 2.
class CliError : public std::runtime_error {
public:
  CliError(const std::filesystem::path& file, const std::string& reason)
      : std::runtime_error(file.string() + ": " + reason) {}
};

} // namespace vendrel::cli
