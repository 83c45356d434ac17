#pragma once

#include "platform/ByteFile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::cli {

// The folder a file name lies in, "." for a bare name.
std::filesystem::path folderOf(const std::filesystem::path& file);

// A temporary file ".<name>.vendrel-tmp-XXXXXX" beside a target, known only to this process,
// with the usual permissions (0666 less the umask). It is removed when the object goes, on
// every path, unless it was put in place.
class TemporaryFile {
public:
  // Throws CliError naming the target when it cannot be made.
  explicit TemporaryFile(const std::filesystem::path& target);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& name() const { return name_; }
  const std::filesystem::path& target() const { return target_; }
  // Renames the file over the target, or with replace false puts it there only when nothing is
  // there. Returns 0 when it is in place, else the error number (EEXIST: something is there);
  // the file is kept for another try then.
  int place(bool replace);

private:
  std::filesystem::path target_;
  std::string name_; // empty once placed or removed
};

// The marker of the names TemporaryFile gives, between the target's name and six characters.
inline constexpr std::string_view temporaryMarker = ".vendrel-tmp-";

// Removes what an earlier run left behind when it was killed: this user's regular files named
// as TemporaryFile names them, in folder, for a target name that isTarget accepts, unchanged
// for over an hour, so that the files of a run still going are left alone.
void removeStaleTemporaries(const std::filesystem::path& folder,
                            const std::function<bool(std::string_view)>& isTarget);

// Refuses a path that a rename would replace although it is no regular file (a folder, a
// device, a pipe, or a link to one): what is there stays. Nothing there, or a file, passes.
void checkReplaceable(const std::filesystem::path& file);

// Flushes a folder's entries to disk after a rename or link in it; best effort.
void syncFolder(const std::filesystem::path& folder);

// A whole file to write: where, what, and whether a file already there may be replaced.
struct WholeFile {
  std::filesystem::path file;
  std::string_view contents;
  bool mayReplace = false;
};

// Writes every file into a temporary file beside it, flushed and synced to the device, and
// only when all of them are on the disk renames them into place, one after another: a failure
// or a signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) before the first rename leaves every old file
// as it was. Throws CliError naming the file; no temporary file is left.
void writeFilesAtomically(FileOpener& opener, const std::vector<WholeFile>& files);

} // namespace vendrel::cli
