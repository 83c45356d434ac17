/*
 * Works out which game a ROM holds and where its tables start. identifyGame reads the header, has
 * offsetsFor choose and read the offsets file for the game code and revision, turns the four text
 * fields into file offsets with startsOf, and adds the tables file of the same name if there is
 * one. offsetsFor reports what it cannot use as a refusal text, which identifyGame throws;
 * startsOf needs a result without a refusal, since the bases are filled in only then.
 */
#include "gamedata/GameIdentity.h"

#include "gamedata/GameOffsets.h"
#include "numtext/NumberText.h"
#include "platform/RoutineFailure.h"
#include "platform/Windows1252.h"

#include <array>
#include <system_error>

namespace vendrel {

// Indices count from the first header field, not from the start of the file: index 0x1D here is
// the file's byte 0xBD. Title and code are copied byte for byte, padding included.
RomHeader parseRomHeader(const HeaderFieldBytes& bytes) {
  RomHeader header;
  header.title.assign(bytes.begin(), bytes.begin() + 12);
  header.gameCode.assign(bytes.begin() + 12, bytes.begin() + 16);
  header.version = bytes[0x1C];
  header.complement = bytes[0x1D];
  // The check byte brings 0x19 plus the 29 bytes before it to a multiple of 256. A sum of 0x1234
  // gives 0x100 - 0x34 = 0xCC; a low byte of 0 gives 0x100, which the cast turns into 0.
  unsigned sum = 0x19;
  for (std::size_t i = 0; i < 0x1D; ++i)
    sum += bytes[i];
  header.expectedComplement = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
  return header;
}

std::string tooShortForHeader(std::int64_t size) {
  return "is too short to hold a ROM header (" + std::to_string(size) +
         " bytes; a header needs 192)";
}

RomHeader readRomHeader(RomSource& rom) {
  // Checked before the read, so that a short file is reported with its size.
  if (rom.size() < romHeaderSize)
    throw GameDataError(tooShortForHeader(rom.size()));
  HeaderFieldBytes bytes{};
  rom.read(headerFieldsOffset, bytes);
  return parseRomHeader(bytes);
}

std::string printableHeaderText(const std::string& bytes) {
  std::string shown;
  // The cast matters where char is signed: without it bytes from 0x80 up would be negative, count
  // as control characters and turn into "?".
  for (const char c : decodeWindows1252(bytes))
    shown.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
  return shown;
}

namespace {

// The step that makes a game of this code known, where its code can name a file.
std::string locateHint(const std::string& gameCode) {
  return isLettersAndDigits(gameCode) ? "; `vendrel-cli locate --write` finds the tables of "
                                        "such a ROM by their structure and writes that file"
                                      : "";
}

} // namespace

std::string unknownGameReason(const RomHeader& header, const DataFolders& inisFolder) {
  // The code is raw bytes from the header, so it is made printable for the message and forms a
  // file name only when it is all letters and digits.
  const std::string& code = header.gameCode;
  return "has the game code \"" + printableHeaderText(code) +
         "\", for which the data folder holds no \"" +
         (isLettersAndDigits(code) ? code + ".ini" : std::string("<code>.ini")) + "\" (" +
         inisFolder.description() + ")" +
         // The check refuses nothing; it only tells a file that is no ROM from one of an
         // unknown game.
         (header.complement == header.expectedComplement
              ? ""
              : "; it does not look like a Game Boy Advance ROM either (its header check byte at "
                "0xBD does not match)") +
         locateHint(code);
}

namespace {

// The offsets file gives a position step bytes behind the table's start, so the step is taken off:
// a field of 1000 with a step of 28 gives 972. A field equal to the step gives 0 and is accepted;
// a smaller one throws.
std::int64_t startOf(const std::string& field, std::int64_t step, const char* table) {
  std::int64_t base = 0;
  try {
    // A failed conversion is rethrown as GameDataError, naming the table and the field.
    base = textToWholeNumber(field);
  } catch (const RoutineFailure&) {
    throw GameDataError(std::string("the ") + table + " field \"" + field + "\" is not a number");
  }
  if (base < step)
    throw GameDataError(std::string("the ") + table + " field \"" + field +
                        "\" lies before the start of the file");
  return base - step;
}

} // namespace

OffsetsFor offsetsFor(const RomHeader& header, const DataFolders& inisFolder,
                      const std::string& purpose) {
  OffsetsFor result;
  const std::string& code = header.gameCode;
  const OffsetsFileChoice choice = chooseOffsetsFile(inisFolder, code, header.version);
  // Set before the checks below, so a refused result still carries the path that was chosen.
  result.path = choice.path;
  if (choice.outcome == OffsetsLookup::NoFile) {
    result.refusal = unknownGameReason(header, inisFolder);
    return result;
  }
  if (choice.outcome == OffsetsLookup::RevisionMissing) {
    result.refusal = "is revision " + std::to_string(unsigned{header.version}) + " of game \"" +
                     code + "\", whose tables lie elsewhere than in other revisions, and \"" +
                     choice.path.string() + "\" is missing" + locateHint(code);
    return result;
  }
  const GameOffsets offsets = readGameOffsets(choice.path);
  // A file that cannot be read and one with missing fields both end here, before the bases are
  // copied.
  if (offsets.outcome != OffsetsRead::Complete) {
    result.refusal = "cannot " + purpose + ": its game offsets file \"" + choice.path.string() +
                     (offsets.outcome == OffsetsRead::CannotRead
                          ? "\" cannot be read"
                          : "\" is incomplete (a record needs four fields)");
    return result;
  }
  result.bases = offsets.bases;
  return result;
}

TableStarts startsOf(const OffsetsFor& offsets) {
  TableStarts starts;
  // The steps are matched to the fields by index alone; a swapped index would shift a start
  // without an error.
  starts.baseStats = startOf(offsets.bases.baseStats, offsetsFileSteps[0], "base-stats");
  starts.evolutions = startOf(offsets.bases.evolutions, offsetsFileSteps[1], "evolution");
  starts.learnsetPointers =
      startOf(offsets.bases.learnsetPointers, offsetsFileSteps[2], "learnset-pointer");
  starts.tmHm = startOf(offsets.bases.tmHm, offsetsFileSteps[3], "TM/HM");
  return starts;
}

Game identifyGame(RomSource& rom, const DataFolders& inisFolder) {
  Game game;
  game.header = readRomHeader(rom);
  const OffsetsFor offsets = offsetsFor(game.header, inisFolder, "be read as a game");
  // An empty refusal is the sign of success, so it is tested before startsOf uses the bases.
  if (!offsets.refusal.empty())
    throw GameDataError(offsets.refusal);
  game.offsetsFile = offsets.path;
  game.starts = startsOf(offsets);

  // The tables file of the same name, from the user's folder or the shipped one.
  const std::filesystem::path tables =
      inisFolder.file(std::filesystem::path("tables") / offsets.path.filename());
  // With the error code, a failed lookup counts as no file and does not throw; the game is then
  // returned with its default tables.
  std::error_code error;
  if (std::filesystem::exists(tables, error)) {
    try {
      game.tables = readGameTables(tables);
    } catch (const GameDataError& failure) {
      // A tables file that exists but cannot be read stops the identification; it is not treated
      // like an absent one. The message is rebuilt to name the file.
      throw GameDataError("cannot be read as a game: its tables file \"" + tables.string() + "\" " +
                          failure.what());
    }
    game.tablesFile = tables;
  }
  return game;
}

} // namespace vendrel
