#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ByteFile.h"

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

struct ImportOptions {
  std::filesystem::path rom;
  std::vector<std::filesystem::path> files; // the JSON document, CSV files or folders of them
  std::filesystem::path out;                // --out: the new file
  bool inPlace = false;
  bool noBackup = false;
  bool dryRun = false;
  bool repoint = false;
  std::string names = "rom";
};

struct LocateOptions {
  std::filesystem::path rom;
};

// Each returns the exit status (0 done, 1 a difference found); a failure throws CliError.
int runInfo(const InfoOptions& options, const std::filesystem::path& inis, std::ostream& out);
int runExport(const ExportOptions& options, const std::filesystem::path& inis, std::ostream& out,
              std::ostream& err);
int runDiff(const DiffOptions& options, const std::filesystem::path& inis, std::ostream& out);
// Finds the species tables by their structure and prints where, how sure, and the lines of the
// offsets and tables files; CliError when any of the offsets file's four is not resolved.
int runLocate(const LocateOptions& options, const std::filesystem::path& inis, std::ostream& out);
// Status 2 with every problem of the files listed on err (up to 50) and nothing written.
int runImport(const ImportOptions& options, const std::filesystem::path& inis, std::ostream& out,
              std::ostream& err);
// The same through the given file access, which tests replace with a failing one.
int runImport(const ImportOptions& options, const std::filesystem::path& inis, std::ostream& out,
              std::ostream& err, FileOpener& opener);

} // namespace vendrel::cli
