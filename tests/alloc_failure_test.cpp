// Running out of memory while a list file or a game offsets file is read: the file is reported
// like one that cannot be read, and nothing escapes the routine. This program replaces the
// global operator new so that a test can make every large allocation fail.

#include "gamedata/GameOffsets.h"
#include "gamedata/ListFiles.h"
#include "platform/RoutineFailure.h"
#include "tests/fixture/EditorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <new>
#include <string>

namespace {

// Allocations of at least this many bytes fail while a test has lowered it.
std::size_t failAllocationsFrom = std::numeric_limits<std::size_t>::max();

void* allocate(std::size_t size) {
  if (size >= failAllocationsFrom)
    throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size))
    return memory;
  throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}

namespace vendrel {
namespace {

using namespace vendrel::testing;

constexpr std::size_t largeAllocation = 256 << 10;

// Makes every allocation of 256 KiB or more fail while it lives.
struct MemoryRunsOut {
  MemoryRunsOut() { failAllocationsFrom = largeAllocation; }
  ~MemoryRunsOut() { failAllocationsFrom = std::numeric_limits<std::size_t>::max(); }
};

// A file of 1 MiB: reading it needs allocations larger than the limit.
std::string largeListText() {
  std::string text;
  for (int i = 0; text.size() < (1u << 20); ++i)
    text += "Name " + std::to_string(i) + "\r\n";
  return text;
}

TEST(AllocationFailureTest, AListFileIsReportedAsUnreadable) {
  TempFolder folder;
  writeTextFile(folder / "pokemon.ini", largeListText());
  ASSERT_NO_THROW(readListFile(folder / "pokemon.ini")) << "the file reads with enough memory";
  const MemoryRunsOut memoryRunsOut;
  try {
    readListFile(folder / "pokemon.ini");
    ADD_FAILURE() << "the list was read although memory ran out";
  } catch (const RoutineFailure& failure) {
    EXPECT_STREQ(failure.what(), "cannot be read (not enough memory)");
  }
}

TEST(AllocationFailureTest, StartUpNamesTheListFileItCouldNotRead) {
  TempFolder folder;
  writeTestInis(folder / "inis");
  writeTextFile(folder / "inis" / "attacken.ini", largeListText());
  ScriptedDialog dialog;
  CapturingNotifier notifier;
  Editor editor(folder / "inis", dialog, notifier);
  bindEvents(editor);
  bool started = true;
  {
    const MemoryRunsOut memoryRunsOut;
    started = editor.startUp();
  }
  EXPECT_FALSE(started);
  ASSERT_EQ(notifier.messages.size(), 1u);
  EXPECT_NE(notifier.messages[0].find("\"" + (folder / "inis" / "attacken.ini").string() +
                                      "\" cannot be read"),
            std::string::npos)
      << notifier.messages[0];
}

TEST(AllocationFailureTest, AnOffsetsFileIsReportedAsUnreadable) {
  TempFolder folder;
  // One record whose first field alone is larger than the limit.
  writeTextFile(folder / "BIGF.ini", std::string(1 << 20, '1') + ",2,3,4\r\n");
  ASSERT_EQ(readGameOffsets(folder / "BIGF.ini").outcome, OffsetsRead::Complete);
  OffsetsRead outcome = OffsetsRead::Complete;
  {
    const MemoryRunsOut memoryRunsOut;
    outcome = readGameOffsets(folder / "BIGF.ini").outcome;
  }
  EXPECT_EQ(outcome, OffsetsRead::CannotRead);

  // Load ROM says so, naming the offsets file, and keeps what was loaded before.
  EditorHarness harness;
  writeTextFile(harness.inis() / "BIGF.ini", std::string(1 << 20, '1') + ",2,3,4\r\n");
  const auto rom = RomImage(0x400, "BIGF").writeTo(harness.folder / "big.gba");
  harness.dialog.answer = rom.string();
  {
    const MemoryRunsOut memoryRunsOut;
    harness.form().load_rom.userClick();
  }
  EXPECT_FALSE(harness.form().Combo7.enabled());
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  EXPECT_NE(harness.notifier.messages[0].find("BIGF.ini\" cannot be read"), std::string::npos)
      << harness.notifier.messages[0];
}

} // namespace
} // namespace vendrel
