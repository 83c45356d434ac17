#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace vendrel {

// The data folder the programs read: the shipped folder, and the user's own folder, whose files
// take the place of the shipped files of the same name, one file at a time.
class DataFolders {
public:
  DataFolders() = default; // unknown: no folder at all
  // One folder alone (--inis DIR, tests): every file comes from it. Implicit, since a plain
  // folder is a data folder without a user's folder.
  DataFolders(std::filesystem::path shipped); // NOLINT(google-explicit-constructor)
  DataFolders(std::filesystem::path shipped, std::filesystem::path user);

  // The file to read for a name inside the data folder ("pokemon.ini", "tables/BPRE.ini"): the
  // user's file when it is there, else the shipped one (which need not exist).
  std::filesystem::path file(const std::filesystem::path& name) const;
  // Whether the file (as file() gives it) is one of the user's folder: a file the user made.
  bool isUsersFile(const std::filesystem::path& file) const;
  // Whether either folder holds a file whose name (without folder) passes the test.
  bool anyFileNamed(const std::function<bool(const std::string&)>& passes) const;
  // For messages: the shipped folder, and the user's folder where it exists ("A or the
  // user's B").
  std::string description() const;

  const std::filesystem::path& shipped() const { return shipped_; }
  const std::filesystem::path& user() const { return user_; } // empty when there is none

private:
  std::filesystem::path shipped_;
  std::filesystem::path user_;
};

// The user's data folder: $XDG_DATA_HOME/vendrel/inis, or ~/.local/share/vendrel/inis when
// XDG_DATA_HOME is unset, empty or relative (the base-directory rules ignore a relative one);
// empty when HOME is not known either. The folder need not exist.
std::filesystem::path userDataFolder();
// The same from the two variables' values (nullptr when unset).
std::filesystem::path userDataFolderFrom(const char* xdgDataHome, const char* home);

// The data folder of an installed or built program: "inis" beside it, with the user's folder.
DataFolders programDataFolders(const std::filesystem::path& programFolder);

} // namespace vendrel
