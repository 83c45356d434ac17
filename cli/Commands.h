#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ByteFile.h"
#include "platform/DataFolders.h"

namespace CLI {
class App;
} // namespace CLI

namespace vendrel::cli {

struct InfoOptions {
  std::filesystem::path rom;
};

struct ExportOptions {
  std::filesystem::path rom;
  std::string format = "json";      // json or csv
  std::filesystem::path out;        // json: a file (standard output when empty); csv: a folder
  std::string names = "rom";        // rom or lists
  bool all = false;                 // species 0 too
  bool force = false;               // export what reads when a check fails
  bool overwrite = false;           // json: replace a file that is there
  std::vector<std::string> species; // --species: these alone, by number or name
};

struct DiffOptions {
  std::filesystem::path a;
  std::filesystem::path b;
  std::string format = "text"; // text or json
  std::string names = "rom";
  bool all = false;
  std::vector<std::string> species; // --species: these alone, and no other bytes compared
};

struct ImportOptions {
  std::filesystem::path rom;
  std::vector<std::filesystem::path> files; // the JSON document, CSV files or folders of them
  std::filesystem::path out;                // --out: the new file
  bool overwrite = false;                   // --out may replace a file that is there
  bool inPlace = false;
  bool noBackup = false;
  bool dryRun = false;
  bool repoint = false;
  bool otherGame = false; // files of another game are read as this one's
  std::string names = "rom";
  std::string freeSpace; // --free-space START-END for --repoint, as given; empty: the tables file's
};

struct LocateOptions {
  std::filesystem::path rom;
  bool write = false; // the offsets and tables files into the user's data folder
  bool force = false; // replacing files of that name there
};

struct RecoverOptions {
  std::filesystem::path rom;
};

struct SpritesOptions {
  std::filesystem::path rom;
  std::filesystem::path out;        // the folder for the PNG files (made if missing)
  std::vector<std::string> species; // numbers or names; every species when empty
  bool progressOnTerminal = false;  // standard error is a terminal: show progress there
};

struct ReportOptions {
  std::filesystem::path rom;
  std::filesystem::path against; // the clean image to compare with; none when empty
  std::filesystem::path out;     // the HTML file
  bool overwrite = false;        // replace a file that is there (never a ROM)
  bool progressOnTerminal = false;
};

// Each returns the exit status (0 done, 1 a difference found); a failure throws CliError.
int runInfo(const InfoOptions& options, const DataFolders& inis, std::ostream& out);
int runExport(const ExportOptions& options, const DataFolders& inis, std::ostream& out,
              std::ostream& err);
// The same through the given file access, which tests replace with a failing one.
int runExport(const ExportOptions& options, const DataFolders& inis, std::ostream& out,
              std::ostream& err, FileOpener& opener);
int runDiff(const DiffOptions& options, const DataFolders& inis, std::ostream& out,
            std::ostream& err);
// Four PNG files per species; a species whose data cannot be read is named on err and the
// others are written, then CliError says how many failed.
int runSprites(const SpritesOptions& options, const DataFolders& inis, std::ostream& err);
// One HTML page of every species, or with --against of each species that differs from the
// clean image; a picture that cannot be read is named on err and left out.
int runReport(const ReportOptions& options, const DataFolders& inis, std::ostream& err);
int runReport(const ReportOptions& options, const DataFolders& inis, std::ostream& err,
              FileOpener& opener);
// Status 2 with every problem of the files listed on err (up to 50) and nothing written.
int runImport(const ImportOptions& options, const DataFolders& inis, std::ostream& out,
              std::ostream& err);
// Undoes an interrupted save of the ROM through its journal, and nothing else.
int runRecover(const RecoverOptions& options, std::ostream& out);
// Finds the species tables by their structure and prints where, how sure, and the lines of the
// offsets and tables files, and with write those files; CliError when any of the offsets
// file's four is not resolved (nothing is written then).
int runLocate(const LocateOptions& options, const DataFolders& inis, std::ostream& out);
// The same through the given file access, which tests replace with a failing one.
int runImport(const ImportOptions& options, const DataFolders& inis, std::ostream& out,
              std::ostream& err, FileOpener& opener);

// A command on the program's command line: its subcommand with every option and its help, and
// the run of what was parsed into them (the exit status; a failure throws CliError).
struct RegisteredCommand {
  CLI::App* command = nullptr;
  std::function<int(const DataFolders& inis, std::ostream& out, std::ostream& err)> run;
};

// Each adds its command to app.
RegisteredCommand registerInfo(CLI::App& app);
RegisteredCommand registerExport(CLI::App& app);
RegisteredCommand registerDiff(CLI::App& app);
RegisteredCommand registerImport(CLI::App& app);
RegisteredCommand registerRecover(CLI::App& app);
RegisteredCommand registerSprites(CLI::App& app);
RegisteredCommand registerLocate(CLI::App& app);
RegisteredCommand registerReport(CLI::App& app);

} // namespace vendrel::cli
