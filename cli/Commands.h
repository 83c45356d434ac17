#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace vendrel::cli {

struct InfoOptions {
  std::filesystem::path rom;
};

struct ExportOptions {
  std::filesystem::path rom;
  std::string format = "json"; // json or csv
  std::filesystem::path out;   // json: a file (standard output when empty); csv: a folder
  std::string names = "rom";   // rom or lists
  bool all = false;            // species 0 too
  bool force = false;          // export what reads when a check fails
};

struct DiffOptions {
  std::filesystem::path a;
  std::filesystem::path b;
  std::string format = "text"; // text or json
  std::string names = "rom";
  bool all = false;
};

// Each returns the exit status (0 done, 1 a difference found); a failure throws CliError.
int runInfo(const InfoOptions& options, const std::filesystem::path& inis, std::ostream& out);
int runExport(const ExportOptions& options, const std::filesystem::path& inis, std::ostream& out,
              std::ostream& err);
int runDiff(const DiffOptions& options, const std::filesystem::path& inis, std::ostream& out);

} // namespace vendrel::cli
