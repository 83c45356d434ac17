/*
 * Checks how data files are found and read, with real files in a temporary folder. readListFile
 * turns a Windows-1252 file into UTF-8 names and throws RoutineFailure when it cannot give any.
 * readGameOffsets reports its result as an outcome instead, beside the bases it read.
 * chooseOffsetsFile picks the file for a game code and revision, from one folder or from a user's
 * folder laid over a shipped one, and userDataFolderFrom works out where the user's folder lies.
 */
#include "gamedata/GameOffsets.h"
#include "gamedata/ListFiles.h"
#include "platform/DataFolders.h"
#include "platform/FieldReader.h"
#include "platform/RoutineFailure.h"
#include "platform/Windows1252.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vendrel {
namespace {

using testing::TempFolder;
using testing::writeTextFile;
using Names = std::vector<std::string>;

TEST(ListFileTest, DecodesWindows1252AndRefusesEmptyOrMissingFiles) {
  TempFolder folder;
  // A hex escape takes in every hex digit that follows it, so these texts rely on the next
  // character being none: a space after E9 and a u after 80.
  writeTextFile(folder / "items.ini", "Pok\xE9 Ball\r\n\x80uro\r\n");
  EXPECT_EQ(readListFile(folder / "items.ini"), (Names{"Poké Ball", "€uro"}));
  // A file with only a line break has bytes but no name, and it is refused like a missing one.
  writeTextFile(folder / "empty.ini", "\r\n");
  EXPECT_THROW(readListFile(folder / "empty.ini"), RoutineFailure);
  EXPECT_THROW(readListFile(folder / "missing.ini"), RoutineFailure);
  EXPECT_THROW(readListFile(folder.path()), RoutineFailure) << "a folder is not a list file";
  // Byte 0x81 becomes U+0081 and 0xFF becomes U+00FF, each two bytes long in UTF-8.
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
  // Pads the text with line breaks to exactly the limit. Blank lines give no names, so the list
  // still has one entry however large the file is.
  text.resize(FieldReader::maxFileBytes, '\n');
  writeTextFile(folder / "limit.ini", text);
  EXPECT_EQ(readListFile(folder / "limit.ini"), Names{"Bulbasaur"});
  writeTextFile(folder / "larger.ini", text + "\n");
  // The exception is caught by hand because its text is checked too; EXPECT_THROW would only check
  // the type. Without the ADD_FAILURE, a read that succeeds would pass unnoticed.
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
  // Each character stands between brackets, so one that is dropped or trimmed, such as the
  // no-break space 0xA0, leaves a visible gap in the name and fails the comparison.
  for (const auto& row : rows)
    text += std::string("<") + static_cast<char>(row.byte) + ">\r\n";
  TempFolder folder;
  writeTextFile(folder / "items.ini", text);
  const Names names = readListFile(folder / "items.ini");
  // Names and rows are paired by index below, so a lost or added line must stop the test here,
  // before rows is read beyond its end.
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
  // Commas and line ends both separate fields, and four fields make a record. In the row of five
  // fields, the first four complete a record and the fifth begins another, so the outcome is
  // EndsInsideRecord while the bases keep 1 to 4. With three fields no record is complete and the
  // bases stay empty.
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
    // The rows share one file name, so each must write its text before the read, or it would be
    // tested against the row before.
    writeTextFile(folder / "GAME.ini", c.text);
    const GameOffsets read = readGameOffsets(folder / "GAME.ini");
    EXPECT_EQ(read.outcome, c.outcome) << c.what;
    EXPECT_EQ(read.bases.baseStats, c.bases.baseStats) << c.what;
    EXPECT_EQ(read.bases.tmHm, c.bases.tmHm) << c.what;
  }
  // A missing file is an outcome here, not an exception as with readListFile.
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
  // Revision 0 takes the plain file and a higher one takes its own _rev file. BPRE has a file for
  // revision 1, so revision 2 is reported as missing rather than served by BPRE.ini, whose offsets
  // may not fit it. When nothing is found, the path still names the file that was wanted, also for
  // codes with characters other than letters and digits.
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
  // The length of 4 is given because the string would otherwise end at the zero byte, leaving BP,
  // which consists of letters only.
  EXPECT_FALSE(isLettersAndDigits(std::string("BP\0E", 4)));
  EXPECT_FALSE(isLettersAndDigits(""));
}

// The user's folder over the shipped one: its file wins where both hold one, the shipped file
// serves where it holds none, and a revision file in either folder counts for the rule.
TEST(GameOffsetsTest, TheUsersFolderOverTheShippedOneFileByFile) {
  TempFolder folder;
  const std::filesystem::path shipped = folder / "shipped";
  const std::filesystem::path user = folder / "user";
  std::filesystem::create_directories(shipped / "tables");
  std::filesystem::create_directories(user);
  // The files are spread so that each rule has its case: BPRE.ini lies in both folders, BPRE has a
  // revision file only in the user's, and AXVE has a different one in each.
  for (const char* name : {"BPRE.ini", "AXVE.ini", "AXVE_rev1.ini", "BPEE.ini"})
    writeTextFile(shipped / name, "1,2,3,4\r\n");
  for (const char* name : {"BPRE.ini", "BPRE_rev1.ini", "AXVE_rev2.ini"})
    writeTextFile(user / name, "5,6,7,8\r\n");
  std::filesystem::create_directory(user / "BPEE.ini"); // no file: the shipped one serves
  const DataFolders data(shipped, user);
  struct Case {
    const char* code;
    std::uint8_t version;
    OffsetsLookup outcome;
    std::filesystem::path file;
  };
  // For BPRE revision 2, the shipped folder alone would give its plain file, but the user's
  // BPRE_rev1.ini makes the revision count as missing. A file found in neither folder is named by
  // its path in the shipped one.
  const Case cases[] = {
      {"BPRE", 0, OffsetsLookup::Found, user / "BPRE.ini"},
      {"BPRE", 1, OffsetsLookup::Found, user / "BPRE_rev1.ini"},
      // The user's revision file says that the game's revisions differ.
      {"BPRE", 2, OffsetsLookup::RevisionMissing, shipped / "BPRE_rev2.ini"},
      {"AXVE", 1, OffsetsLookup::Found, shipped / "AXVE_rev1.ini"},
      {"AXVE", 2, OffsetsLookup::Found, user / "AXVE_rev2.ini"},
      {"AXVE", 3, OffsetsLookup::RevisionMissing, shipped / "AXVE_rev3.ini"},
      {"BPEE", 0, OffsetsLookup::Found, shipped / "BPEE.ini"},
      {"BPGE", 0, OffsetsLookup::NoFile, shipped / "BPGE.ini"},
  };
  for (const Case& c : cases) {
    const OffsetsFileChoice choice = chooseOffsetsFile(data, c.code, c.version);
    EXPECT_EQ(choice.outcome, c.outcome) << c.code << " v" << int{c.version};
    EXPECT_EQ(choice.path, c.file) << c.code << " v" << int{c.version};
  }
  // The same object gives another answer once the user's file exists, so a lookup must go to the
  // disk on each call and not keep what it found at construction.
  EXPECT_EQ(data.file("tables/BPRE.ini"), shipped / "tables" / "BPRE.ini");
  std::filesystem::create_directory(user / "tables");
  // The file is empty and still wins over the shipped one, so it is the presence of a file that
  // decides, not its content.
  writeTextFile(user / "tables" / "BPRE.ini", "");
  EXPECT_EQ(data.file("tables/BPRE.ini"), user / "tables" / "BPRE.ini");
  // A folder of its own (--inis DIR) takes nothing from the user's folder.
  EXPECT_EQ(chooseOffsetsFile(DataFolders(shipped), "BPRE", 1).path, shipped / "BPRE.ini");
}

// Where the user's folder lies: XDG_DATA_HOME when it is an absolute path, else under HOME.
TEST(DataFolderTest, TheUsersFolderFromTheBaseDirectoryVariables) {
  struct Case {
    const char* xdgDataHome;
    const char* home;
    std::filesystem::path folder;
  };
  // A null pointer stands for an unset variable. An empty or relative first value counts as unset
  // too, and the folder then comes from HOME with .local/share added. With no usable value in
  // either, the result is an empty path, which callers must take as no user folder.
  const Case cases[] = {
      {"/data", "/home/ann", "/data/vendrel/inis"},
      {nullptr, "/home/ann", "/home/ann/.local/share/vendrel/inis"},
      {"", "/home/ann", "/home/ann/.local/share/vendrel/inis"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/vendrel/inis"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  // Null values are replaced by a text in the message, since a null character pointer must not be
  // written to a stream.
  for (const Case& c : cases)
    EXPECT_EQ(userDataFolderFrom(c.xdgDataHome, c.home), c.folder)
        << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

} // namespace
} // namespace vendrel
