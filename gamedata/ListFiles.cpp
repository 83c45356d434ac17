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
    for (std::string& field : readAllFields(path)) {
      // Plain ASCII reads the same in UTF-8: only a field with a higher byte is decoded.
      const bool ascii = std::all_of(field.begin(), field.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      names.push_back(ascii ? std::move(field) : decodeWindows1252(field));
    }
  } catch (const std::bad_alloc&) {
    throw RoutineFailure("cannot be read (not enough memory)");
  }
  if (names.empty())
    throw RoutineFailure("holds no name");
  return names;
}

} // namespace vendrel
