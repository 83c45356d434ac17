#include "platform/ProgramFolder.h"

#include "platform/RoutineFailure.h"

#include <string>
#include <unistd.h>

namespace vendrel {

std::filesystem::path ownProgramFolder() {
  // readlink does not say how long the path is: grow the buffer until the whole path fits.
  for (std::size_t capacity = 256; capacity <= (std::size_t{1} << 20); capacity *= 2) {
    std::string target(capacity, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
    if (length < 0)
      break;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return std::filesystem::path(target).parent_path();
    }
  }
  throw RoutineFailure("the system does not report the program's path");
}

} // namespace vendrel
