/*
 * Finds the offsets file that serves a game and reads the four table bases from it as text.
 * chooseOffsetsFile settles the path from the game code and version byte, and readGameOffsets
 * reads such a file and keeps its last complete record. A missing or unreadable file shows in the
 * returned outcome, so callers must look at that before they use the path or the bases.
 */
#include "gamedata/GameOffsets.h"

#include "platform/FieldReader.h"
#include "platform/RoutineFailure.h"

#include <new>
#include <system_error>

namespace vendrel {

bool isLettersAndDigits(std::string_view gameCode) {
  if (gameCode.empty())
    return false;
  for (const char c : gameCode) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit)
      return false;
  }
  return true;
}

namespace {

// The error_code overload makes a path that cannot be examined count as no file instead of
// throwing.
bool isRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool otherRevisionFilesExist(const DataFolders& inisFolder, const std::string& prefix) {
  return inisFolder.anyFileNamed([&](const std::string& name) {
    // The length test asks for at least one character between prefix and ending: "ABCD_rev1.ini"
    // counts, "ABCD_rev.ini" does not.
    return name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - 4, 4, ".ini") == 0;
  });
}

} // namespace

OffsetsFileChoice chooseOffsetsFile(const DataFolders& inisFolder, std::string_view gameCode,
                                    std::uint8_t versionByte) {
  const std::string code(gameCode);
  OffsetsFileChoice choice;
  choice.path = inisFolder.file(code + ".ini");
  if (!isLettersAndDigits(gameCode))
    return choice;
  if (versionByte != 0) {
    const std::string revisionPrefix = code + "_rev";
    const auto revisionFile =
        inisFolder.file(revisionPrefix + std::to_string(unsigned{versionByte}) + ".ini");
    if (isRegularFile(revisionFile))
      return {OffsetsLookup::Found, revisionFile};
    // For version 2 with just a "_rev1" file present, the plain file is not tried and the path
    // names the absent "_rev2" file.
    if (otherRevisionFilesExist(inisFolder, revisionPrefix))
      return {OffsetsLookup::RevisionMissing, revisionFile};
  }
  if (isRegularFile(choice.path))
    choice.outcome = OffsetsLookup::Found;
  return choice;
}

GameOffsets readGameOffsets(const std::filesystem::path& file) {
  GameOffsets result;
  try {
    FieldReader reader(file);
    bool anyRecord = false;
    do {
      TableBases record;
      std::string* const fields[] = {&record.baseStats, &record.evolutions,
                                     &record.learnsetPointers, &record.tmHm};
      for (std::string* field : fields) {
        // Six fields give EndsInsideRecord with fields 1 to 4 in bases; an empty file gives
        // NoCompleteRecord.
        if (reader.atEnd()) {
          result.outcome =
              anyRecord ? OffsetsRead::EndsInsideRecord : OffsetsRead::NoCompleteRecord;
          return result;
        }
        *field = reader.nextField();
      }
      result.bases = record;
      anyRecord = true;
    } while (!reader.atEnd());
    result.outcome = OffsetsRead::Complete;
  } catch (const RoutineFailure&) {
    result.outcome = OffsetsRead::CannotRead;
  } catch (const std::bad_alloc&) {
    result.outcome = OffsetsRead::CannotRead;
  }
  return result;
}

} // namespace vendrel
