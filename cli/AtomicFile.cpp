#include "cli/AtomicFile.h"

#include "cli/CliError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vendrel::cli {

namespace {

std::string reason(const char* step) {
  return std::string(step) + ": " + std::strerror(errno);
}

} // namespace

std::filesystem::path folderOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

int makeTemporaryBeside(const std::filesystem::path& file, std::string& temporary) {
  std::string name = ".";
  name.append(file.filename().string()).append(".XXXXXX");
  temporary = (folderOf(file) / name).string();
  const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0)
    return -1;
  // mkostemp makes the file readable by its owner only; give it the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor, 0666 & ~mask);
  return descriptor;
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

void checkNotTheRom(const std::filesystem::path& rom, const std::filesystem::path& out,
                    std::string_view instead) {
  std::error_code error;
  if (std::filesystem::equivalent(rom, out, error))
    throw CliError(out, "is the ROM itself; " + std::string(instead));
}

void writeFileAtomically(const std::filesystem::path& file, std::string_view contents) {
  checkReplaceable(file);
  std::string temporary;
  const int descriptor = makeTemporaryBeside(file, temporary);
  if (descriptor < 0)
    throw CliError(file, reason("cannot be written (a temporary file beside it cannot be made)"));
  std::string failure;
  for (std::size_t written = 0; written < contents.size() && failure.empty();) {
    const ssize_t count = ::write(descriptor, contents.data() + written, contents.size() - written);
    if (count < 0 && errno != EINTR)
      failure = reason("cannot be written");
    else if (count > 0)
      written += static_cast<std::size_t>(count);
  }
  if (failure.empty() && ::fsync(descriptor) != 0)
    failure = reason("cannot be flushed to disk");
  if (::close(descriptor) != 0 && failure.empty())
    failure = reason("cannot be written");
  if (failure.empty() && ::rename(temporary.c_str(), file.c_str()) != 0)
    failure = reason("cannot replace the file");
  if (!failure.empty()) {
    ::unlink(temporary.c_str());
    throw CliError(file, failure);
  }
  syncFolder(folderOf(file));
}

} // namespace vendrel::cli
