// The editor's own work against what the machine allows: each benchmark runs an editor command
// on a 16 MiB FireRed-shaped ROM with the shipped data folder, then times a floor, a hand-written
// loop doing the same file opens, single-byte accesses and closes with no editor logic, for the
// same number of iterations. The counters give the floor per iteration and editor / floor.
#include "core/Editor.h"
#include "events/EventTable.h"
#include "gamedata/ListFiles.h"
#include "tests/fixture/EditorHarness.h"
#include "tests/fixture/RomBuilder.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vendrel {
namespace {

using testing::CapturingNotifier;
using testing::ScriptedDialog;

constexpr int speciesCount = 411;
constexpr std::size_t romSize = 16 * 1024 * 1024;

// Records that differ from one species to the next, so that every field changes on a pick.
testing::SpeciesRecords recordsOf(int species) {
  const auto byte = [species](int salt) {
    return static_cast<std::uint8_t>((species * 7 + salt) & 0xFF);
  };
  testing::SpeciesRecords records;
  for (std::size_t i = 0; i < 10; ++i)
    records.baseStats[i] = byte(static_cast<int>(i));
  records.baseStats[6] = static_cast<std::uint8_t>(species % 18); // the two types
  records.baseStats[7] = static_cast<std::uint8_t>((species + 5) % 18);
  const int target = (species + 1) % speciesCount;
  records.evolutions = {{4, 0, static_cast<std::uint8_t>(16 + species % 40), 0,
                         static_cast<std::uint8_t>(target & 0xFF),
                         static_cast<std::uint8_t>(target >> 8), 0, 0}};
  using testing::word;
  records.learnset = {word(1, 1 + species % 354), word(5 + species % 20, 33),
                      word(30, 1 + (species * 3) % 354)};
  for (std::size_t k = 0; k < 8; ++k)
    records.tmHm[k] = byte(static_cast<int>(k) + 11);
  return records;
}

// One temporary folder with the shipped data folder and the ROM, shared by every benchmark.
struct Setting {
  Setting() : fixture(testing::fireRedTables(), romSize, "BPRE") {
    testing::copyShippedInis(inis());
    for (int species = 0; species < speciesCount; ++species)
      fixture.place(species, recordsOf(species));
    rom = fixture.image.writeTo(folder / "rom.gba").string();
    // The 16 MiB just written go to the disk now, not in the background while the first
    // benchmark runs.
    const int descriptor = ::open(rom.c_str(), O_RDONLY);
    if (descriptor < 0 || ::fsync(descriptor) != 0)
      throw std::runtime_error("cannot sync the ROM");
    ::close(descriptor);
  }
  std::filesystem::path inis() const { return folder / "inis"; }

  testing::TempFolder folder;
  testing::RomFixture fixture;
  std::string rom;
};

Setting& setting() {
  static Setting instance;
  return instance;
}

// A started editor with the ROM loaded, as after the user's Load ROM.
struct LoadedEditor {
  LoadedEditor() : editor(setting().inis(), dialog, notifier) {
    bindEvents(editor);
    if (!editor.startUp())
      throw std::runtime_error("start-up failed");
    dialog.answer = setting().rom;
    editor.form().load_rom.userClick();
    if (!notifier.messages.empty())
      throw std::runtime_error(notifier.messages.front());
  }
  ScriptedDialog dialog;
  CapturingNotifier notifier;
  Editor editor;
};

// Times body over the benchmark's own iteration count, in nanoseconds per iteration.
double nanosPerIteration(const benchmark::State& state,
                         const std::function<void(std::int64_t)>& body) {
  const auto start = std::chrono::steady_clock::now();
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(state.iterations()); ++i)
    body(i);
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / static_cast<double>(state.iterations());
}

void reportAgainstFloor(benchmark::State& state, double editorNanos, double floorNanos) {
  state.counters["floor_us"] = floorNanos / 1000.0;
  state.counters["x_floor"] = editorNanos / floorNanos;
}

// --- Floors: the bare C stream calls the editor's byte access makes, one byte per call. ---

struct ByteRun {
  std::int64_t offset;
  int count;
};

void readRuns(const std::string& file, const ByteRun* runs, std::size_t runCount) {
  std::FILE* stream = std::fopen(file.c_str(), "rb");
  if (stream == nullptr)
    throw std::runtime_error("cannot open");
  for (std::size_t r = 0; r < runCount; ++r) {
    std::fseek(stream, static_cast<long>(runs[r].offset), SEEK_SET);
    for (int i = 0; i < runs[r].count; ++i)
      benchmark::DoNotOptimize(std::fgetc(stream));
  }
  std::fclose(stream);
}

// The four reads of the species cycle: base stats, evolution slot 0 (bytes +0, +2 to +5), the
// learnset pointer and the three-word window it points to through one open, TM/HM: 4 opens,
// 33 bytes, 4 closes.
void cycleFloor(int species) {
  const testing::TestTables& tables = setting().fixture.tables;
  const std::string& rom = setting().rom;
  const std::int64_t word = setting().fixture.learnsetStart(species);
  const ByteRun baseStats{tables.baseStatsRecord(species), 10};
  const ByteRun evolution[] = {{tables.evolutionEntry(species, 0), 1},
                               {tables.evolutionEntry(species, 0) + 2, 4}};
  const ByteRun learnset[] = {{tables.pointerEntry(species), 4}, {word - 2, 6}};
  const ByteRun tmHm{tables.tmHmBlock(species), 8};
  readRuns(rom, &baseStats, 1);
  readRuns(rom, evolution, 2);
  readRuns(rom, learnset, 2);
  readRuns(rom, &tmHm, 1);
}

// Save ROM's one open, its write lock, 25 single-byte reads, the rollback journal of the one
// changed byte (made, written, synced with its folder), 25 single-byte writes in the editor's
// order, the sync, the journal removed with its folder synced, and close. edited: the HP byte
// is one more than the record's.
void saveFloor(int species, bool edited) {
  const testing::TestTables& tables = setting().fixture.tables;
  const testing::SpeciesRecords records = recordsOf(species);
  const std::int64_t word = setting().fixture.learnsetStart(species);
  const std::int64_t entry = tables.evolutionEntry(species, 0);
  const std::string journal = setting().rom + ".vendrel-journal";
  const std::string folder = setting().rom.substr(0, setting().rom.find_last_of('/'));
  const int descriptor = ::open(setting().rom.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0)
    throw std::runtime_error("cannot open");
  struct stat info {};
  ::fstat(descriptor, &info);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(descriptor, F_OFD_SETLK, &lock) != 0)
    throw std::runtime_error("cannot lock");
  std::array<std::uint8_t, 10> baseStats{};
  std::copy_n(records.baseStats.begin(), baseStats.size(), baseStats.begin());
  baseStats[0] = static_cast<std::uint8_t>(baseStats[0] ^ (edited ? 1 : 0));
  const std::uint8_t learnsetWord[] = {static_cast<std::uint8_t>(records.learnset[0] & 0xFF),
                                       static_cast<std::uint8_t>(records.learnset[0] >> 8)};
  const std::pair<std::int64_t, const std::uint8_t*> runs[] = {
      {tables.baseStatsRecord(species), baseStats.data()},
      {tables.tmHmBlock(species), records.tmHm.data()},
      {word, learnsetWord},
      {entry, records.evolutions[0].data()},
      {entry + 2, records.evolutions[0].data() + 2}};
  const int counts[] = {10, 8, 2, 1, 4};
  const auto syncFolder = [&] {
    const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folderDescriptor);
    ::close(folderDescriptor);
  };
  // As the save does: every byte read back first, the journal, the writes, the sync.
  for (const bool writing : {false, true}) {
    if (writing) {
      const std::uint8_t journalBytes[58] = {};
      const int journalDescriptor =
          ::open(journal.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (journalDescriptor < 0 ||
          ::pwrite(journalDescriptor, journalBytes, sizeof journalBytes, 0) != 58)
        throw std::runtime_error("cannot write the journal");
      ::fsync(journalDescriptor);
      ::close(journalDescriptor);
      syncFolder();
    }
    for (std::size_t run = 0; run < 5; ++run) {
      for (int i = 0; i < counts[run]; ++i) {
        std::uint8_t byte = runs[run].second[i];
        const auto offset = static_cast<off_t>(runs[run].first + i);
        if ((writing ? ::pwrite(descriptor, &byte, 1, offset)
                     : ::pread(descriptor, &byte, 1, offset)) != 1)
          throw std::runtime_error("cannot read or write");
      }
    }
  }
  ::fsync(descriptor);
  ::fstat(descriptor, &info);
  ::unlink(journal.c_str());
  syncFolder();
  ::close(descriptor);
}

// Start-up's seven list files, each opened, read to its end one byte at a time and closed.
void listFilesFloor() {
  for (const std::string_view name : listFileNames) {
    const std::string path = (setting().inis() / name).string();
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr)
      throw std::runtime_error("cannot open");
    int lineBreaks = 0;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream))
      lineBreaks += c == '\n';
    benchmark::DoNotOptimize(lineBreaks);
    std::fclose(stream);
  }
}

// --- The editor's commands. ---

// One species cycle per iteration, a different species each time.
void BM_SpeciesCycle(benchmark::State& state) {
  LoadedEditor loaded;
  ComboBox& species = loaded.editor.form().Combo7;
  int next = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    species.userPick(next);
    next = (next + 1) % speciesCount;
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  if (!loaded.editor.state().reads.all())
    state.SkipWithError("the species cycle did not read all four records");
  const double editorNanos = elapsed.count() / static_cast<double>(state.iterations());
  reportAgainstFloor(state, editorNanos, nanosPerIteration(state, [](std::int64_t i) {
                       cycleFloor(static_cast<int>(i % speciesCount));
                     }));
}
BENCHMARK(BM_SpeciesCycle)->Unit(benchmark::kMicrosecond);

// Every species in a row, as a user stepping through the whole chooser.
void BM_AllSpecies(benchmark::State& state) {
  LoadedEditor loaded;
  ComboBox& species = loaded.editor.form().Combo7;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int i = 0; i < speciesCount; ++i)
      species.userPick(i);
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  if (!loaded.editor.state().reads.all())
    state.SkipWithError("the species cycle did not read all four records");
  const double editorNanos = elapsed.count() / static_cast<double>(state.iterations());
  reportAgainstFloor(state, editorNanos, nanosPerIteration(state, [](std::int64_t) {
                       for (int i = 0; i < speciesCount; ++i)
                         cycleFloor(i);
                     }));
}
BENCHMARK(BM_AllSpecies)->Unit(benchmark::kMillisecond);

// Save ROM of the species just read: its 25 bytes, written back unchanged.
void BM_SaveRom(benchmark::State& state) {
  constexpr int species = 24;
  LoadedEditor loaded;
  Form1& form = loaded.editor.form();
  form.Combo7.userPick(species);
  form.save_rom.userClick();
  if (!loaded.notifier.messages.empty()) {
    state.SkipWithError(loaded.notifier.messages.front().c_str());
    return;
  }
  // Each save changes the HP byte, one up and back, so that each writes its journal.
  const int hp = recordsOf(species).baseStats[0];
  const std::string hpTexts[] = {std::to_string(hp ^ 1), std::to_string(hp)};
  std::int64_t saves = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    form.Text1.userEdit(hpTexts[saves++ % 2]);
    form.save_rom.userClick();
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  if (!loaded.notifier.messages.empty())
    state.SkipWithError(loaded.notifier.messages.front().c_str());
  // The ROM as the floor starts from: the record's HP.
  if (saves % 2 == 1) {
    form.Text1.userEdit(hpTexts[1]);
    form.save_rom.userClick();
  }
  const double editorNanos = elapsed.count() / static_cast<double>(state.iterations());
  reportAgainstFloor(state, editorNanos, nanosPerIteration(state, [](std::int64_t i) {
                       saveFloor(species, i % 2 == 0);
                     }));
}
BENCHMARK(BM_SaveRom)->Unit(benchmark::kMicrosecond);

// Start-up's list files: a fresh editor fills its choosers and checklist from the shipped lists.
// Building the editor is not timed.
void BM_StartUpListFiles(benchmark::State& state) {
  ScriptedDialog dialog;
  CapturingNotifier notifier;
  double editorNanos = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto editor = std::make_unique<Editor>(setting().inis(), dialog, notifier);
    bindEvents(*editor);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(editor->startUp());
    const auto end = std::chrono::steady_clock::now();
    state.PauseTiming();
    editorNanos += std::chrono::duration<double, std::nano>(end - start).count();
    editor.reset();
    state.ResumeTiming();
  }
  if (!notifier.messages.empty())
    state.SkipWithError(notifier.messages.front().c_str());
  editorNanos /= static_cast<double>(state.iterations());
  reportAgainstFloor(state, editorNanos,
                     nanosPerIteration(state, [](std::int64_t) { listFilesFloor(); }));
}
BENCHMARK(BM_StartUpListFiles)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vendrel
