/*
 * Writes a set of files so that none shows up half-written under its own name.
 * writeFilesAtomically fills one TemporaryFile per target, checks for a waiting signal, places
 * them in the given order and then syncs the folders. Until that first placement a failure costs
 * nothing but the temporaries. A TemporaryFile owns its file through name_: while that is not
 * empty, the destructor unlinks it, so a throw removes whatever was not yet placed.
 */
#include "cli/AtomicFile.h"

#include "cli/BlockedSignals.h"
#include "cli/CliError.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vendrel::cli {

namespace {

constexpr std::size_t randomPartSize = 6; // the XXXXXX of mkstemp

std::string reason(const char* step, int error) {
  return std::string(step) + ": " + std::strerror(error);
}

// The files among the first `count` that are in place already, for a message.
std::string alreadyReplaced(const std::vector<WholeFile>& files, std::size_t count) {
  if (count == 0)
    return "; nothing was replaced";
  std::string names;
  // With files a, b and c and a failure at index 2, this gives "; written before it: a, b".
  for (std::size_t i = 0; i < count; ++i)
    names += (i == 0 ? "" : ", ") + files[i].file.filename().string();
  return "; written before it: " + names;
}

} // namespace

std::filesystem::path folderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

TemporaryFile::TemporaryFile(const std::filesystem::path& target) : target_(target) {
  std::string name = ".";
  // For "out/a.sav" the path becomes "out/.a.sav.vendrel-tmp-XXXXXX". It has to be in the target's
  // own folder, since a rename cannot cross file systems.
  name.append(target.filename().string())
      .append(temporaryMarker)
      .append(std::string(randomPartSize, 'X'));
  std::string path = (folderOf(target) / name).string();
  // The call overwrites the six X characters in path itself, so path holds the real name
  // afterwards.
  const int descriptor = ::mkostemp(path.data(), O_CLOEXEC);
  if (descriptor < 0)
    throw CliError(target, "cannot be written (a temporary file beside it cannot be made: " +
                               std::string(std::strerror(errno)) + ")");
  name_ = std::move(path);
  // mkostemp makes the file readable by its owner only; give it the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor, 0666 & ~mask);
  ::close(descriptor);
}

TemporaryFile::~TemporaryFile() {
  if (!name_.empty())
    ::unlink(name_.c_str());
}

int TemporaryFile::place(bool replace) {
  int result = 0;
  if (replace) {
    result = ::rename(name_.c_str(), target_.c_str());
  } else {
    // The kernel tests and renames in one step, so a file that another process creates just before
    // this is kept and reported as EEXIST.
    result = ::renameat2(AT_FDCWD, name_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
    // File systems without the flag (NFS, some FUSE ones) still link only where nothing is.
    if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
      result = ::link(name_.c_str(), target_.c_str());
      // A link leaves the file with two names; dropping the temporary one completes the move.
      if (result == 0)
        ::unlink(name_.c_str());
    }
  }
  if (result != 0)
    return errno;
  // An empty name tells the destructor that there is nothing left to unlink.
  name_.clear();
  return 0;
}

void removeStaleTemporaries(const std::filesystem::path& folder,
                            const std::function<bool(std::string_view)>& isTarget) {
  const auto hourAgo = std::chrono::system_clock::now() - std::chrono::hours(1);
  const std::time_t before = std::chrono::system_clock::to_time_t(hourAgo);
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    const std::size_t suffix = temporaryMarker.size() + randomPartSize;
    // The marker's 13 characters and the random 6 make a suffix of 19, and the 2 stands for the
    // leading dot and at least one character of a target name. ".a.sav.vendrel-tmp-Ab12Cd" has 25
    // characters, so isTarget is asked about the 5 after the dot, "a.sav".
    if (name.size() < 2 + suffix || name.front() != '.' ||
        name.compare(name.size() - suffix, temporaryMarker.size(), temporaryMarker) != 0 ||
        !isTarget(std::string_view(name).substr(1, name.size() - 1 - suffix)))
      continue;
    struct stat status {};
    // lstat judges a symbolic link as itself, so a link with a matching name is not a regular file
    // and stays.
    if (::lstat(entry->path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == ::geteuid() && status.st_mtime < before)
      ::unlink(entry->path().c_str());
  }
}

void syncFolder(const std::filesystem::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    ::fsync(descriptor);
    ::close(descriptor);
  }
}

void checkReplaceable(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || S_ISREG(status.st_mode))
    return;
  throw CliError(file, S_ISDIR(status.st_mode)
                           ? "cannot replace the file: it is a folder"
                           : "cannot replace the file: it is a device or a pipe, not a file");
}

void writeFilesAtomically(FileOpener& opener, const std::vector<WholeFile>& files) {
  // Declared before the temporaries and so destroyed after them: a waiting signal acts only once
  // they are removed.
  const BlockedSignals signals;
  std::vector<std::unique_ptr<TemporaryFile>> temporaries;
  for (const WholeFile& whole : files) {
    checkReplaceable(whole.file);
    auto temporary = std::make_unique<TemporaryFile>(whole.file);
    try {
      const std::unique_ptr<ByteFile> file = opener.openForWriting(temporary->name());
      file->writeBlock(0, reinterpret_cast<const std::uint8_t*>(whole.contents.data()),
                       whole.contents.size());
      file->flush();
      // The contents must reach the disk before the rename, or a crash could leave the target's
      // name on an incomplete file.
      file->sync();
      file->close();
    } catch (const FileError& failure) {
      throw CliError(whole.file, "cannot be written (" + failure.step() + ": " + failure.reason() +
                                     ")" + alreadyReplaced(files, 0));
    }
    // Position i here belongs to files[i], which the placing loop relies on.
    temporaries.push_back(std::move(temporary));
  }
  // A signal that came while writing stops the export here, with every old file kept; the
  // renames that follow take no time and are not cut short.
  if (signals.arrived())
    throw CliError(files.front().file, "interrupted by a signal" + alreadyReplaced(files, 0));
  std::set<std::filesystem::path> folders;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const int error = temporaries[i]->place(files[i].mayReplace);
    if (error == EEXIST && !files[i].mayReplace)
      throw CliError(files[i].file,
                     "is there already; --overwrite replaces it" + alreadyReplaced(files, i));
    // Files placed before this one stay replaced; the message lists them instead of undoing them.
    if (error != 0)
      throw CliError(files[i].file,
                     reason("cannot replace the file", error) + alreadyReplaced(files, i));
    folders.insert(folderOf(files[i].file));
  }
  for (const std::filesystem::path& folder : folders)
    syncFolder(folder);
}

} // namespace vendrel::cli
