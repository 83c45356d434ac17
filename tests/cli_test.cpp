// vendrel-cli over fixture ROMs: info, export as JSON and CSV, diff, and the exit codes, run
// in-process, and once as the built program with its data folder beside it.

#include "cli/CliError.h"
#include "cli/CsvWriter.h"
#include "cli/JsonWriter.h"
#include "cli/RomData.h"
#include "cli/SpeciesDiff.h"
#include "tests/fixture/CliRun.h"
#include "tests/fixture/SpeciesRom.h"
#include "tests/fixture/SpeciesRomTables.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>

namespace vendrel {
namespace {

using namespace vendrel::testing;
using Json = nlohmann::json;

// Pikachu as the fixture stores it: every field of the base stats, two evolutions, a learnset.
FullSpecies pikachu() {
  FullSpecies species;
  // The 28 bytes of one record, in the file's order. Multi-byte values are little-endian: the EV
  // word 0x80, 0x00 is 0x0080, whose bits 6 and 7 give Speed EV 2, and item 1 is 0x8B, 0x00 = 139.
  // Byte 25, 0x82, holds two fields: the top bit is the flip bit, 1, and the low seven bits are
  // the body colour, 2. The JSON and CSV tests expect exactly these values, so a change here has
  // to be made there too.
  species.baseStats = {35,   55,   30,  90, 50, 40, 13, 13, 190, 82, 0x80, 0x00, 0x8B, 0x00,
                       0x00, 0x00, 127, 10, 70, 0,  5,  6,  9,   0,  6,    0x82, 0x11, 0x22};
  // Four little-endian 16-bit values fill one slot: method 7, parameter 96, target 26, and a last
  // one of zero. The CSV test expects slot 2 to read as method None with parameter 0.
  species.evolutions = {7, 0, 96, 0, 26, 0, 0, 0}; // Thunderstone to Raichu
  // Each move is one 16-bit word with the level above bit 9 and the move number in the low nine
  // bits: 6 << 9 | 39 = 3111 reads back as level 6, move 39.
  species.learnset = {1 << 9 | 84, 1 << 9 | 45, 6 << 9 | 39};
  // Machines are counted from bit 0 of byte 0, so byte 3 begins at bit 24, which is TM25; 0x03
  // sets bits 24 and 25.
  species.tmHm = {0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00}; // TM25, TM26
  return species;
}

// Gives each test its own temporary folder, a data folder for the game code TEST and a ROM image
// in memory with Pikachu at species 25. Tests edit the image, write it to a file with writeRom and
// pass that path to runCli.
class CliTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The inis written here give the positions of the tables but not of any name tables. A test
    // that wants the names in the ROM has to call writeCliInis again with rom.names.
    rom.place(25, pikachu());
    writeCliInis(inis, rom.tables);
  }
  // Writes the image as it stands at the call; later edits reach a file only through another call.
  // The default name is reused, so a test that compares two states must give two names.
  std::string writeRom(const std::string& name = "rom.gba") {
    return rom.image.writeTo(folder / name).string();
  }
  // Has to stay declared before inis, whose initializer uses it: members are initialized in the
  // order of their declaration.
  TempFolder folder;
  std::filesystem::path inis = folder / "inis";
  SpeciesRom rom;
};

// Pins the three exit codes: 0 for success, help and a diff that finds nothing, 1 for a diff that
// finds differences, and 2 for a command that is refused. A refusal also has to print exactly one
// line, which begins with the program's name.
TEST_F(CliTest, ExitCodesAndOneLineOnStandardError) {
  const std::string good = writeRom();
  SpeciesRom other;
  // The same species is placed in the same way, so the byte at 0x1000 is what sets this file apart
  // from the good one, and diff has to answer 1 for it.
  other.place(25, pikachu());
  other.image.bytes[0x1000] = 1;
  const std::string changed = other.image.writeTo(folder / "changed.gba").string();
  RomImage otherGame(0x40000, "BPRE");
  const std::string fireRed = otherGame.writeTo(folder / "firered.gba").string();
  RomImage unknownGame(0x40000, "ZZZZ");
  const std::string unknown = unknownGame.writeTo(folder / "unknown.gba").string();
  const std::string notRom = (folder / "species.csv").string();
  writeTextFile(notRom, "ID,National dex,Name,HP,Attack,Defense,Speed,Sp. Attack,Sp. Defense,"
                        "Type 1,Type 2,Catch rate,Base experience,EV HP,EV Attack,EV Defense,"
                        "EV Speed,EV Sp. Attack,EV Sp. Defense\r\n1,1,BULBASAUR,45,49,49,45\r\n");
  const std::string pipe = (folder / "pipe").string();
  // Opening a pipe for writing blocks until somebody reads from it, and nobody does here. An
  // export that opened its target before looking at what kind of file it is would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    // An empty string is also a demand: the command must then print nothing at all on standard
    // error, which covers the diff that ends with status 1.
    std::string err; // part of the one line on standard error; empty: none
  };
  const std::vector<Row> rows = {
      {"no command", {}, 2, "vendrel-cli: a command is needed: info, export, diff, import"},
      {"unknown command",
       {"bogus", good},
       2,
       "vendrel-cli: \"bogus\" is no command; the commands are info, export, diff, import"},
      {"unknown command after --inis",
       {"--inis", inis.string(), "bogus"},
       2,
       "\"bogus\" is no command"},
      {"unknown option", {"info", good, "--fast"}, 2, "vendrel-cli: The following argument"},
      {"a second command",
       {"info", good, "diff", good},
       2,
       "vendrel-cli: The following arguments were not expected: " + good + " diff"},
      {"unknown format", {"export", good, "--format", "xml"}, 2, "vendrel-cli: --format"},
      {"help", {"--help"}, 0, ""},
      {"help of a command", {"export", "--help"}, 0, ""},
      {"info", {"info", good}, 0, ""},
      {"missing ROM",
       {"info", (folder / "none.gba").string()},
       2,
       (folder / "none.gba").string() + ": cannot be opened"},
      {"a folder", {"export", folder.path().string()}, 2, "is not a regular file"},
      {"CSV without --out", {"export", good, "--format", "csv"}, 2, "CSV needs --out"},
      {"unknown game", {"info", unknown}, 2, "no \"ZZZZ.ini\""},
      {"diff of equal ROMs", {"diff", good, good}, 0, ""},
      {"diff of different ROMs", {"diff", good, changed}, 1, ""},
      {"diff of two games",
       {"diff", good, fireRed},
       2,
       "firered.gba: is another game or version (BPRE version 0) than \"" + good +
           "\" (TEST version 0)"},
      {"a file that is no ROM",
       {"import", notRom, good, "--out", (folder / "new.gba").string()},
       2,
       "it does not look like a Game Boy Advance ROM either"},
      {"export onto the ROM itself", {"export", good, "--out", good}, 2, "is the ROM itself"},
      {"export onto a pipe",
       {"export", good, "--out", pipe},
       2,
       pipe + ": cannot replace the file: it is a device or a pipe"},
  };
  for (const Row& row : rows) {
    // Adds the row's name to each failure inside the loop, since all the rows share the same
    // checks.
    SCOPED_TRACE(row.name);
    const CliRun run = runCli(row.arguments, inis);
    EXPECT_EQ(run.status, row.status) << run.err;
    if (row.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
      // The first line break has to be the last character, which rules out both a second line and
      // a missing line end.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
      // With a start position of 0, rfind can match only at the very beginning, so this tests for
      // a prefix.
      EXPECT_EQ(run.err.rfind("vendrel-cli: ", 0), 0u) << run.err;
    }
  }
  // Read back after all the rows have run, among them the one that gave the ROM's own path to
  // --out.
  EXPECT_EQ(readFileBytes(good), rom.image.bytes) << "no command writes the ROM";
  EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << "nothing replaced the pipe";
}

// A read that fails while diff compares two ROMs names the ROM it failed in.
TEST(NamedRomReads, AFailedReadNamesItsOwnFile) {
  // Both sources report 16 bytes, so the comparison cannot settle on the lengths and has to read
  // the contents.
  struct FailingRom : RomSource {
    std::int64_t size() const override { return 16; }
    void read(std::int64_t, std::span<std::uint8_t>) override {
      // The error carries no file name. The path in the expected message comes from the
      // NamedRomReads wrapped around this source, which turns the error into a CliError.
      throw GameDataError("cannot be read: the read failed");
    }
  };
  struct ZeroRom : RomSource {
    std::int64_t size() const override { return 16; }
    void read(std::int64_t, std::span<std::uint8_t> out) override {
      std::fill(out.begin(), out.end(), std::uint8_t{0});
    }
  };
  cli::OpenedRom a;
  a.path = "a.gba";
  a.rom = std::make_unique<ZeroRom>();
  cli::OpenedRom b;
  b.path = "b.gba";
  b.rom = std::make_unique<FailingRom>();
  cli::NamedRomReads readsA(a), readsB(b);
  try {
    // With no species ranges to leave out, all 16 bytes count as other bytes and both files have
    // to be read.
    cli::diffOtherBytes(readsA, readsB, {});
    // Reached only when nothing was thrown. An exception of another type is not caught below and
    // fails the test as well.
    FAIL() << "the read of b.gba failed";
  } catch (const cli::CliError& error) {
    EXPECT_EQ(std::string(error.what()), "b.gba: cannot be read: the read failed");
  }
}

// The other bytes of two files, counted one byte at a time: the count diff must match.
cli::OtherBytes
otherBytesOneByOne(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                   const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges) {
  cli::OtherBytes result;
  // Whether the byte before this one was counted as different; a run is counted once, at its first
  // byte.
  bool inRun = false;
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto offset = static_cast<std::int64_t>(i);
    // Ranges are half open: with {100, 200}, offset 199 belongs to the species and 200 does not.
    // They may overlap, since one match is enough.
    const bool species = std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) {
      return range.first <= offset && offset < range.second;
    });
    // A byte within a species range counts as equal and so ends a run. A difference that goes on
    // across a range is therefore counted as two runs, one on each side.
    const bool differs = !species && a[i] != b[i];
    if (differs && !inRun)
      ++result.runs;
    // The bool adds 0 or 1.
    result.bytes += differs;
    inRun = differs;
  }
  // The bytes past the shorter file all count as different, whatever the ranges say. They continue
  // a run that reaches the end of the common part and otherwise start a new one: a tail of 3 after
  // an equal last byte adds 3 bytes and 1 run, after a changed last byte 3 bytes and no run.
  if (a.size() != b.size()) {
    result.bytes += static_cast<std::int64_t>(std::max(a.size(), b.size()) - common);
    result.runs += !inRun;
  }
  return result;
}

// Equal stretches are skipped in strides; differences at the edges of the strides and of the
// 64 KiB read blocks, runs across them, inside and around overlapping species ranges and at
// a longer file's tail count as when every byte is compared.
TEST(DiffOtherBytes, CountsAsOneByteAtATime) {
  // Serves reads straight from the vector and checks no bounds, so a read past the end is
  // undefined behaviour here; callers must stay within size().
  struct VectorRom : RomSource {
    std::vector<std::uint8_t> bytes;
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes.size()); }
    void read(std::int64_t offset, std::span<std::uint8_t> out) override {
      std::copy_n(bytes.begin() + offset, out.size(), out.begin());
    }
  };
  // Sorted by their start. The first two overlap and act as 100 to 4200, the third lies across the
  // block edge at 65536, and the fourth is a single byte.
  const std::vector<std::pair<std::int64_t, std::int64_t>> ranges = {
      {100, 200}, {150, 4200}, {65530, 65545}, {70000, 70001}, {130000, 140000}};
  // Offsets sit just before, on and just after the edges of ranges, strides and blocks. With a run
  // length of 1 the third list leaves 4 bytes in 4 runs: 99, 4200, 65529 and 65545, since the
  // other offsets fall into ranges. The last offset, 196607, is the final byte of the common part,
  // where a run can join the tail.
  const std::vector<std::vector<std::int64_t>> changedOffsets = {
      {},
      {0, 63, 64, 4095, 4096, 4097},
      {99, 100, 199, 4199, 4200, 65529, 65530, 65545, 65535, 65536},
      {69999, 70000, 70001, 129999, 140000, 196607},
  };
  for (const std::int64_t tail : {0, 3}) {
    for (const std::vector<std::int64_t>& changed : changedOffsets) {
      // Longer runs make neighbouring changes merge. With 70, the second list changes 0 to 133 and
      // 4095 to 4166; the ranges take out 100 to 4199, so 100 bytes in 1 run remain, or 103 bytes
      // in 2 runs with the tail of 3.
      for (const std::int64_t runLength : {1, 70, 5000}) {
        VectorRom a, b;
        // Three whole read blocks of 64 KiB, so that differences can meet a block edge on either
        // side.
        a.bytes.assign(3 * 65536, 0x11);
        b.bytes = a.bytes;
        b.bytes.resize(b.bytes.size() + static_cast<std::size_t>(tail), 0x22);
        // The end is cut at the common length, so the changes never reach into the tail.
        // Overlapping changes write the same value again, which does no harm.
        for (const std::int64_t offset : changed)
          for (std::int64_t i = offset; i < std::min<std::int64_t>(offset + runLength, 3 * 65536);
               ++i)
            b.bytes[static_cast<std::size_t>(i)] = 0x33;
        cli::OpenedRom openedA, openedB;
        // The sources get copies of the vectors; a and b stay here for the slow count below.
        openedA.rom = std::make_unique<VectorRom>(a);
        openedB.rom = std::make_unique<VectorRom>(b);
        cli::NamedRomReads readsA(openedA), readsB(openedB);
        const cli::OtherBytes counted = cli::diffOtherBytes(readsA, readsB, ranges);
        const cli::OtherBytes expected = otherBytesOneByOne(a.bytes, b.bytes, ranges);
        EXPECT_EQ(counted.bytes, expected.bytes) << changed.size() << " " << runLength;
        EXPECT_EQ(counted.runs, expected.runs) << changed.size() << " " << runLength;
      }
    }
  }
}

// --version prints the build's version on standard output; each command's help names the
// options every command takes.
TEST_F(CliTest, VersionAndTheHelpOfEachCommand) {
  // The whole output is compared, so the version line may not gain any other text. The version
  // itself comes from a macro of the build and not from a number written here.
  const CliRun version = runCli({"--version"}, inis);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("vendrel-cli ") + VENDREL_PROJECT_VERSION + "\n");
  EXPECT_EQ(version.err, "");
  // No ROM is given to info, which would otherwise be refused: --version is answered before the
  // command's own arguments are demanded.
  const CliRun afterCommand = runCli({"info", "--version"}, inis);
  EXPECT_EQ(afterCommand.status, 0);
  EXPECT_EQ(afterCommand.out, version.out);
  for (const char* command : {"info", "export", "diff", "import"}) {
    const CliRun help = runCli({command, "--help"}, inis);
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(help.out.find(std::string("Usage: vendrel-cli ") + command), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("--inis DIR"), std::string::npos) << help.out;
  }
}

// The files of the user's folder take the place of the shipped files of the same name; --inis
// DIR uses DIR alone.
TEST_F(CliTest, TheUsersFolderOverridesFileByFile) {
  // The user's folder gets two files: a species list with one changed name and an unchanged copy
  // of the offsets file. The first shows up in the exported names, the second can be told apart
  // only by the path info prints.
  const std::string good = writeRom();
  const std::filesystem::path user = folder / "user";
  std::filesystem::create_directories(user);
  std::string species = fileText(inis / "pokemon.ini");
  const std::size_t pikachu = species.find("\r\nPikachu\r\n");
  ASSERT_NE(pikachu, std::string::npos);
  // The 11 characters are the name and the line breaks on both sides. Matching them finds the
  // whole entry and not a part of another, and putting them back keeps the number of lines, so
  // each later name keeps its place in the list.
  species.replace(pikachu, 11, "\r\nPikapika\r\n");
  writeTextFile(user / "pokemon.ini", species);
  std::filesystem::copy_file(inis / "TEST.ini", user / "TEST.ini");
  const DataFolders data(inis, user);

  const CliRun info = runCli({"info", good}, data);
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Offsets file:      " + (user / "TEST.ini").string() + "\n"),
            std::string::npos)
      << info.out;
  const CliRun exported = runCli({"export", good, "--names", "lists"}, data);
  ASSERT_EQ(exported.status, 0) << exported.err;
  // The quotes are part of the search, so only a complete JSON string matches.
  EXPECT_NE(exported.out.find("\"Pikapika\""), std::string::npos);
  EXPECT_EQ(exported.out.find("\"Pikachu\""), std::string::npos);
  // A list file the user's folder does not hold comes from the shipped folder.
  EXPECT_NE(exported.out.find("\"Raichu\""), std::string::npos);

  // A game neither folder knows: the message names both.
  const std::string unknown = RomImage(0x40000, "ZZZZ").writeTo(folder / "zzzz.gba").string();
  const CliRun refused = runCli({"info", unknown}, data);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("no \"ZZZZ.ini\" (" + inis.string() + " or the user's " +
                             user.string() + ")"),
            std::string::npos)
      << refused.err;

  // The user's folder is still handed in through data, yet --inis has to shut it out: Pikachu
  // comes back under its shipped name.
  const CliRun alone = runCli({"--inis", inis.string(), "export", good, "--names", "lists"}, data);
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(alone.out.find("\"Pikapika\""), std::string::npos);
  EXPECT_NE(alone.out.find("\"Pikachu\""), std::string::npos);
}

// --inis names the data folder, before or after the command; without it and without a known
// folder of the program the command says what to do.
TEST_F(CliTest, TheDataFolderFromInisOrBesideTheProgram) {
  const std::string good = writeRom();
  // Never created, so a command that succeeds with it must have taken its data from --inis.
  const std::filesystem::path nowhere = folder / "nowhere";
  EXPECT_EQ(runCli({"--inis", inis.string(), "info", good}, nowhere).status, 0);
  EXPECT_EQ(runCli({"info", good, "--inis", inis.string()}, nowhere).status, 0);
  const CliRun missing = runCli({"info", good}, nowhere);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("no \"TEST.ini\" (" + nowhere.string() + ")"), std::string::npos)
      << missing.err;
  // An empty pair of braces stands for a system that does not say where the program lies. This
  // differs from a folder that is known but lacks the file, as in the case above, and gets a
  // message that names the way out.
  const CliRun unknown = runCli({"info", good}, {});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "vendrel-cli: the data folder: is unknown, since the system does not "
                         "say where vendrel-cli lies; name it with --inis DIR\n");
  // The path exists but is the ROM file, not a folder, so the option itself is refused.
  const CliRun notAFolder = runCli({"info", good, "--inis", good}, inis);
  EXPECT_EQ(notAFolder.status, 2);
  EXPECT_NE(notAFolder.err.find("--inis"), std::string::npos) << notAFolder.err;
}

TEST_F(CliTest, InfoShowsHeaderTablesChecksumAndCheck) {
  const CliRun run = runCli({"info", writeRom()}, inis);
  ASSERT_EQ(run.status, 0) << run.err;
  // Each piece is searched for by itself. The CRC-32 line is therefore checked at its start and at
  // its end without fixing the sum, which changes with any edit of the fixture. The same goes for
  // the header check below.
  for (const std::string line :
       {"Game code:         TEST\n", "Version:           0\n",
        "Base stats:        0x10000 (the offsets file), no word names it\n",
        "Evolutions:        0x18000 (the offsets file), no word names it\n",
        "Learnset pointers: 0x20000 (the offsets file), no word names it\n",
        "TM/HM:             0x21000 (the offsets file), no word names it\n",
        "Species names:     list files (the game's tables file gives no table)\n",
        "CRC-32:            ", "(no published clean dump)\n",
        "Species data:      looks like species data (species 1 to 411)\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  EXPECT_NE(run.out.find("Header check:      0x"), std::string::npos);
}

// Info lists where each table was found and how many words of the file name it: a clean
// FireRed, one whose base stats moved with every word, one whose header word alone moved.
TEST_F(CliTest, InfoSaysWhereTheGameReadsEachTable) {
  // Each call writes the BPRE data files into the same folder, over those of the call before, and
  // info runs only after all the calls. The cases therefore have to agree on the offsets and name
  // tables they give.
  const auto write = [&](TablesImage which, const char* name) {
    const TablesCase made = tablesImage(which);
    writeCliInis(inis, made.offsetsFile, &made.rom.names, "BPRE");
    return made.rom.image.writeTo(folder / name).string();
  };
  const std::string clean = write(TablesImage::CleanWithCodeWords, "clean.gba");
  const std::string movedFile = write(TablesImage::BaseStatsMoved, "moved.gba");
  const std::string ambiguous = write(TablesImage::HeaderWordOnlyMoved, "ambiguous.gba");
  const std::string names = write(TablesImage::SpeciesNamesMoved, "names.gba");
  const std::string pastTheEnd = write(TablesImage::HeaderWordPastTheEnd, "past.gba");
  const std::string noTable = write(TablesImage::CodeWordNamesNoTable, "notable.gba");

  // Where a table is read depends on the words in the file that name a start. If none names the
  // offsets file's 0x10000 and 2 name 0x60000, the table has moved and is read at 0x60000. If 1
  // names each, the start is ambiguous: 0x10000 is shown and a warning says that no edit is
  // written. A start outside the file, or one whose records do not hold up, such as an evolution
  // to species 65535, does not count.
  const struct {
    std::string file;
    std::vector<std::string> lines;
  } rows[] = {
      {clean,
       {"Base stats:        0x10000 (the offsets file and the header word at 0x1BC), named by 2 "
        "words\n",
        "Learnset pointers: 0x20000 (the offsets file, the code word at 0x3EA7C and the code word "
        "at 0x43E20), named by 2 words\n",
        "Species names:     0x34000 (the tables file and the header word at 0x144), named by 2 "
        "words\n"}},
      {movedFile,
       {"Base stats:        0x60000 (the header word at 0x1BC), named by 2 words; the offsets file "
        "names 0x10000, which no word names; the base stats table moved: the game's words name "
        "0x60000, not the data folder's 0x10000; it is read there\n"}},
      {ambiguous,
       {"Base stats:        0x10000 (the offsets file), named by 1 word; the header word at 0x1BC "
        "names 0x60000, named by 1 word; the game's words name more than one start",
        "Warning:           the game's words name more than one start of the base stats table, "
        "0x10000 (1 word) and 0x60000 (1 word): no edit is written"}},
      {names,
       {"Species names:     0x60000 (the header word at 0x144), named by 2 words; the tables "
        "file names 0x34000, which no word names; the species names table moved"}},
      {pastTheEnd,
       {"Base stats:        0x10000 (the offsets file), named by 1 word; the header word at "
        "0x1BC names 0x1F00000, which does not count: the table at 0x1F00000 lies outside the "
        "file\n"}},
      {noTable,
       {"Evolutions:        0x18000 (the offsets file), no word names it; the code word at "
        "0x42F6C names 0x70000, which does not count: record 0: evolution 1 leads to species "
        "65535, past 411\n"}},
  };
  // Expected texts without a line end match only the part given, so the rest of such a line is
  // left open.
  for (const auto& row : rows) {
    const CliRun run = runCli({"info", row.file}, inis);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& line : row.lines)
      EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

TEST_F(CliTest, JsonHoldsEveryFieldAsNumberAndName) {
  const CliRun run = runCli({"export", writeRom(), "--names", "lists"}, inis);
  ASSERT_EQ(run.status, 0) << run.err;
  const Json document = Json::parse(run.out);
  EXPECT_EQ(document["game"]["code"], "TEST");
  EXPECT_EQ(document["game"]["crc32"].get<std::string>().size(), 8u);
  // Record 0 is left out, so a species stands at its number less one: index 24 is species 25. With
  // --all, at the end of this test, record 0 comes first, there are 412 entries and index and
  // number agree.
  ASSERT_EQ(document["species"].size(), 411u);
  EXPECT_EQ(document["species"][0]["id"], 1);
  const Json& species = document["species"][24];
  EXPECT_EQ(species["id"], 25);
  EXPECT_EQ(species["name"], "Pikachu");
  EXPECT_EQ(species["placeholder"], false);
  EXPECT_EQ(document["species"][251]["placeholder"], true) << "species 252";
  const Json& stats = species["baseStats"];
  EXPECT_EQ(stats["hp"], 35);
  EXPECT_EQ(stats["speed"], 90);
  EXPECT_EQ(stats["type1"], (Json{{"value", 13}, {"name", "Electric"}}));
  EXPECT_EQ(stats["evSpeed"], 2);
  // A field that refers to something is an object with its number and its name. Where there is no
  // name to give, as for the gender ratio on the next line, the name key is absent rather than
  // empty.
  EXPECT_EQ(stats["item1"], (Json{{"value", 139}, {"name", "Oran Berry"}}));
  EXPECT_EQ(stats["genderRatio"], (Json{{"value", 127}}));
  EXPECT_EQ(stats["growthRate"], (Json{{"value", 0}, {"name", "Medium Fast"}}));
  EXPECT_EQ(stats["eggGroup1"], (Json{{"value", 5}, {"name", "Field"}}));
  EXPECT_EQ(stats["eggGroup2"], (Json{{"value", 6}, {"name", "Fairy"}}));
  EXPECT_EQ(stats["ability1"], (Json{{"value", 9}, {"name", "Static"}}));
  EXPECT_EQ(stats["bodyColour"], (Json{{"value", 2}, {"name", "Yellow"}}));
  EXPECT_EQ(stats["flip"], 1);
  EXPECT_EQ(stats["byte26"], 0x11);
  EXPECT_EQ(stats["byte27"], 0x22);
  const Json& evolution = species["evolutions"][0];
  EXPECT_EQ(evolution["method"], (Json{{"value", 7}, {"name", "Item"}}));
  EXPECT_EQ(evolution["parameter"],
            (Json{{"value", 96}, {"kind", "item"}, {"name", "Thunderstone"}}));
  EXPECT_EQ(evolution["target"], (Json{{"value", 26}, {"name", "Raichu"}}));
  // Unused slots are written too, so the position in the array is the slot.
  EXPECT_EQ(species["evolutions"].size(), 5u);
  const Json& moves = species["learnset"]["moves"];
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[2], (Json{{"level", 6}, {"move", {{"value", 39}, {"name", "Tail Whip"}}}}));
  // The pointer is given as the game stores it, an address with the cartridge mapped at
  // 0x08000000, while learnsetStart gives an offset in the file.
  EXPECT_EQ(species["learnset"]["pointer"], 0x08000000 + rom.learnsetStart(25));
  EXPECT_EQ(species["tmhm"]["TM25"], true);
  EXPECT_EQ(species["tmhm"]["TM24"], false);
  // The eight bytes hold 64 bits, of which the 50 TMs and 8 HMs use 58; the six that remain are
  // kept as one number.
  EXPECT_EQ(species["tmhm"]["bits58To63"], 0);
  EXPECT_EQ(document["machines"][24]["name"], "TM25 Thunder");

  const CliRun all =
      runCli({"export", writeRom(), "--all", "--out", (folder / "all.json").string()}, inis);
  ASSERT_EQ(all.status, 0) << all.err;
  // With --out the document goes to the file alone and standard output stays empty.
  EXPECT_EQ(all.out, "");
  const Json allDocument = Json::parse(fileText(folder / "all.json"));
  EXPECT_EQ(allDocument["species"].size(), 412u);
  EXPECT_EQ(allDocument["species"][0]["id"], 0);
}

// Names the ROM holds come out as the game shows them: a hack's own, with signs and accents.
TEST_F(CliTest, NamesFromTheRomInTheGamesCharacters) {
  // Has to come before the single names below, since it fills the tables with made-up ones such as
  // SPECIES26 and would overwrite them.
  rom.writeNameTables();
  // "NIDORAN♀", "POKé", and a byte the character table does not know.
  rom.image.set(rom.names.speciesNames + 11 * 29,
                {0xC8, 0xC3, 0xBE, 0xC9, 0xCC, 0xBB, 0xC8, 0xB6, 0xFF});
  // Species names take 11 bytes each and move names 13, with record 0 first, so the offset is the
  // number times the size. 0xFF ends a name that is shorter than its record.
  rom.image.set(rom.names.speciesNames + 11 * 25, {0xCA, 0xC9, 0xC5, 0x1B, 0xFF});
  // Move 84 is the first in Pikachu's learnset, so its name can be looked up there. The byte 0x40
  // comes out as the four characters \x40, so it stays visible and does not vanish from the name.
  rom.image.set(rom.names.moveNames + 13 * 84, {0xBB, 0x40, 0xFF});
  // Written again so that the data folder says where the name tables lie; the files from SetUp do
  // not.
  writeCliInis(inis, rom.tables, &rom.names);
  const CliRun run = runCli({"export", writeRom()}, inis);
  ASSERT_EQ(run.status, 0) << run.err;
  const Json document = Json::parse(run.out);
  EXPECT_EQ(document["species"][28]["name"], "NIDORAN♀");
  EXPECT_EQ(document["species"][24]["name"], "POKé");
  EXPECT_EQ(document["species"][24]["nationalDex"], 25);
  EXPECT_EQ(document["species"][24]["learnset"]["moves"][0]["move"]["name"], "A\\x40");
  EXPECT_EQ(document["species"][24]["evolutions"][0]["target"]["name"], "SPECIES26");
  EXPECT_EQ(document["names"]["species names"], "rom");
}

// Splits at CR LF and knows nothing of quotes, so a cell that holds a line break would be cut in
// two; no text given to it here has one. An empty text gives no rows and passes.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    result.push_back(text.substr(start, end - start));
  // Text left over after the last CR LF would leave start short of the end. The failure is
  // recorded but does not stop the calling test.
  EXPECT_EQ(start, text.size()) << "every row ends in CR LF";
  return result;
}

TEST_F(CliTest, CsvIsFourFilesWithNamesWhereTheyAreUnique) {
  rom.writeNameTables();
  // A name with a comma and one with a quote are quoted, the quote doubled.
  rom.image.set(rom.names.speciesNames + 11 * 25, {0xCA, 0xB8, 0xC5, 0xFF});       // P,K
  rom.image.set(rom.names.speciesNames + 11 * 26, {0xCA, 0xB2, 0xC5, 0xB8, 0xFF}); // P”K,
  // Moves 45 and 46 now share one name, and 45 is in Pikachu's learnset. A name that fits two
  // moves could not be traced back to one of them, so the learnset row must hold the number 45.
  rom.image.set(rom.names.moveNames + 13 * 45, {0xBB, 0xFF});
  rom.image.set(rom.names.moveNames + 13 * 46, {0xBB, 0xFF}); // two moves named "A"
  writeCliInis(inis, rom.tables, &rom.names);
  // Neither csv nor new exists yet; the export has to create both.
  const std::filesystem::path out = folder / "csv" / "new";
  const CliRun run = runCli({"export", writeRom(), "--format", "csv", "--out", out.string()}, inis);
  ASSERT_EQ(run.status, 0) << run.err;

  const std::vector<std::string> species = lines(fileText(out / "species.csv"));
  // One header and 411 species, so the index of a row is the number of its species.
  ASSERT_EQ(species.size(), 412u);
  EXPECT_EQ(species[0],
            "ID,National dex,Name,HP,Attack,Defense,Speed,Sp. Attack,Sp. Defense,Type 1,Type 2,"
            "Catch rate,Base experience,EV HP,EV Attack,EV Defense,EV Speed,EV Sp. Attack,"
            "EV Sp. Defense,EV bits 12-15,Item 1,Item 2,Gender ratio,Egg cycles,Friendship,"
            "Growth rate,Egg group 1,Egg group 2,Ability 1,Ability 2,Safari flee rate,Body colour,"
            "Flip bit,Byte 26,Byte 27");
  // Ability 2 is number 0, whose name is a row of hyphens. The apostrophe in front keeps a
  // spreadsheet from taking the cell for a formula. The last two cells are 0x11 and 0x22 written
  // in decimal.
  EXPECT_EQ(species[25],
            "25,25,\"P,K\",35,55,30,90,50,40,Electric,Electric,190,82,0,0,0,2,0,0,0,"
            "139,ITEM0,127,10,70,Medium Fast,Field,Fairy,ABILITY9,'-------,6,Yellow,1,17,34")
      << "item 139 has no name among the 20 items of the fixture, so it is a number";
  // Fourteen counts bytes and not characters: the curly quote takes three in UTF-8. It is not the
  // plain quote of CSV and so is not doubled; the comma is what makes the cell need quotes.
  EXPECT_EQ(species[26].substr(0, 14), "26,26,\"P\u201dK,\"");

  const std::vector<std::string> evolutions = lines(fileText(out / "evolutions.csv"));
  // Each species has five rows, used or not. Species 25 therefore starts at row 1 + 24 * 5 = 121,
  // after the header.
  ASSERT_EQ(evolutions.size(), 1u + 411 * 5);
  EXPECT_EQ(evolutions[0], "ID,Name,Slot,Method,Parameter,Target");
  EXPECT_EQ(evolutions[1 + 24 * 5], "25,\"P,K\",1,Item,96,\"P\u201dK,\"");
  EXPECT_EQ(evolutions[2 + 24 * 5], "25,\"P,K\",2,None,0,NONE");

  const std::vector<std::string> learnsets = lines(fileText(out / "learnsets.csv"));
  // Only Pikachu has moves in the fixture: one header and three rows.
  ASSERT_EQ(learnsets.size(), 4u);
  EXPECT_EQ(learnsets[0], "ID,Name,Position,Level,Move");
  EXPECT_EQ(learnsets[1], "25,\"P,K\",1,1,MOVE84");
  EXPECT_EQ(learnsets[2], "25,\"P,K\",2,1,45") << "a name two moves share is written as the number";
  EXPECT_EQ(learnsets[3], "25,\"P,K\",3,6,MOVE39");

  const std::vector<std::string> tmHm = lines(fileText(out / "tmhm.csv"));
  ASSERT_EQ(tmHm.size(), 412u);
  EXPECT_EQ(tmHm[0].substr(0, 30), "ID,Name,TM01 Focus Punch,TM02 ");
  EXPECT_NE(tmHm[0].find(",HM08 Dive"), std::string::npos);
  EXPECT_EQ(tmHm[25].substr(0, 10), "25,\"P,K\",0");
  // Counts the digit over the whole row, which works because neither the number 25 nor the name
  // P,K contains a 1.
  EXPECT_EQ(std::count(tmHm[25].begin(), tmHm[25].end(), '1'), 2) << "TM25 and TM26";
}

TEST(CsvWriter, QuotesCellsWithACommaAQuoteOrALineBreak) {
  cli::CsvWriter csv;
  for (const char* cell : {"plain", "a,b", "say \"hi\"", "two\r\nlines", "", "é♀"})
    csv.cell(cell);
  csv.endRow();
  csv.cell(7u);
  csv.endRow();
  EXPECT_EQ(csv.text(), "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",,é♀\r\n7\r\n");
  // The count runs on over the ends of rows: six cells in the first and one in the second.
  EXPECT_EQ(csv.cells(), 7u);

  // What would start a formula in a spreadsheet is kept as text.
  cli::CsvWriter formulas;
  // Only the first character decides, so a=b stays as it is. The apostrophe is put in before the
  // quoting, which is why it stands inside the quotes in the case with a comma.
  for (const char* cell : {"=1+1", "+A1", "-------", "@SUM(A1)", "=A1,B1", "a=b"})
    formulas.cell(cell);
  EXPECT_EQ(formulas.text(), "'=1+1,'+A1,'-------,'@SUM(A1),\"'=A1,B1\",a=b");
}

TEST_F(CliTest, CsvReplacesFilesThatAreThereAndLeavesNoTemporaryFile) {
  const std::filesystem::path out = folder / "csv";
  std::filesystem::create_directories(out);
  writeTextFile(out / "species.csv", "old");
  // A file the export does not write; it must still be there, unchanged, afterwards.
  writeTextFile(out / "notes.txt", "kept");
  const CliRun run = runCli({"export", writeRom(), "--format", "csv", "--out", out.string()}, inis);
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out))
    names.insert(entry.path().filename().string());
  // The comparison is with the complete set of names, so a temporary file left behind would show
  // up as an extra one.
  EXPECT_EQ(names, (std::set<std::string>{"evolutions.csv", "game.csv", "learnsets.csv",
                                          "notes.txt", "species.csv", "tmhm.csv"}));
  EXPECT_EQ(fileText(out / "species.csv").substr(0, 3), "ID,");
  EXPECT_EQ(fileText(out / "notes.txt"), "kept");

  // A folder where a file goes: the export fails naming it.
  std::filesystem::remove(out / "tmhm.csv");
  // A file cannot take the place of a folder, so this makes the last step of a write fail. The
  // file from the first export has to be removed before the folder can have its name.
  std::filesystem::create_directory(out / "tmhm.csv");
  const CliRun blocked =
      runCli({"export", writeRom(), "--format", "csv", "--out", out.string()}, inis);
  EXPECT_EQ(blocked.status, 2);
  EXPECT_NE(blocked.err.find((out / "tmhm.csv").string() + ": cannot replace the file"),
            std::string::npos)
      << blocked.err;
}

TEST_F(CliTest, ATableThatFailsTheCheckStopsTheExportUnlessForced) {
  // Records are 28 bytes and the growth rate is byte 19, so this is species 12. The learnset
  // pointers on the next line take 4 bytes each, which makes that one species 30, with the address
  // 0x08F00000, or offset 0xF00000.
  rom.image.set(rom.tables.baseStats + 28 * 12 + 19, {9});                       // growth rate 9
  rom.image.set(rom.tables.learnsetPointers + 4 * 30, {0x00, 0x00, 0xF0, 0x08}); // outside the file
  const std::string file = writeRom();
  const CliRun stopped = runCli({"export", file}, inis);
  EXPECT_EQ(stopped.status, 2);
  EXPECT_EQ(stopped.out, "");
  // Only the first bad species is described; species 30 is the "1 more". Nothing reaches standard
  // output, so a script cannot take half an export for a whole one.
  EXPECT_EQ(stopped.err,
            "vendrel-cli: " + file +
                ": does not read as species data: species 12 Butterfree: growth rate 9 "
                "is not below 6 (and 1 more species); --force exports what reads\n");

  const CliRun forced = runCli({"export", file, "--force"}, inis);
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(forced.err.find("vendrel-cli: warning: "), std::string::npos);
  const Json document = Json::parse(forced.out);
  EXPECT_EQ(document["species"][11]["baseStats"]["growthRate"], (Json{{"value", 9}}));
  // Null says that the list could not be read; an empty array would say that the species learns
  // nothing. The reason stands in the unreadable list of the same species.
  EXPECT_EQ(document["species"][29]["learnset"]["moves"], nullptr);
  EXPECT_EQ(document["species"][29]["unreadable"][0], "learnset at 0xF00000 lies outside the file");
}

TEST_F(CliTest, DiffNamesEachChangedFieldAndCountsOtherBytesInRuns) {
  // Written before the image is edited: both files come from the same rom, one from each state.
  const std::string before = writeRom("before.gba");
  FullSpecies changed = pikachu();
  changed.baseStats[3] = 110;                       // Speed
  changed.baseStats[7] = 2;                         // Type 2 Flying
  changed.learnset.push_back(36 << 9 | 87);         // + Lv 36 Thunder
  changed.learnset.erase(changed.learnset.begin()); // - Lv 1 ThunderShock
  changed.tmHm[3] = 0x01;                           // TM26 no more
  // The new list goes in behind the old one. Three moves and the end mark take 2 bytes each, 8 in
  // all, so the pointer goes from 0x30002 to 0x3000A. Those list bytes are reported with the
  // species and not among the other bytes.
  rom.place(25, changed);
  rom.image.set(0x100, {1, 2, 3}); // one run of three bytes
  rom.image.set(0x200, {1});       // another of one
  const std::string after = writeRom("after.gba");

  const CliRun text = runCli({"diff", before, after, "--names", "lists"}, inis);
  EXPECT_EQ(text.status, 1) << text.err;
  // The fixture puts the changed list after the old one, which stays: its 8 bytes differ.
  EXPECT_EQ(text.out, "25 Pikachu: Speed 90 -> 110; Type 2 Electric -> Flying; TM26 1 -> 0; "
                      "learnset -Lv 1 ThunderShock +Lv 36 Thunder; learnset pointer 0x30002 -> "
                      "0x3000A, 8 list bytes differ\n"
                      "4 other bytes differ outside the species tables, in 2 runs\n");

  // The same comparison as JSON: field values are texts, as in the lines above, while pointers and
  // offsets are numbers.
  const CliRun json = runCli({"diff", before, after, "--format", "json", "--names", "lists"}, inis);
  EXPECT_EQ(json.status, 1) << json.err;
  const Json document = Json::parse(json.out);
  ASSERT_EQ(document["species"].size(), 1u);
  EXPECT_EQ(document["species"][0]["fields"][0], (Json{{"record", "baseStats"},
                                                       {"field", "speed"},
                                                       {"caption", "Speed"},
                                                       {"from", "90"},
                                                       {"to", "110"}}));
  EXPECT_EQ(document["species"][0]["learnset"]["added"][0],
            (Json{{"level", 36}, {"move", "Thunder"}}));
  EXPECT_EQ(document["species"][0]["learnset"]["pointer"], (Json{{"from", 0x08030002},
                                                                 {"to", 0x0803000A},
                                                                 {"fromOffset", 0x30002},
                                                                 {"toOffset", 0x3000A},
                                                                 {"differingListBytes", 8}}));
  EXPECT_EQ(document["otherBytes"], (Json{{"bytes", 4}, {"runs", 2}}));

  // With the ROMs' own names, a renamed species shows its new name; the name table lies
  // outside the species tables, so its bytes count as other bytes too.
  rom.writeNameTables();
  // From here on names are read from the ROM, so the data folder has to give the name tables and
  // both files have to be written anew.
  writeCliInis(inis, rom.tables, &rom.names);
  const std::string named = writeRom("named.gba");
  // The new name changes the nine bytes that held SPECIES25. They lie side by side, which gives
  // the 9 bytes in 1 run of the expected text.
  rom.setName(rom.names.speciesNames + 11 * 25, "PIKA", 11);
  const std::string renamed = writeRom("renamed.gba");
  const CliRun names = runCli({"diff", named, renamed}, inis);
  EXPECT_EQ(names.status, 1) << names.err;
  EXPECT_EQ(names.out, "25 SPECIES25: Name SPECIES25 -> PIKA\n"
                       "9 other bytes differ outside the species tables, in 1 run\n");
}

// The built program finds inis/ beside itself (build/bin/inis) and returns the same codes.
// --species exports and compares the species it names alone, by number or by name as import
// matches names; a species that is not chosen is not read, so its bad record stops nothing.
TEST_F(CliTest, SpeciesChosenByNumberOrNameAreExportedAndComparedAlone) {
  const std::string before = writeRom("before.gba");
  // The export of all species is the measure: choosing one may shorten the list but must not alter
  // the record or the game part.
  const Json whole = Json::parse(runCli({"export", before, "--names", "lists"}, inis).out);
  // Capitals do not matter, and a species named twice, once by name and once by number, appears
  // once.
  for (const std::vector<std::string>& chosen :
       std::vector<std::vector<std::string>>{{"25"}, {"Pikachu"}, {"PIKACHU", "25"}, {"pikachu"}}) {
    // --species takes all the values that follow it, so it is put last.
    std::vector<std::string> arguments = {"export", before, "--names", "lists", "--species"};
    arguments.insert(arguments.end(), chosen.begin(), chosen.end());
    const CliRun run = runCli(arguments, inis);
    ASSERT_EQ(run.status, 0) << chosen.front() << ": " << run.err;
    const Json document = Json::parse(run.out);
    EXPECT_EQ(document["game"], whole["game"]);
    ASSERT_EQ(document["species"].size(), 1u) << chosen.front();
    EXPECT_EQ(document["species"][0], whole["species"][24]);
  }
  const CliRun two = runCli({"export", before, "--species", "26", "1", "25"}, inis);
  ASSERT_EQ(two.status, 0) << two.err;
  const Json both = Json::parse(two.out);
  ASSERT_EQ(both["species"].size(), 3u);
  EXPECT_EQ(both["species"][0]["id"], 1) << "in the game's order";
  EXPECT_EQ(both["species"][2]["id"], 26);

  const std::filesystem::path csv = folder / "csv", csvWhole = folder / "whole";
  ASSERT_EQ(
      runCli({"export", before, "--format", "csv", "--out", csv.string(), "--species", "25"}, inis)
          .status,
      0);
  ASSERT_EQ(runCli({"export", before, "--format", "csv", "--out", csvWhole.string()}, inis).status,
            0);
  const std::string species = fileText(csv / "species.csv"),
                    all = fileText(csvWhole / "species.csv");
  const std::string header = all.substr(0, all.find("\r\n") + 2);
  // The line break in front ties the search to the start of a row, so a 25 in another cell cannot
  // match.
  const std::size_t row = all.find("\r\n25,");
  ASSERT_NE(row, std::string::npos);
  // Skips the line break found in front and takes the row with its own CR LF: from row + 2 up to
  // two past the next break, which is a length of that break's position less row.
  EXPECT_EQ(species, header + all.substr(row + 2, all.find("\r\n", row + 2) - row));
  EXPECT_EQ(fileText(csv / "game.csv"), fileText(csvWhole / "game.csv"));

  FullSpecies changed = pikachu();
  changed.baseStats[3] = 110; // Speed
  rom.place(25, changed);
  // Neither this change outside the tables nor the bad growth rate on the next line belongs to
  // species 25, so neither may show in the diff below or stop it.
  rom.image.set(0x100, {1, 2, 3});
  rom.image.set(rom.tables.baseStats + 28 * 12 + 19, {9}); // growth rate 9 of species 12
  const std::string after = writeRom("after.gba");
  const CliRun diff = runCli({"diff", before, after, "--names", "lists", "--species", "25"}, inis);
  EXPECT_EQ(diff.status, 1) << diff.err;
  // The fixture places the list again, after the old one.
  EXPECT_EQ(diff.out, "25 Pikachu: Speed 90 -> 110; learnset pointer 0x30002 -> 0x3000A, 8 list "
                      "bytes differ\n")
      << "no count of the other bytes";
  // The files differ, but not in these two species, so the answer is 0 and nothing is printed.
  // With chosen species the exit code speaks for them alone.
  const CliRun same = runCli({"diff", before, after, "--species", "Raichu", "1"}, inis);
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "");
  const CliRun json = runCli({"diff", before, after, "--format", "json", "--species", "1"}, inis);
  EXPECT_EQ(json.status, 0) << json.err;
  // The key is absent rather than zero, since a zero would claim that the other bytes had been
  // compared and found equal.
  EXPECT_FALSE(Json::parse(json.out).contains("otherBytes"));
  EXPECT_EQ(runCli({"export", after, "--species", "25"}, inis).status, 0)
      << "species 12 is not read";

  struct Refusal {
    std::string given, message;
  };
  // 412 is the first number past the end. 99999999999 does not fit into 32 bits and must get the
  // same answer rather than wrap round to some valid species.
  for (const Refusal& refusal : std::vector<Refusal>{
           {"412", ": --species 412: the game's species are 0 to 411\n"},
           {"99999999999", ": --species 99999999999: the game's species are 0 to 411\n"},
           {"Pikachoo", ": --species \"Pikachoo\" is no species name of this game\n"}}) {
    for (const char* command : {"export", "diff"}) {
      std::vector<std::string> arguments = {command, before};
      if (std::string(command) == "diff")
        arguments.push_back(after);
      arguments.insert(arguments.end(), {"--names", "lists", "--species", refusal.given});
      const CliRun run = runCli(arguments, inis);
      EXPECT_EQ(run.status, 2) << command << " " << refusal.given;
      EXPECT_EQ(run.out, "");
      // Both commands name the first ROM, also when diff is given two, and print nothing on
      // standard output.
      EXPECT_EQ(run.err, "vendrel-cli: " + before + refusal.message) << command;
    }
  }
}

TEST_F(CliTest, TheProgramFindsItsDataFolderBesideItself) {
  RomImage fireRed(0x1000, "BPRE");
  const std::string file = fireRed.writeTo(folder / "short.gba").string();
  // Runs through a shell, so the path is put in single quotes, and 2>&1 gathers both streams in
  // one text for the searches below.
  const std::string command = std::string(VENDREL_CLI_PROGRAM) + " info '" + file + "' 2>&1";
  std::string output;
  // Tables that cannot be read are something info reports and not a failure of the command, so the
  // status is 0 even for this cut-off file.
  EXPECT_EQ(runShellCommand(command, output), 0) << output;
  // The shipped BPRE.ini was found; its tables lie past the end of this short file.
  EXPECT_NE(output.find("Offsets file:"), std::string::npos) << output;
  EXPECT_NE(output.find("/inis/BPRE.ini"), std::string::npos) << output;
  EXPECT_NE(output.find("Species data:      "), std::string::npos) << output;
  // The number of problems is left open. The offset is that of record 1, 28 bytes after the start
  // of the table in the shipped offsets file, far beyond the 0x1000 bytes of this one.
  EXPECT_NE(output.find(" problems, the first species 1: base-stats record at 0x2547A0 lies "
                        "outside the file"),
            std::string::npos)
      << output;
}

// The program takes the user's folder from XDG_DATA_HOME: its BPRE.ini wins over the shipped one.
TEST_F(CliTest, TheProgramReadsTheUsersFolderFromXdgDataHome) {
  RomImage fireRed(0x1000, "BPRE");
  const std::string file = fireRed.writeTo(folder / "short.gba").string();
  const std::filesystem::path data = folder / "data";
  // The program looks for vendrel/inis below the folder the variable names, so the test has to
  // build that path.
  std::filesystem::create_directories(data / "vendrel" / "inis");
  // Small numbers that put the base stats at 0x100, inside the short file. The shipped file puts
  // them far past its end, so the output shows which of the two was read.
  writeTextFile(data / "vendrel" / "inis" / "BPRE.ini", "&H11B,&H128,&H104,&H108\r\n");
  // An assignment in front of a command holds for that command alone and leaves the environment of
  // the test process as it is.
  const std::string command = "XDG_DATA_HOME='" + data.string() + "' " +
                              std::string(VENDREL_CLI_PROGRAM) + " info '" + file + "' 2>&1";
  std::string output;
  EXPECT_EQ(runShellCommand(command, output), 0) << output;
  EXPECT_NE(output.find("Offsets file:      " + (data / "vendrel/inis/BPRE.ini").string()),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("Base stats:        0x100 (the offsets file)"), std::string::npos)
      << output;
}

// Writes a document through the writer, value by value, as the export writes its own.
void writeThrough(cli::JsonWriter& writer, const nlohmann::ordered_json& value) {
  // Calls itself for the members and elements. The value type is ordered_json because it keeps
  // keys in the order they were added; the plain type sorts them.
  if (value.is_object()) {
    writer.beginObject();
    for (const auto& [key, member] : value.items()) {
      // A member is its key followed by exactly one value, which may be a whole container.
      writer.key(key);
      writeThrough(writer, member);
    }
    writer.end();
  } else if (value.is_array()) {
    writer.beginArray();
    for (const nlohmann::ordered_json& element : value)
      writeThrough(writer, element);
    writer.end();
  } else if (value.is_string()) {
    writer.value(value.get_ref<const std::string&>());
  } else if (value.is_boolean()) {
    // Unsigned has to be asked before integer: the library answers yes to is_number_integer for
    // unsigned numbers too, and 18446744073709551615 would then be written as -1.
    writer.value(value.get<bool>());
  } else if (value.is_number_unsigned()) {
    writer.value(value.get<std::uint64_t>());
  } else if (value.is_number_integer()) {
    writer.value(value.get<std::int64_t>());
  } else {
    // Takes whatever is left. The documents below hold no floating-point numbers, which would end
    // up here as null as well.
    writer.null();
  }
}

// The export's writer lays a document out as the library's dump with an indent of two does,
// byte for byte: empty and nested containers, every kind of value, strings that need escapes
// or hold bytes that are no UTF-8, and nesting deeper than the indents it keeps at hand.
TEST(JsonWriter, WritesWhatTheLibraryDumps) {
  using Json = nlohmann::ordered_json;
  // Each pass wraps the document so far in one more object, and the empty array after it makes the
  // writer go on at each level on the way back out. Seventy objects at two spaces each reach an
  // indent of 140.
  Json deep = Json::array({1});
  for (int level = 0; level < 70; ++level)
    deep = Json{{"level", level}, {"inner", deep}, {"empty", Json::array()}};
  const Json documents[] = {
      Json::object(),
      Json::array(),
      Json(7U),
      Json("plain"),
      Json{{"a", Json::object()}, {"b", Json::array()}, {"c", nullptr}},
      Json{{"numbers", {0U, 4294967295U, 18446744073709551615ULL, -1, -9223372036854775807LL}},
           {"flags", {true, false}}},
      Json{{"quote \" and \\", "tab\t line\n bell\x07 delete\x7f"},
           {"utf-8", "Pok\xC3\xA9mon \xE2\x99\x82"},
           {"not utf-8", "cut \xC3 and \xFF\xFE"}},
      Json{{"species", {{{"id", 1U}, {"moves", {{{"level", 1U}}, Json::object()}}}}}},
      deep,
  };
  for (const Json& document : documents) {
    // A fresh string and writer for each document, since the writer puts its text into the string
    // it is given.
    std::string written;
    cli::JsonWriter writer(written);
    writeThrough(writer, document);
    EXPECT_EQ(written, document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace))
        << document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

} // namespace
} // namespace vendrel
