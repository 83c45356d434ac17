// What vendrel-cli writes besides the ROM in place: import --out and export --out never over one
// of the command's inputs under any name, over a file only with --overwrite, an export never
// over a ROM; CSV files all on the disk before the first rename; temporary files that no path
// leaves behind, stale ones removed; a copy refused when the ROM changes after the read.

#include "cli/Commands.h"
#include "cli/OutputGuard.h"
#include "gamedata/GameIdentity.h"
#include "tests/fixture/CliRun.h"
#include "tests/fixture/FaultyFiles.h"
#include "tests/fixture/SpeciesRom.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vendrel {
namespace {

using namespace vendrel::testing;
namespace fs = std::filesystem;

// Every temporary file under a folder, at any depth.
std::vector<fs::path> temporaryFiles(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename().string().find(".vendrel-tmp-") != std::string::npos)
      found.push_back(entry.path());
  return found;
}

// Sets the header check byte at 0xBD as a real game has it.
void setCheckByte(std::vector<std::uint8_t>& bytes) {
  HeaderFieldBytes fields{};
  std::copy(bytes.begin() + headerFieldsOffset, bytes.begin() + romHeaderSize, fields.begin());
  bytes[0xBD] = parseRomHeader(fields).expectedComplement;
}

void makeOld(const fs::path& file) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(2));
}

class OutputTest : public ::testing::Test {
protected:
  void SetUp() override {
    rom.names.freeStart = 0x3C000;
    rom.names.freeEnd = 0x3F000;
    rom.writeNameTables();
    FullSpecies pikachu;
    pikachu.learnset = {word(1, 84), word(1, 45), word(6, 39)};
    rom.place(25, pikachu);
    for (std::int64_t offset = rom.names.freeStart; offset < rom.names.freeEnd; ++offset)
      rom.image.bytes[static_cast<std::size_t>(offset)] = 0xFF;
    writeCliInis(inis, rom.tables, &rom.names);
    romPath = rom.image.writeTo(folder / "rom.gba");
    // A ROM a user has had for a while: a change now shows in its times.
    makeOld(romPath);
    original = readFileBytes(romPath);
    writeTextFile(species, "ID,Name,HP\r\n25,SPECIES25,36\r\n");
  }
  CliRun import(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"import", romPath.string()});
    return runCli(arguments, inis);
  }
  cli::ImportOptions copyOptions(const fs::path& out) const {
    cli::ImportOptions options;
    options.rom = romPath;
    options.files = {species};
    options.out = out;
    return options;
  }
  // A refusal: status 2, one line naming the file, the ROM as it was, no temporary file.
  void expectRefused(const CliRun& run, const std::string& message) {
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("vendrel-cli: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(readFileBytes(romPath), original);
    EXPECT_EQ(temporaryFiles(folder.path()), std::vector<fs::path>{});
  }
  TempFolder folder;
  fs::path inis = folder / "inis";
  fs::path species = folder / "species.csv";
  fs::path romPath;
  std::vector<std::uint8_t> original;
  SpeciesRom rom;
};

// The ROM or a FILE under another spelling, through a link or a hard link, or a CSV file of
// an input folder: refused, even with --overwrite, and nothing is replaced.
TEST_F(OutputTest, ImportOutNeverNamesAnInput) {
  fs::create_directories(folder / "sub");
  fs::create_directory_symlink(folder.path(), folder / "linked");
  fs::create_symlink(romPath, folder / "link.gba");
  fs::create_hard_link(romPath, folder / "hard.gba");
  fs::create_hard_link(species, folder / "hard.csv");
  fs::create_directories(folder / "sheets");
  writeTextFile(folder / "sheets" / "species.csv", "ID,Name,HP\r\n25,SPECIES25,37\r\n");
  makeOld(romPath); // the hard link changed its times
  struct Row {
    const char* name;
    fs::path input;
    fs::path out;
    std::string message;
  };
  const std::string rom = "is the ROM itself";
  const std::string input = "is an input of the import";
  for (const Row& row : {
           Row{"the ROM", species, romPath, rom + "; use --in-place to change it"},
           Row{"another spelling", species, folder / "sub" / ".." / "rom.gba", rom},
           Row{"a link", species, folder / "link.gba",
               rom + " (" + romPath.string() + ", under another name)"},
           Row{"a hard link", species, folder / "hard.gba", rom},
           Row{"a linked folder", species, folder / "linked" / "rom.gba", rom},
           Row{"the CSV file", species, species, input + "; write the new ROM to a file"},
           Row{"a hard link of the CSV file", species, folder / "hard.csv", input},
           Row{"a file of an input folder", folder / "sheets", folder / "sheets" / "species.csv",
               input},
       }) {
    SCOPED_TRACE(row.name);
    const std::string before = fileText(row.out);
    for (const bool overwrite : {false, true}) {
      std::vector<std::string> arguments = {row.input.string(), "--out", row.out.string()};
      if (overwrite)
        arguments.push_back("--overwrite");
      expectRefused(import(arguments), row.out.string() + ": " + row.message);
      EXPECT_EQ(fileText(row.out), before);
    }
  }
  EXPECT_EQ(fileText(species), "ID,Name,HP\r\n25,SPECIES25,36\r\n");
  EXPECT_TRUE(fs::is_symlink(folder / "link.gba"));
}

TEST_F(OutputTest, ExportOutNeverNamesTheRomNorReplacesOne) {
  fs::create_symlink(romPath, folder / "link.gba");
  SpeciesRom other;
  setCheckByte(other.image.bytes);
  const fs::path otherRom = other.image.writeTo(folder / "other.gba");
  fs::create_directories(folder / "sheets");
  fs::create_symlink(romPath, folder / "sheets" / "tmhm.csv");
  fs::create_directories(folder / "romsheets");
  other.image.writeTo(folder / "romsheets" / "species.csv");
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    fs::path file; // as it was after the refusal
    std::string message;
  };
  const std::string csv[] = {"--format", "csv", "--out"};
  for (const Row& row : {
           Row{"the ROM through a link",
               {"--out", (folder / "link.gba").string(), "--overwrite"},
               folder / "link.gba",
               (folder / "link.gba").string() + ": is the ROM itself (" + romPath.string() +
                   ", under another name); the export goes into a file of its own"},
           Row{"another ROM",
               {"--out", otherRom.string(), "--overwrite"},
               otherRom,
               otherRom.string() + ": starts with a Game Boy Advance ROM header; an export "
                                   "never replaces a ROM"},
           Row{"a sheet that is a link to the ROM",
               {csv[0], csv[1], csv[2], (folder / "sheets").string()},
               folder / "sheets" / "tmhm.csv",
               (folder / "sheets" / "tmhm.csv").string() + ": is the ROM itself"},
           Row{"a sheet that is a ROM",
               {csv[0], csv[1], csv[2], (folder / "romsheets").string()},
               folder / "romsheets" / "species.csv",
               (folder / "romsheets" / "species.csv").string() + ": starts with a Game Boy"},
       }) {
    SCOPED_TRACE(row.name);
    const std::vector<std::uint8_t> before = readFileBytes(row.file);
    std::vector<std::string> arguments = {"export", romPath.string()};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    expectRefused(runCli(arguments, inis), row.message);
    EXPECT_EQ(readFileBytes(row.file), before);
  }
  EXPECT_EQ(readFileBytes(otherRom), other.image.bytes);
  EXPECT_EQ(fs::directory_iterator(folder / "romsheets")->path().filename(), "species.csv")
      << "no other sheet was written either";
}

// A JSON document replaces a file only with --overwrite, an earlier export too (text is never
// taken for a ROM); a CSV export replaces the sheets of an earlier one under their own names.
TEST_F(OutputTest, ExportReplacesAFileOnlyWhenAsked) {
  const fs::path json = folder / "species.json";
  writeTextFile(json, "notes");
  expectRefused(runCli({"export", romPath.string(), "--out", json.string()}, inis),
                json.string() + ": is there already; --overwrite replaces it");
  EXPECT_EQ(fileText(json), "notes");
  for (int run = 0; run < 2; ++run) {
    const CliRun replaced =
        runCli({"export", romPath.string(), "--out", json.string(), "--overwrite"}, inis);
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(fileText(json).substr(0, 1), "{");
    EXPECT_FALSE(cli::startsWithRomHeader(json));
  }

  const fs::path sheets = folder / "sheets";
  for (int run = 0; run < 2; ++run) {
    const CliRun csv =
        runCli({"export", romPath.string(), "--format", "csv", "--out", sheets.string()}, inis);
    ASSERT_EQ(csv.status, 0) << csv.err;
  }
  EXPECT_EQ(fileText(sheets / "species.csv").substr(0, 3), "ID,");
  EXPECT_EQ(temporaryFiles(folder.path()), std::vector<fs::path>{});
}

TEST(StartsWithRomHeader, BinaryBytesWithAMatchingCheckByte) {
  TempFolder folder;
  RomImage image(0x1000);
  setCheckByte(image.bytes);
  EXPECT_TRUE(cli::startsWithRomHeader(image.writeTo(folder / "rom.gba")));
  fs::create_symlink(folder / "rom.gba", folder / "link.gba");
  EXPECT_TRUE(cli::startsWithRomHeader(folder / "link.gba"));
  // Text whose byte at 0xBD happens to match: a sheet or a document, never a ROM.
  std::vector<std::uint8_t> text(0xC0, 'a');
  for (text[0xBC] = 'a'; text[0xBC] <= 'z'; ++text[0xBC]) {
    setCheckByte(text);
    if (text[0xBD] >= 0x20)
      break;
  }
  writeFileBytes(folder / "text.csv", text);
  EXPECT_FALSE(cli::startsWithRomHeader(folder / "text.csv"));
  image.bytes[0xBD] ^= 1;
  EXPECT_FALSE(cli::startsWithRomHeader(image.writeTo(folder / "broken.gba")));
  setCheckByte(image.bytes);
  image.bytes.resize(0xBF);
  EXPECT_FALSE(cli::startsWithRomHeader(image.writeTo(folder / "short.gba")));
  EXPECT_FALSE(cli::startsWithRomHeader(folder / "none.gba"));
  EXPECT_FALSE(cli::startsWithRomHeader(folder.path()));
}

// Every sheet goes to a temporary file, and only when all are synced are they renamed: a
// failure on the last one leaves every sheet of the earlier export.
TEST_F(OutputTest, CsvExportReplacesNothingUntilEverySheetIsOnTheDisk) {
  const fs::path sheets = folder / "sheets";
  fs::create_directories(sheets);
  const char* names[] = {"species.csv", "evolutions.csv", "learnsets.csv", "tmhm.csv", "game.csv"};
  for (const char* name : names)
    writeTextFile(sheets / name, "old");
  cli::ExportOptions options;
  options.rom = romPath;
  options.format = "csv";
  options.out = sheets;
  struct Row {
    const char* name;
    Faults faults;
    std::string message;
  };
  Faults lastSync, write, open;
  lastSync.failingSync = 5;
  write.failingWrite = 100;
  open.openError = EACCES;
  open.failingOpen = 3;
  for (const Row& row : {Row{"the last sync", lastSync, "game.csv: cannot be written (fsync"},
                         Row{"a write", write, "species.csv: cannot be written (write"},
                         Row{"an open", open, "learnsets.csv: cannot be written (open"}}) {
    SCOPED_TRACE(row.name);
    FaultyFiles files;
    files.faults = row.faults;
    std::ostringstream out, err;
    try {
      cli::runExport(options, inis, out, err, files);
      ADD_FAILURE() << "the export succeeded";
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("; nothing was replaced"), std::string::npos);
    }
    for (const char* name : names)
      EXPECT_EQ(fileText(sheets / name), "old") << name;
    EXPECT_EQ(temporaryFiles(folder.path()), std::vector<fs::path>{});
  }
  FaultyFiles working;
  std::ostringstream out, err;
  EXPECT_EQ(cli::runExport(options, inis, out, err, working), 0);
  EXPECT_EQ(working.syncs, 5);
  for (const char* name : names)
    EXPECT_EQ(fileText(sheets / name).substr(0, 3), std::string(name) == "game.csv" ? "Cod" : "ID,")
        << name;
}

// The copy goes to ".<name>.vendrel-tmp-XXXXXX" beside the target. A killed run's files of
// the same target, over an hour old, go; a fresh one (a run still going) and those of other
// targets stay.
TEST_F(OutputTest, TemporaryFilesAreNamedAndStaleOnesOfTheTargetRemoved) {
  const fs::path out = folder / "new.gba";
  const fs::path stale = folder / ".new.gba.vendrel-tmp-aB3xY9";
  const fs::path fresh = folder / ".new.gba.vendrel-tmp-Qw12Er";
  const fs::path otherTarget = folder / ".other.gba.vendrel-tmp-Zx34Cv";
  const fs::path staleBackup = folder / ".rom.gba.bak.vendrel-tmp-Po09Iu";
  const fs::path staleBackup1 = folder / ".rom.gba.bak.1.vendrel-tmp-Lk87Jh";
  const fs::path notOurs = folder / ".new.gba.vendrel-tmp-toolong";
  for (const fs::path& file : {stale, fresh, otherTarget, staleBackup, staleBackup1, notOurs}) {
    writeTextFile(file, "left behind");
    if (file != fresh)
      makeOld(file);
  }
  FaultyFiles files;
  std::vector<fs::path> duringCopy;
  files.faults.beforeFirstWrite = [&] {
    for (const fs::path& file : temporaryFiles(folder.path()))
      if (file.filename().string().size() == std::string(".new.gba.vendrel-tmp-XXXXXX").size() &&
          file != fresh)
        duringCopy.push_back(file.filename());
  };
  std::ostringstream outText, err;
  ASSERT_EQ(cli::runImport(copyOptions(out), inis, outText, err, files), 0) << err.str();
  ASSERT_EQ(duringCopy.size(), 1u);
  EXPECT_EQ(duringCopy[0].string().rfind(".new.gba.vendrel-tmp-", 0), 0u) << duringCopy[0];
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(folder / duringCopy[0]));
  for (const fs::path& file : {fresh, otherTarget, staleBackup, staleBackup1, notOurs})
    EXPECT_TRUE(fs::exists(file)) << file;

  // An import in place removes those of its backups.
  const CliRun inPlace = import({species.string(), "--in-place"});
  ASSERT_EQ(inPlace.status, 0) << inPlace.err;
  EXPECT_FALSE(fs::exists(staleBackup));
  EXPECT_FALSE(fs::exists(staleBackup1));
  for (const fs::path& file : {fresh, otherTarget, notOurs})
    EXPECT_TRUE(fs::exists(file)) << file;
}

// Another program writes the ROM, or puts another file in its place, while the copy is made:
// the copy would carry bytes the import never read, so it is refused and not made.
TEST_F(OutputTest, ACopyIsRefusedWhenTheRomChangesAfterTheRead) {
  struct Row {
    const char* name;
    std::function<void(const fs::path&)> change;
  };
  const std::int64_t hp = rom.tables.baseStats + 28 * 25; // the byte the import changes
  const auto writeAt = [](std::int64_t offset) {
    return [offset](const fs::path& file) {
      std::vector<std::uint8_t> bytes = readFileBytes(file);
      bytes[static_cast<std::size_t>(offset)] ^= 0x5A;
      writeFileBytes(file, bytes);
    };
  };
  for (const Row& row : {
           Row{"a byte the import changes", writeAt(hp)},
           Row{"a byte elsewhere", writeAt(0x2000)},
           Row{"the file replaced",
               [](const fs::path& file) {
                 const std::vector<std::uint8_t> bytes = readFileBytes(file);
                 writeFileBytes(file.string() + ".new", bytes);
                 fs::rename(file.string() + ".new", file);
               }},
       }) {
    SCOPED_TRACE(row.name);
    writeFileBytes(romPath, original);
    makeOld(romPath);
    FaultyFiles files;
    files.faults.beforeFirstWrite = [&] { row.change(romPath); };
    std::ostringstream out, err;
    try {
      cli::runImport(copyOptions(folder / "new.gba"), inis, out, err, files);
      ADD_FAILURE() << "the copy was made";
    } catch (const std::exception& error) {
      EXPECT_NE(
          std::string(error.what()).find(romPath.string() + ": changed on disk since it was read"),
          std::string::npos)
          << error.what();
    }
    EXPECT_FALSE(fs::exists(folder / "new.gba"));
    EXPECT_EQ(temporaryFiles(folder.path()), std::vector<fs::path>{});
  }
  // Unchanged, the same copy is made.
  writeFileBytes(romPath, original);
  makeOld(romPath);
  FaultyFiles files;
  std::ostringstream out, err;
  EXPECT_EQ(cli::runImport(copyOptions(folder / "new.gba"), inis, out, err, files), 0);
  EXPECT_EQ(readFileBytes(folder / "new.gba")[static_cast<std::size_t>(hp)], 36);
}

// A signal while the copy or the sheets are written stops the program as the signal does,
// after it removed its temporary files; nothing is made or replaced.
TEST_F(OutputTest, ASignalDuringTheCopyLeavesNoTemporaryFile) {
  const fs::path sheets = folder / "sheets";
  fs::create_directories(sheets);
  writeTextFile(sheets / "species.csv", "old");
  struct Row {
    const char* name;
    int signal;
    bool exporting;
  };
  for (const Row& row : {Row{"SIGINT during the copy", SIGINT, false},
                         Row{"SIGTERM during the copy", SIGTERM, false},
                         Row{"SIGHUP during the sheets", SIGHUP, true}}) {
    SCOPED_TRACE(row.name);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultyFiles files;
      files.faults.beforeFirstWrite = [&] { ::kill(::getpid(), row.signal); };
      std::ostringstream out, err;
      try {
        if (row.exporting) {
          cli::ExportOptions options;
          options.rom = romPath;
          options.format = "csv";
          options.out = sheets;
          cli::runExport(options, inis, out, err, files);
        } else {
          cli::runImport(copyOptions(folder / "new.gba"), inis, out, err, files);
        }
      } catch (...) {
      }
      ::_exit(0); // not reached when the signal acts
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << status;
    EXPECT_FALSE(fs::exists(folder / "new.gba"));
    EXPECT_EQ(fileText(sheets / "species.csv"), "old");
    EXPECT_FALSE(fs::exists(sheets / "tmhm.csv"));
    EXPECT_EQ(temporaryFiles(folder.path()), std::vector<fs::path>{});
  }
}

} // namespace
} // namespace vendrel
