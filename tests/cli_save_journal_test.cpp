// The rollback journal of the guarded write: import --in-place and the window's Save ROM
// killed after every write step (SIGKILL) and interrupted by held signals and a file-size
// limit, each time followed by recover or Load ROM; the ROM's write lock against a second
// writer; the journal reader against torn, foreign and outdated journals; the write without a
// journal; and the short failure messages.

#include "cli/Commands.h"
#include "platform/GuardedWrite.h"
#include "platform/SaveJournal.h"
#include "tests/fixture/CliRun.h"
#include "tests/fixture/EditorHarness.h"
#include "tests/fixture/FaultyFiles.h"
#include "tests/fixture/SpeciesRom.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vendrel {
namespace {

using namespace vendrel::testing;
using Bytes = std::vector<std::uint8_t>;

// The system's files, raising a signal just after the given step (a write, a sync, a removal
// or a folder sync, of the ROM or the journal, counted from 1); 0 raises none.
class InterruptingFiles : public FileOpener {
public:
  InterruptingFiles(int step, int signal) : step_(step), signal_(signal) {}
  int steps = 0;
  std::vector<std::int64_t> writtenOffsets; // of single-byte writes, the ROM's, in order

  std::unique_ptr<ByteFile> openForWriting(const std::string& path) override {
    return std::make_unique<File>(*this, system_.openForWriting(path));
  }
  std::unique_ptr<ByteFile> createNew(const std::string& path) override {
    return std::make_unique<File>(*this, system_.createNew(path));
  }
  void removeFile(const std::string& path) override {
    system_.removeFile(path);
    stepDone();
  }
  void syncFolder(const std::string& folder) override {
    system_.syncFolder(folder);
    stepDone();
  }

private:
  void stepDone() {
    if (++steps == step_)
      std::raise(signal_);
  }

  class File : public ByteFile {
  public:
    File(InterruptingFiles& owner, std::unique_ptr<ByteFile> real)
        : owner_(owner), real_(std::move(real)) {}
    bool isRegularFile() override { return real_->isRegularFile(); }
    std::int64_t size() override { return real_->size(); }
    FileIdentity identity() override { return real_->identity(); }
    WriteLock lockForWriting() override { return real_->lockForWriting(); }
    std::uint8_t readByte(std::int64_t offset) override { return real_->readByte(offset); }
    void writeByte(std::int64_t offset, std::uint8_t value) override {
      real_->writeByte(offset, value);
      owner_.writtenOffsets.push_back(offset);
      owner_.stepDone();
    }
    void writeBlock(std::int64_t offset, const std::uint8_t* bytes, std::size_t count) override {
      real_->writeBlock(offset, bytes, count);
      owner_.stepDone();
    }
    void flush() override { real_->flush(); }
    void sync() override {
      real_->sync();
      owner_.stepDone();
    }
    void close() override { real_->close(); }

  private:
    InterruptingFiles& owner_;
    std::unique_ptr<ByteFile> real_;
  };

  int step_;
  int signal_;
  PosixFileOpener system_;
};

// Runs body in a child process; its wait status.
int inChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit noCore{0, 0}; // SIGQUIT's default action dumps core
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

FullSpecies species(std::uint8_t hp, std::vector<std::uint16_t> learnset) {
  FullSpecies one;
  one.baseStats[0] = hp;
  one.learnset = std::move(learnset);
  return one;
}

// The test game with its name tables, a free range for repointed learnsets, and the edits of
// an import: base stats of three species, with repoint also two learnsets that move.
struct ImportCase {
  explicit ImportCase(bool repoint, std::size_t size = 0x40000)
      : rom(TestTables{}, size), repoint(repoint) {
    rom.names.freeStart = 0x3C000;
    rom.names.freeEnd = 0x3F000;
    rom.writeNameTables();
    rom.place(25, species(35, {1 << 9 | 84, 1 << 9 | 45}));
    rom.place(26, species(60, {1 << 9 | 84}));
    for (std::int64_t offset = rom.names.freeStart; offset < rom.names.freeEnd; ++offset)
      rom.image.bytes[static_cast<std::size_t>(offset)] = 0xFF;
    writeCliInis(inis, rom.tables, &rom.names);
    romPath = rom.image.writeTo(folder / "rom.gba");
    before = readFileBytes(romPath);
    writeTextFile(folder / "species.csv", "ID,Name,HP,Attack,Speed\r\n25,SPECIES25,36,56,91\r\n"
                                          "26,SPECIES26,61,90,110\r\n27,SPECIES27,1,2,3\r\n");
    std::string moves = "ID,Name,Position,Level,Move\r\n";
    for (int position = 1; position <= 6; ++position)
      moves +=
          "26,SPECIES26," + std::to_string(position) + ",5," + std::to_string(position) + "\r\n";
    moves += "30,SPECIES30,1,7,7\r\n";
    writeTextFile(folder / "learnsets.csv", moves);
    // The intended result, from a run that nothing interrupts.
    EXPECT_EQ(runImport(nullptr), 0);
    after = readFileBytes(romPath);
    EXPECT_NE(after, before);
    reset();
  }
  void reset() const { writeFileBytes(romPath, before); }
  cli::ImportOptions options() const {
    cli::ImportOptions options;
    options.rom = romPath;
    options.files = {folder / "species.csv"};
    if (repoint)
      options.files.push_back(folder / "learnsets.csv");
    options.inPlace = true;
    options.noBackup = true;
    options.repoint = repoint;
    return options;
  }
  int runImport(FileOpener* opener) const {
    std::ostringstream out, err;
    PosixFileOpener system;
    return cli::runImport(options(), inis, out, err, opener != nullptr ? *opener : system);
  }
  std::string journal() const { return romPath.string() + ".vendrel-journal"; }

  TempFolder folder;
  std::filesystem::path inis = folder / "inis";
  SpeciesRom rom;
  bool repoint;
  std::filesystem::path romPath;
  Bytes before;
  Bytes after;
};

bool exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// The steps of one uninterrupted import, counted through the interrupting file access.
int stepsOfImport(const ImportCase& import) {
  InterruptingFiles counting(0, 0);
  EXPECT_EQ(import.runImport(&counting), 0);
  import.reset();
  return counting.steps;
}

// Killed after step n, then recovered: the ROM is as before or as intended, never between.
void killAndRecover(const ImportCase& import, int step) {
  import.reset();
  const int status = inChild([&] {
    InterruptingFiles killing(step, SIGKILL);
    return import.runImport(&killing);
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << step;
  const CliRun recover = runCli({"recover", import.romPath.string()}, import.inis);
  EXPECT_EQ(recover.status, 0) << recover.err;
  const Bytes now = readFileBytes(import.romPath);
  EXPECT_TRUE(now == import.before || now == import.after) << "step " << step << " left a mix";
  EXPECT_FALSE(exists(import.journal())) << "step " << step;
}

class KillAtEveryWrite : public ::testing::TestWithParam<bool> {};

TEST_P(KillAtEveryWrite, ImportInPlaceEndsBeforeOrAfterNeverBetween) {
  const ImportCase import(GetParam());
  const int steps = stepsOfImport(import);
  ASSERT_GT(steps, 5);
  for (int step = 1; step <= steps; ++step)
    killAndRecover(import, step);
}

TEST_P(KillAtEveryWrite, ASampleOfStepsOnASixteenMebibyteImage) {
  const ImportCase import(GetParam(), 0x1000000);
  const int steps = stepsOfImport(import);
  for (const int step : {1, 2, 3, steps / 2, steps - 2, steps - 1, steps})
    killAndRecover(import, step);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutRepoint, KillAtEveryWrite, ::testing::Bool());

// --repoint writes the moved lists before the pointers that name them.
TEST(RepointOrder, ListsBeforeTheirPointers) {
  const ImportCase import(true);
  InterruptingFiles recording(0, 0);
  ASSERT_EQ(import.runImport(&recording), 0);
  const std::int64_t pointers = import.rom.tables.learnsetPointers;
  std::size_t lastList = 0;
  std::size_t firstPointer = recording.writtenOffsets.size();
  for (std::size_t k = 0; k < recording.writtenOffsets.size(); ++k) {
    const std::int64_t offset = recording.writtenOffsets[k];
    if (offset >= import.rom.names.freeStart && offset < import.rom.names.freeEnd)
      lastList = k;
    if (offset >= pointers && offset < pointers + 4 * 412)
      firstPointer = std::min(firstPointer, k);
  }
  ASSERT_LT(firstPointer, recording.writtenOffsets.size());
  EXPECT_LT(lastList, firstPointer);
}

// SIGINT and SIGTERM at any step wait for the write to end: the ROM holds the whole import.
TEST(HeldSignals, ActOnlyAfterTheWriteHasFinished) {
  const ImportCase import(true);
  const int steps = stepsOfImport(import);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (int step = 1; step <= steps; ++step) {
      import.reset();
      const int status = inChild([&] {
        InterruptingFiles interrupting(step, signal);
        return import.runImport(&interrupting);
      });
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
          << "signal " << signal << " step " << step;
      EXPECT_EQ(readFileBytes(import.romPath), import.after)
          << "signal " << signal << " step " << step;
      EXPECT_FALSE(exists(import.journal()));
    }
  }
}

// Under a file-size limit anywhere from the start to past the last changed byte, the import
// is a write error put back (or a whole write), and the program is never ended by SIGXFSZ.
TEST(FileSizeLimit, IsAWriteErrorPutBack) {
  const ImportCase import(true);
  std::vector<std::int64_t> limits = {
      0, 64, 0x3C000, 0x3C001, 0x3C008, static_cast<std::int64_t>(import.before.size())};
  for (std::size_t i = 0; i < import.before.size(); ++i)
    if (import.before[i] != import.after[i])
      limits.push_back(static_cast<std::int64_t>(i) + 1);
  for (const std::int64_t limit : limits) {
    import.reset();
    const int status = inChild([&] {
      const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      ::setrlimit(RLIMIT_FSIZE, &size);
      const CliRun run = runCli(
          {"import", import.romPath.string(), (import.folder / "species.csv").string(),
           (import.folder / "learnsets.csv").string(), "--in-place", "--no-backup", "--repoint"},
          import.inis);
      return run.status;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "limit " << limit << " ended the program";
    const Bytes now = readFileBytes(import.romPath);
    EXPECT_EQ(now, WEXITSTATUS(status) == 0 ? import.after : import.before) << "limit " << limit;
    EXPECT_FALSE(exists(import.journal())) << "limit " << limit;
  }
}

// The window's save killed after every step, then Load ROM: as before or as intended.
TEST(KillAtEveryWrite, TheWindowsSaveThenLoadRom) {
  EditorHarness harness;
  constexpr int chosen = 7;
  SpeciesRecords records;
  records.baseStats = {45, 49, 49, 45, 65, 65, 12, 3, 45, 64};
  records.evolutions = {{4, 0, 16, 0, 2, 0, 0, 0}};
  records.learnset = {1 * 512 + 33, 4 * 512 + 45};
  records.tmHm = {0x24, 0x03, 0xB0, 0xC8, 0x05, 0xA5, 0x00, 0x01};
  harness.fixture.place(chosen, records);
  const std::filesystem::path file = harness.loadAndChoose(chosen);
  const Bytes before = readFileBytes(file);
  const auto edit = [&] {
    harness.form().Text1.userEdit("77");
    harness.form().Text2.userEdit("99");
    harness.form().Text55.userEdit("80");
  };
  edit();
  harness.form().save_rom.userClick();
  const Bytes after = readFileBytes(file);
  ASSERT_NE(after, before);
  int steps = 0;
  int undone = 0;
  for (int step = 1; steps == 0 || step <= steps; ++step) {
    writeFileBytes(file, before);
    harness.load(file);
    const int status = inChild([&] {
      InterruptingFiles killing(step, SIGKILL);
      harness.editor->setFileOpener(killing);
      edit();
      harness.form().save_rom.userClick();
      return killing.steps;
    });
    if (WIFEXITED(status)) {
      steps = WEXITSTATUS(status); // the step past the last: the save ran to its end
      ASSERT_GT(steps, 5);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    harness.notifier.messages.clear();
    harness.load(file);
    const Bytes now = readFileBytes(file);
    EXPECT_TRUE(now == before || now == after) << "step " << step << " left a mix";
    EXPECT_FALSE(exists(file.string() + ".vendrel-journal")) << "step " << step;
    for (const std::string& message : harness.notifier.messages)
      undone += message.find("an interrupted save was undone") != std::string::npos;
  }
  EXPECT_GT(undone, 0) << "Load ROM says when it undid a save";
}

// An import undoes an interrupted save before it reads the ROM, and says so.
TEST(JournalPresent, ImportUndoesAnInterruptedSaveFirst) {
  const ImportCase import(false);
  const int status = inChild([&] {
    InterruptingFiles killing(6, SIGKILL); // the journal's three steps and three ROM writes
    return import.runImport(&killing);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_NE(readFileBytes(import.romPath), import.before);
  const CliRun run = runCli({"import", import.romPath.string(),
                             (import.folder / "species.csv").string(), "--in-place", "--no-backup"},
                            import.inis);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("an interrupted save was undone: 3 bytes restored"), std::string::npos)
      << run.err;
  EXPECT_EQ(readFileBytes(import.romPath), import.after);
}

// A second writer while the first holds the ROM's lock is refused at once and writes nothing;
// once the lock is gone it writes.
TEST(OneWriterAtATime, ASecondImportOrSaveIsRefused) {
  const ImportCase import(false);
  PosixFileOpener system;
  std::unique_ptr<ByteFile> first = system.openForWriting(import.romPath.string());
  ASSERT_EQ(first->lockForWriting(), WriteLock::Held);
  const CliRun refused = runCli(
      {"import", import.romPath.string(), (import.folder / "species.csv").string(), "--in-place"},
      import.inis);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("another program is writing the ROM"), std::string::npos)
      << refused.err;
  EXPECT_EQ(readFileBytes(import.romPath), import.before);
  EXPECT_FALSE(exists(import.romPath.string() + ".bak")) << "the backup is taken under the lock";

  const std::vector<GuardedByte> bytes = {{0x100, import.before[0x100], 0x55}};
  const GuardedWriteResult window = writeGuarded(system, import.romPath.string(), bytes, "");
  EXPECT_EQ(window.outcome, GuardedWriteResult::Outcome::Refused);
  EXPECT_NE(window.detail.find("another program is writing the ROM"), std::string::npos);

  first->close();
  const CliRun second = runCli(
      {"import", import.romPath.string(), (import.folder / "species.csv").string(), "--in-place"},
      import.inis);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(readFileBytes(import.romPath), import.after);
}

// A journal found beside the ROM, as the reader judges it: what recover says and leaves.
struct JournalRow {
  const char* name;
  // Changes the journal of one save of 0x55 at 0x100 and 0x66 at 0x101, and the ROM.
  std::function<void(Bytes& journal, Bytes& rom)> change;
  int status;
  const char* message;
  bool journalLeft;
  bool romRestored;
};

void PrintTo(const JournalRow& row, std::ostream* out) {
  *out << row.name;
}

class JournalReader : public ::testing::TestWithParam<JournalRow> {};

TEST_P(JournalReader, RecoverAppliesOnlyACompleteJournalOfThisFile) {
  const JournalRow& row = GetParam();
  const ImportCase import(false);
  PosixFileOpener system;
  SaveJournal journal;
  {
    std::unique_ptr<ByteFile> rom = system.openForWriting(import.romPath.string());
    journal = {rom->size(), rom->identity(), {{0x100, 1, 0x55}, {0x101, 2, 0x66}}};
  }
  Bytes rom = import.before;
  rom[0x100] = 0x55; // the save had written its first byte
  rom[0x101] = 2;
  Bytes bytes = encodeJournal(journal);
  row.change(bytes, rom);
  writeFileBytes(import.romPath, rom);
  writeFileBytes(import.journal(), bytes);

  const CliRun dryRun =
      runCli({"import", import.romPath.string(), (import.folder / "species.csv").string(),
              "--in-place", "--dry-run"},
             import.inis);
  EXPECT_EQ(dryRun.status, 2);
  EXPECT_NE(dryRun.err.find("vendrel-cli recover"), std::string::npos) << dryRun.err;
  EXPECT_NE(dryRun.err.find(import.journal()), std::string::npos) << dryRun.err;

  const CliRun recover = runCli({"recover", import.romPath.string()}, import.inis);
  EXPECT_EQ(recover.status, row.status) << recover.err;
  EXPECT_NE((recover.out + recover.err).find(row.message), std::string::npos)
      << recover.out << recover.err;
  EXPECT_EQ(exists(import.journal()), row.journalLeft);
  Bytes expected = rom;
  if (row.romRestored) {
    expected[0x100] = 1;
    expected[0x101] = 2;
  }
  EXPECT_EQ(readFileBytes(import.romPath), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, JournalReader,
    ::testing::Values(
        JournalRow{"complete", [](Bytes&, Bytes&) {}, 0,
                   "an interrupted save was undone: 1 byte restored", false, true},
        JournalRow{"torn", [](Bytes& journal, Bytes&) { journal.resize(journal.size() - 3); }, 0,
                   "incomplete journal", false, false},
        JournalRow{"empty", [](Bytes& journal, Bytes&) { journal.clear(); }, 0,
                   "incomplete journal", false, false},
        JournalRow{"a flipped bit", [](Bytes& journal, Bytes&) { journal[45] ^= 0x10; }, 0,
                   "incomplete journal", false, false},
        JournalRow{"of another file",
                   [](Bytes& journal, Bytes&) {
                     SaveJournal other = *decodeJournal(journal);
                     other.rom.inode += 1;
                     journal = encodeJournal(other);
                   },
                   2, "belongs to another file", true, false},
        JournalRow{"of a file of another size",
                   [](Bytes& journal, Bytes&) {
                     SaveJournal other = *decodeJournal(journal);
                     other.romSize += 1;
                     journal = encodeJournal(other);
                   },
                   2, "belongs to another file", true, false},
        JournalRow{"a byte neither old nor new", [](Bytes&, Bytes& rom) { rom[0x101] = 0x77; }, 2,
                   "holds neither the old nor the new value", true, false}));

// The commands that never write stop while a journal is there, naming it and recover.
TEST(JournalPresent, ReadingCommandsStopWithExitTwo) {
  const ImportCase import(false);
  writeFileBytes(import.journal(), {1, 2, 3});
  const std::string rom = import.romPath.string();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"info", rom}, {"export", rom}, {"diff", rom, rom}}) {
    const CliRun run = runCli(arguments, import.inis);
    EXPECT_EQ(run.status, 2) << arguments[0];
    EXPECT_NE(run.err.find(import.journal()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("vendrel-cli recover"), std::string::npos) << run.err;
  }
  EXPECT_EQ(readFileBytes(import.journal()), (Bytes{1, 2, 3}));
  // A ROM that cannot be written keeps its journal, reported.
  FaultyFiles readOnly;
  readOnly.faults.openError = EROFS;
  const SaveRecovery left = undoInterruptedSave(readOnly, rom);
  EXPECT_EQ(left.outcome, SaveRecovery::Outcome::Left);
  EXPECT_NE(left.message().find("cannot be opened for writing"), std::string::npos);
  EXPECT_TRUE(exists(import.journal()));
}

// Where no journal can be made, the write goes ahead unprotected and says so in one line.
TEST(NoJournal, TheWriteGoesAheadAndSaysItWasNotProtected) {
  for (const bool folderSyncFails : {false, true}) {
    const ImportCase import(false);
    FaultyFiles files;
    if (folderSyncFails)
      files.faults.folderSyncError = EINVAL;
    else
      files.faults.journalError = EROFS;
    std::ostringstream out, err;
    ASSERT_EQ(cli::runImport(import.options(), import.inis, out, err, files), 0) << err.str();
    EXPECT_NE(out.str().find("the write was not protected against a crash"), std::string::npos)
        << out.str();
    EXPECT_EQ(readFileBytes(import.romPath), import.after);
    EXPECT_FALSE(exists(import.journal()));
  }
  // The window's save says so in its message's last line.
  EditorHarness harness;
  harness.loadAndChoose(7);
  FaultyFiles files;
  files.faults.journalError = EACCES;
  harness.editor->setFileOpener(files);
  harness.form().Text1.userEdit("77");
  harness.form().save_rom.userClick();
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  EXPECT_NE(harness.notifier.messages[0].find(
                "\nThe write was not protected against a crash: its journal"),
            std::string::npos)
      << harness.notifier.messages[0];
}

// A failed write whose put-back failed too: offsets as ranges, at most ten, and the backup.
TEST(FailureMessages, OffsetRangesAndTheBackup) {
  EXPECT_EQ(offsetRanges({0x10, 0x11, 0x12, 0x1F, 0x20, 0x40}), "0x10-0x12, 0x1F-0x20, 0x40");
  std::set<std::int64_t> many;
  for (std::int64_t run = 0; run < 13; ++run)
    many.insert({run * 4, run * 4 + 1});
  EXPECT_EQ(offsetRanges(many), "0x0-0x1, 0x4-0x5, 0x8-0x9, 0xC-0xD, 0x10-0x11, 0x14-0x15, "
                                "0x18-0x19, 0x1C-0x1D, 0x20-0x21, 0x24-0x25 ... and 3 more");

  const ImportCase import(true);
  cli::ImportOptions options = import.options();
  options.noBackup = false;
  FaultyFiles files;
  // The backup's copy writes one byte at a time through the same access: the ROM's third write.
  files.faults.failingWrite = static_cast<int>(import.before.size()) + 3;
  files.faults.failingWrites = 100000;
  std::ostringstream out, err;
  try {
    cli::runImport(options, import.inis, out, err, files);
    ADD_FAILURE() << "the import succeeded";
  } catch (const std::exception& error) {
    const std::string message = error.what();
    EXPECT_LT(message.size(), 700u) << message;
    EXPECT_NE(message.find("0x"), std::string::npos) << message;
    EXPECT_NE(message.find("the backup \"" + import.romPath.string() + ".bak\""), std::string::npos)
        << message;
    EXPECT_NE(message.find("vendrel-cli recover"), std::string::npos) << message;
  }
  // The journal kept the old bytes: recover puts them back.
  const CliRun recover = runCli({"recover", import.romPath.string()}, import.inis);
  EXPECT_EQ(recover.status, 0) << recover.err;
  EXPECT_EQ(readFileBytes(import.romPath), import.before);
}

// A ROM given through a link: the journal lies beside the file the link leads to.
TEST(JournalPlace, BesideTheTargetOfALink) {
  const ImportCase import(false);
  std::filesystem::create_directory(import.folder / "links");
  const std::filesystem::path link = import.folder / "links" / "rom.gba";
  std::filesystem::create_symlink(import.romPath, link);
  const int status = inChild([&] {
    InterruptingFiles killing(3, SIGKILL); // journal written, synced, folder synced
    cli::ImportOptions options = import.options();
    options.rom = link;
    std::ostringstream out, err;
    return cli::runImport(options, import.inis, out, err, killing);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(exists(import.journal()));
  EXPECT_FALSE(exists(link.string() + ".vendrel-journal"));
  const CliRun recover = runCli({"recover", link.string()}, import.inis);
  EXPECT_EQ(recover.status, 0) << recover.err;
  EXPECT_FALSE(exists(import.journal()));
  EXPECT_EQ(readFileBytes(import.romPath), import.before);
}

} // namespace
} // namespace vendrel
