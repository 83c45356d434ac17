/*
 * Turns the fields of a list file into names decoded from Windows-1252, and throws RoutineFailure
 * rather than return an empty list.
 */
#include "core/ListFiles.h"

#include "platform/FieldReader.h"
#include "platform/RoutineFailure.h"
#include "platform/Windows1252.h"

namespace vendrel {

std::vector<std::string> readListFile(const std::filesystem::path& path) {
  std::vector<std::string> names;
  for (const std::string& field : readAllFields(path))
    names.push_back(decodeWindows1252(field));
  if (names.empty())
    throw RoutineFailure("holds no name");
  return names;
}

} // namespace vendrel
