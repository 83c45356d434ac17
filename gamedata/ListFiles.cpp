#include "gamedata/ListFiles.h"

#include "platform/FieldReader.h"
#include "platform/RoutineFailure.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <new>

namespace vendrel {

std::vector<std::string> readListFile(const std::filesystem::path& path) {
  std::vector<std::string> names;
  try {
    names = readAllFields(path);
    for (std::string& name : names) {
      // Plain ASCII reads the same in UTF-8: only a field with a higher byte is decoded.
      const bool ascii = std::all_of(name.begin(), name.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      if (!ascii)
        name = decodeWindows1252(name);
    }
  } catch (const std::bad_alloc&) {
    throw RoutineFailure("cannot be read (not enough memory)");
  }
  if (names.empty())
    throw RoutineFailure("holds no name");
  return names;
}

} // namespace vendrel
