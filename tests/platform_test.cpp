#include "gamedata/GameOffsets.h"
#include "gamedata/ListFiles.h"
#include "platform/ByteFile.h"
#include "platform/FieldReader.h"
#include "platform/RomFile.h"
#include "platform/RoutineFailure.h"
#include "platform/Windows1252.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace vendrel {
namespace {

using testing::TempFolder;
using testing::writeTextFile;
using Names = std::vector<std::string>;

Names fieldsOf(const std::string& text) {
  FieldReader reader = FieldReader::fromText(text);
  Names fields;
  while (!reader.atEnd())
    fields.push_back(reader.nextField());
  return fields;
}

TEST(FieldReaderTest, ReadsListFilesByTheFormatRules) {
  struct Case {
    const char* what;
    std::string text;
    Names fields;
  };
  const Case cases[] = {
      {"two names on two lines", "Bulbasaur\r\nIvysaur\r\n", {"Bulbasaur", "Ivysaur"}},
      {"the same on one line with a comma", "Bulbasaur,Ivysaur", {"Bulbasaur", "Ivysaur"}},
      {"a blank after the comma is dropped", "Bulbasaur, Ivysaur\r\n", {"Bulbasaur", "Ivysaur"}},
      {"blanks after a name are dropped", "Bulbasaur  \r\nIvysaur\t\r\n", {"Bulbasaur", "Ivysaur"}},
      {"a quoted name keeps its comma", "\"Mr. Mime, the\"\r\nJynx\r\n", {"Mr. Mime, the", "Jynx"}},
      {"text after a closing quote is dropped", "\"a\"xyz,b\r\n", {"a", "b"}},
      {"an unclosed quote runs to the end", "\"abc, d", {"abc, d"}},
      {"no line break after the last name", "A\r\nB", {"A", "B"}},
      {"LF line breaks", "A\nB\n", {"A", "B"}},
      {"empty lines hold no field", "A\r\n\r\n  \r\nB\r\n\r\n", {"A", "B"}},
      {"two commas give an empty entry", "A,,B\r\n", {"A", "", "B"}},
      {"a comma closing a line adds nothing", "A,\r\nB,", {"A", "B"}},
      {"duplicates keep their positions", "A\r\nA\r\n", {"A", "A"}},
      {"an empty file holds nothing", "", {}},
      {"only blank lines hold nothing", "\r\n \r\n", {}},
      {"a byte-order mark at the start is skipped",
       "\xEF\xBB\xBF"
       "A\r\nB\r\n",
       {"A", "B"}},
      {"a byte-order mark before a quote", "\xEF\xBB\xBF\"a,b\"\r\n", {"a,b"}},
      {"a byte-order mark before an empty line", "\xEF\xBB\xBF\r\nA", {"A"}},
      {"a byte-order mark alone holds nothing", "\xEF\xBB\xBF", {}},
      {"a byte-order mark later is part of a name",
       "A\r\n\xEF\xBB\xBF"
       "B",
       {"A", "\xEF\xBB\xBF"
             "B"}},
      {"half a byte-order mark is part of the name",
       "\xEF\xBB"
       "A",
       {"\xEF\xBB"
        "A"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fieldsOf(c.text), c.fields) << c.what;
}

TEST(ListFileTest, DecodesWindows1252AndRefusesEmptyOrMissingFiles) {
  TempFolder folder;
  writeTextFile(folder / "items.ini", "Pok\xE9 Ball\r\n\x80uro\r\n");
  EXPECT_EQ(readListFile(folder / "items.ini"), (Names{"Poké Ball", "€uro"}));
  writeTextFile(folder / "empty.ini", "\r\n");
  EXPECT_THROW(readListFile(folder / "empty.ini"), RoutineFailure);
  EXPECT_THROW(readListFile(folder / "missing.ini"), RoutineFailure);
  EXPECT_THROW(readListFile(folder.path()), RoutineFailure) << "a folder is not a list file";
  EXPECT_EQ(decodeWindows1252(std::string("\x81\xFF", 2)), "\xC2\x81\xC3\xBF");
}

TEST(ListFileTest, AFileWithAByteOrderMarkGivesTheSameNames) {
  TempFolder folder;
  writeTextFile(folder / "types.ini", "\xEF\xBB\xBFNormal\r\nFight\r\n");
  EXPECT_EQ(readListFile(folder / "types.ini"), (Names{"Normal", "Fight"}));
}

// A file up to 16 MiB is read; one byte more is refused unread, with the reason.
TEST(ListFileTest, AFileLargerThan16MiBIsRefused) {
  TempFolder folder;
  std::string text = "Bulbasaur\r\n";
  text.resize(FieldReader::maxFileBytes, '\n');
  writeTextFile(folder / "limit.ini", text);
  EXPECT_EQ(readListFile(folder / "limit.ini"), Names{"Bulbasaur"});
  writeTextFile(folder / "larger.ini", text + "\n");
  try {
    readListFile(folder / "larger.ini");
    ADD_FAILURE() << "a file of 16 MiB and one byte was read";
  } catch (const RoutineFailure& failure) {
    EXPECT_STREQ(failure.what(), "is larger than 16 MiB");
  }
}

// Every byte from 0x80 to 0x9F and a few above 0xA0, each the one name of a line of a list
// file, against the character Windows-1252 gives it; the five bytes it leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stay the control characters of the same number.
TEST(ListFileTest, DecodesEveryHighByteAsItsWindows1252Character) {
  const struct {
    unsigned char byte;
    const char* character;
  } rows[] = {
      {0x80, "\u20AC"}, {0x81, "\u0081"}, {0x82, "\u201A"}, {0x83, "\u0192"}, {0x84, "\u201E"},
      {0x85, "\u2026"}, {0x86, "\u2020"}, {0x87, "\u2021"}, {0x88, "\u02C6"}, {0x89, "\u2030"},
      {0x8A, "\u0160"}, {0x8B, "\u2039"}, {0x8C, "\u0152"}, {0x8D, "\u008D"}, {0x8E, "\u017D"},
      {0x8F, "\u008F"}, {0x90, "\u0090"}, {0x91, "\u2018"}, {0x92, "\u2019"}, {0x93, "\u201C"},
      {0x94, "\u201D"}, {0x95, "\u2022"}, {0x96, "\u2013"}, {0x97, "\u2014"}, {0x98, "\u02DC"},
      {0x99, "\u2122"}, {0x9A, "\u0161"}, {0x9B, "\u203A"}, {0x9C, "\u0153"}, {0x9D, "\u009D"},
      {0x9E, "\u017E"}, {0x9F, "\u0178"}, {0xA0, "\u00A0"}, {0xA9, "\u00A9"}, {0xC4, "\u00C4"},
      {0xDF, "\u00DF"}, {0xE9, "\u00E9"}, {0xFF, "\u00FF"},
  };
  std::string text;
  for (const auto& row : rows)
    text += std::string("<") + static_cast<char>(row.byte) + ">\r\n";
  TempFolder folder;
  writeTextFile(folder / "items.ini", text);
  const Names names = readListFile(folder / "items.ini");
  ASSERT_EQ(names.size(), std::size(rows));
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(names[i], std::string("<") + rows[i].character + ">")
        << "byte 0x" << std::hex << int{rows[i].byte};
}

TEST(GameOffsetsTest, ReadsRecordsAndTheLastCompleteOneWins) {
  TempFolder folder;
  struct Case {
    const char* what;
    std::string text;
    OffsetsRead outcome;
    TableBases bases;
  };
  const Case cases[] = {
      {"four lines",
       "&H25479F\r\n&H25977C\r\n&H25D7B8\r\n&H252BD0\r\n",
       OffsetsRead::Complete,
       {"&H25479F", "&H25977C", "&H25D7B8", "&H252BD0"}},
      {"one line",
       "&H25479F,&H25977C,&H25D7B8,&H252BD0",
       OffsetsRead::Complete,
       {"&H25479F", "&H25977C", "&H25D7B8", "&H252BD0"}},
      {"blanks around fields and a trailing newline",
       "&H25479F , 1,2 ,3\r\n\r\n",
       OffsetsRead::Complete,
       {"&H25479F", "1", "2", "3"}},
      {"two records: the second wins",
       "1,2,3,4\r\n5,6,7,8\r\n",
       OffsetsRead::Complete,
       {"5", "6", "7", "8"}},
      {"five fields", "1,2,3,4,5\r\n", OffsetsRead::EndsInsideRecord, {"1", "2", "3", "4"}},
      {"three fields", "1,2,3\r\n", OffsetsRead::NoCompleteRecord, {}},
      {"empty", "", OffsetsRead::NoCompleteRecord, {}},
      {"fields are not tested", "x,y,z,w", OffsetsRead::Complete, {"x", "y", "z", "w"}},
      {"a byte-order mark before the first field",
       "\xEF\xBB\xBF&H25479F,&H25977C,&H25D7B8,&H252BD0\r\n",
       OffsetsRead::Complete,
       {"&H25479F", "&H25977C", "&H25D7B8", "&H252BD0"}},
  };
  for (const Case& c : cases) {
    writeTextFile(folder / "GAME.ini", c.text);
    const GameOffsets read = readGameOffsets(folder / "GAME.ini");
    EXPECT_EQ(read.outcome, c.outcome) << c.what;
    EXPECT_EQ(read.bases.baseStats, c.bases.baseStats) << c.what;
    EXPECT_EQ(read.bases.tmHm, c.bases.tmHm) << c.what;
  }
  EXPECT_EQ(readGameOffsets(folder / "NONE.ini").outcome, OffsetsRead::CannotRead);
}

TEST(GameOffsetsTest, ChoosesTheFileForGameCodeAndRevision) {
  TempFolder folder;
  for (const char* name : {"BPRE.ini", "BPRE_rev1.ini", "AXVE.ini"})
    writeTextFile(folder / name, "1,2,3,4\r\n");
  struct Case {
    const char* code;
    std::uint8_t version;
    OffsetsLookup outcome;
    const char* file;
  };
  const Case cases[] = {
      {"BPRE", 0, OffsetsLookup::Found, "BPRE.ini"},
      {"BPRE", 1, OffsetsLookup::Found, "BPRE_rev1.ini"},
      {"BPRE", 2, OffsetsLookup::RevisionMissing, "BPRE_rev2.ini"},
      {"AXVE", 1, OffsetsLookup::Found, "AXVE.ini"}, // no revision files: the game's own file
      {"BPEE", 0, OffsetsLookup::NoFile, "BPEE.ini"},
      {"BP.E", 0, OffsetsLookup::NoFile, "BP.E.ini"},
      {"B/RE", 0, OffsetsLookup::NoFile, "B/RE.ini"},
      {"BP E", 0, OffsetsLookup::NoFile, "BP E.ini"},
  };
  for (const Case& c : cases) {
    const OffsetsFileChoice choice = chooseOffsetsFile(folder.path(), c.code, c.version);
    EXPECT_EQ(choice.outcome, c.outcome) << c.code << " v" << int{c.version};
    EXPECT_EQ(choice.path, folder / c.file) << c.code;
  }
  EXPECT_FALSE(isLettersAndDigits(std::string("BP\0E", 4)));
  EXPECT_FALSE(isLettersAndDigits(""));
}

TEST(RomFileTest, TouchesOnlyBytesInsideTheFile) {
  TempFolder folder;
  testing::writeFileBytes(folder / "rom.gba", {1, 2, 3});
  RomFile rom((folder / "rom.gba").string(), RomFile::Mode::ReadWrite);
  EXPECT_EQ(rom.size(), 3);
  EXPECT_EQ(rom.readByte(2), 3);
  rom.writeByte(0, 9);
  EXPECT_EQ(rom.readByte(1), 2);
  EXPECT_EQ(rom.readByte(0), 9);
  EXPECT_THROW(rom.readByte(3), RoutineFailure);
  EXPECT_THROW(rom.readByte(-1), RoutineFailure);
  EXPECT_THROW(rom.writeByte(3, 0), RoutineFailure);
  rom.close();
  EXPECT_EQ(testing::readFileBytes(folder / "rom.gba"), (std::vector<std::uint8_t>{9, 2, 3}));
  EXPECT_THROW(RomFile(folder.path().string(), RomFile::Mode::Read), RoutineFailure);
  EXPECT_THROW(RomFile((folder / "none").string(), RomFile::Mode::Read), RoutineFailure);
  ASSERT_EQ(::mkfifo((folder / "pipe.gba").c_str(), 0644), 0);
  EXPECT_THROW(RomFile((folder / "pipe.gba").string(), RomFile::Mode::Read), RoutineFailure)
      << "a named pipe is refused without waiting for a writer";
  RomFile read((folder / "rom.gba").string(), RomFile::Mode::Read);
  read.readByte(2);
  read.readByte(0);
  EXPECT_EQ(read.bytesRead(), (std::map<std::int64_t, std::uint8_t>{{0, 9}, {2, 3}}));
}

TEST(ByteFileTest, WorksOnTheOpenDescriptorAndNamesTheSystemError) {
  TempFolder folder;
  const auto file = folder / "rom.gba";
  testing::writeFileBytes(file, {1, 2, 3});
  PosixFileOpener opener;
  const std::unique_ptr<ByteFile> rom = opener.openForWriting(file.string());
  // Replaced under its name: the descriptor still reaches the file it opened.
  testing::writeFileBytes(folder / "new.gba", {7, 7, 7, 7});
  std::filesystem::rename(folder / "new.gba", file);
  EXPECT_TRUE(rom->isRegularFile());
  EXPECT_EQ(rom->size(), 3);
  EXPECT_EQ(rom->readByte(2), 3);
  rom->writeByte(1, 9);
  EXPECT_EQ(rom->readByte(1), 9);
  try {
    rom->readByte(3);
    ADD_FAILURE() << "read past the end";
  } catch (const FileError& error) {
    EXPECT_EQ(error.reason(), "the file ends before that offset");
  }
  rom->flush();
  rom->sync();
  rom->close();
  EXPECT_EQ(testing::readFileBytes(file), (std::vector<std::uint8_t>{7, 7, 7, 7}));

  try {
    opener.openForWriting((folder / "none").string());
    ADD_FAILURE() << "a missing file opened";
  } catch (const FileError& error) {
    EXPECT_EQ(error.errorNumber(), ENOENT);
    EXPECT_EQ(error.reason(), "No such file or directory");
  }
  // A named pipe opens at once, with no writer, and says it is no regular file.
  ASSERT_EQ(::mkfifo((folder / "pipe.gba").c_str(), 0644), 0);
  EXPECT_FALSE(opener.openForWriting((folder / "pipe.gba").string())->isRegularFile());
}

} // namespace
} // namespace vendrel
