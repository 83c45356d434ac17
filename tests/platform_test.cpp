/*
 * Exercises the file layer on real files in a temporary folder and the splitting of list text into
 * fields. FieldReader is run over in-memory text until it reports its end. RomFile is checked for
 * bounds, refused paths and its record of the bytes read. ByteFile, obtained from PosixFileOpener,
 * is checked one level closer to the system, where errors carry the system's number and message.
 */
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
  // atEnd() has to look past blank lines and a closing comma before the next field is asked for.
  // Otherwise text made of blank lines, or a last line ending in a comma, would add an empty
  // field.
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
  // Some literals are split after a byte-order mark because A and B are hexadecimal digits and
  // would be taken into the preceding \x escape. An empty field arises between two commas, so A,,B
  // has three fields, whereas a comma before a line break or the end of the text adds none.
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

TEST(RomFileTest, TouchesOnlyBytesInsideTheFile) {
  TempFolder folder;
  testing::writeFileBytes(folder / "rom.gba", {1, 2, 3});
  RomFile rom((folder / "rom.gba").string(), RomFile::Mode::ReadWrite);
  EXPECT_EQ(rom.size(), 3);
  EXPECT_EQ(rom.readByte(2), 3);
  rom.writeByte(0, 9);
  EXPECT_EQ(rom.readByte(1), 2);
  EXPECT_EQ(rom.readByte(0), 9);
  // Valid offsets run from 0 to size - 1. With three bytes, 3 is the first one past the end, and
  // writing there must fail instead of growing the file.
  EXPECT_THROW(rom.readByte(3), RoutineFailure);
  EXPECT_THROW(rom.readByte(-1), RoutineFailure);
  EXPECT_THROW(rom.writeByte(3, 0), RoutineFailure);
  rom.close();
  EXPECT_EQ(testing::readFileBytes(folder / "rom.gba"), (std::vector<std::uint8_t>{9, 2, 3}));
  EXPECT_THROW(RomFile(folder.path().string(), RomFile::Mode::Read), RoutineFailure);
  EXPECT_THROW(RomFile((folder / "none").string(), RomFile::Mode::Read), RoutineFailure);
  // Must succeed before going on: a missing path also throws RoutineFailure, so without the pipe
  // the next check would pass for the wrong reason.
  ASSERT_EQ(::mkfifo((folder / "pipe.gba").c_str(), 0644), 0);
  EXPECT_THROW(RomFile((folder / "pipe.gba").string(), RomFile::Mode::Read), RoutineFailure)
      << "a named pipe is refused without waiting for a writer";
  RomFile read((folder / "rom.gba").string(), RomFile::Mode::Read);
  read.readByte(2);
  read.readByte(0);
  // The record maps offset to value and so is sorted by offset, not by order of reading. Offset 1
  // was not read through this object and is absent.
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
  // The rename points the name at the four-byte file. The size of 3 and the value 3 at offset 2
  // below show that the open descriptor still refers to the earlier one.
  std::filesystem::rename(folder / "new.gba", file);
  EXPECT_TRUE(rom->isRegularFile());
  EXPECT_EQ(rom->size(), 3);
  EXPECT_EQ(rom->readByte(2), 3);
  rom->writeByte(1, 9);
  EXPECT_EQ(rom->readByte(1), 9);
  try {
    rom->readByte(3);
    // Reached only if nothing was thrown; without it a read that wrongly succeeds would let the
    // test pass.
    ADD_FAILURE() << "read past the end";
  } catch (const FileError& error) {
    EXPECT_EQ(error.reason(), "the file ends before that offset");
  }
  rom->flush();
  rom->sync();
  rom->close();
  // The 9 written above went to the file that lost its name, so the one now found under the path
  // still holds four sevens.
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
