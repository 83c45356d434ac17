/*
 * Chooses between a shipped data folder and an optional user folder, looking at the disk anew on
 * each query. An empty user path stands for no user folder, and the lookups test for it first. The
 * program's folders are built from the environment, whose result may be that empty path.
 */
#include "platform/DataFolders.h"

#include <cstdlib>
#include <system_error>
#include <utility>

namespace vendrel {

namespace {

bool isRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload returns false for a missing or unreachable path instead of throwing.
  return std::filesystem::is_regular_file(path, error);
}

bool isFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

bool folderHoldsFileNamed(const std::filesystem::path& folder,
                          const std::function<bool(const std::string&)>& passes) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  // A folder that is missing or cannot be opened counts as holding nothing.
  if (error)
    return false;
  for (const auto& entry : entries)
    if (passes(entry.path().filename().string()))
      return true;
  return false;
}

} // namespace

DataFolders::DataFolders(std::filesystem::path shipped) : shipped_(std::move(shipped)) {}

DataFolders::DataFolders(std::filesystem::path shipped, std::filesystem::path user)
    : shipped_(std::move(shipped)), user_(std::move(user)) {}

std::filesystem::path DataFolders::file(const std::filesystem::path& name) const {
  if (!user_.empty()) {
    std::filesystem::path own = user_ / name;
    if (isRegularFile(own))
      return own;
  }
  return shipped_ / name;
}

bool DataFolders::isUsersFile(const std::filesystem::path& file) const {
  if (user_.empty() || file.empty())
    return false;
  // Compares path text only, without touching the disk. With user folder /u/inis,
  // /u/inis/tables/x.ini gives tables/x.ini and passes, while /s/x.ini gives ../../s/x.ini and
  // fails. The folder itself gives "." and an absolute path against a relative one gives an empty
  // result; both fail.
  const std::filesystem::path inside =
      file.lexically_normal().lexically_relative(user_.lexically_normal());
  return !inside.empty() && *inside.begin() != ".." && *inside.begin() != ".";
}

bool DataFolders::anyFileNamed(const std::function<bool(const std::string&)>& passes) const {
  return (!user_.empty() && folderHoldsFileNamed(user_, passes)) ||
         folderHoldsFileNamed(shipped_, passes);
}

std::string DataFolders::description() const {
  if (user_.empty() || !isFolder(user_))
    return shipped_.string();
  return shipped_.string() + " or the user's " + user_.string();
}

std::filesystem::path userDataFolderFrom(const char* xdgDataHome, const char* home) {
  const std::filesystem::path own = std::filesystem::path("vendrel") / "inis";
  // A relative value such as "data" falls through to HOME, so the result does not depend on the
  // working directory here.
  if (xdgDataHome != nullptr && *xdgDataHome == '/')
    return std::filesystem::path(xdgDataHome) / own;
  if (home != nullptr && *home != '\0')
    return std::filesystem::path(home) / ".local" / "share" / own;
  return {};
}

std::filesystem::path userDataFolder() {
  return userDataFolderFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

DataFolders programDataFolders(const std::filesystem::path& programFolder) {
  return DataFolders(programFolder / "inis", userDataFolder());
}

} // namespace vendrel
