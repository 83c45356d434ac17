#pragma once

#include "platform/DataFolders.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace vendrel {

// The four table bases of one game, as text exactly as the game offsets file holds them.
struct TableBases {
  std::string baseStats;        // goes to Text8
  std::string evolutions;       // goes to Text9
  std::string learnsetPointers; // goes to Text17
  std::string tmHm;             // goes to Text54
};

// True when every character of the game code is a letter A-Z, a-z or a digit 0-9 (and there
// is at least one), so that it can name a file without reaching outside the data folder.
bool isLettersAndDigits(std::string_view gameCode);

enum class OffsetsLookup {
  Found,           // path is the offsets file to read
  NoFile,          // path is "<code>.ini", which does not exist (or the code names no file)
  RevisionMissing, // path is "<code>_rev<N>.ini": other revisions of the game are known to differ
};

struct OffsetsFileChoice {
  OffsetsLookup outcome = OffsetsLookup::NoFile;
  std::filesystem::path path;
};

// Which game offsets file in the data folder serves a ROM with this game code and the version
// byte at 0xBC. Version 0 uses "<code>.ini". Another version uses "<code>_rev<N>.ini" when it
// exists; when it does not but other "<code>_rev*.ini" files do, the revisions of that game lie
// elsewhere and the choice is RevisionMissing; otherwise "<code>.ini". Each file and each
// "<code>_rev*.ini" is looked for in the user's folder and the shipped one alike.
OffsetsFileChoice chooseOffsetsFile(const DataFolders& inisFolder, std::string_view gameCode,
                                    std::uint8_t versionByte);

enum class OffsetsRead {
  Complete,         // bases holds the last record
  CannotRead,       // the file is missing or cannot be read
  NoCompleteRecord, // the file ends before its first record is complete
  EndsInsideRecord, // the file ends inside a later record; bases holds the last complete one
};

struct GameOffsets {
  OffsetsRead outcome = OffsetsRead::CannotRead;
  TableBases bases;
};

// Reads records of four fields; each record replaces the one before, so the last one wins.
GameOffsets readGameOffsets(const std::filesystem::path& file);

} // namespace vendrel
