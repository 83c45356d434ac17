#include "gamedata/ListFiles.h"

#include "platform/FieldReader.h"
#include "platform/RoutineFailure.h"
#include "platform/Windows1252.h"

#include <new>

namespace vendrel {

std::vector<std::string> readListFile(const std::filesystem::path& path) {
  std::vector<std::string> names;
  try {
    for (const std::string& field : readAllFields(path))
      names.push_back(decodeWindows1252(field));
  } catch (const std::bad_alloc&) {
    throw RoutineFailure("cannot be read (not enough memory)");
  }
  if (names.empty())
    throw RoutineFailure("holds no name");
  return names;
}

} // namespace vendrel
