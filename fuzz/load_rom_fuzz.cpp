// Any bytes as a ROM file: "Load ROM" over a test data folder either refuses with a message or
// loads; a loaded file then gets species 0 chosen and "Save ROM". Whatever happens, the file
// keeps its length, and it changes only when the save is allowed, exactly at the bytes that the
// window's fields give.

#include "fuzz/FuzzCheck.h"
#include "tests/fixture/EditorHarness.h"
#include "tests/fixture/SaveOracle.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::testing;

// Small table bases, so that the records of the first species lie within a few kilobytes.
TestTables smallTables() {
  TestTables tables;
  tables.baseStats = 0x100;
  tables.evolutions = 0x200;
  tables.learnsetPointers = 0x300;
  tables.tmHm = 0x380;
  tables.learnsets = 0x400;
  return tables;
}

// Short lists keep the start-up of each run's editor cheap; the target and item lists still
// reach past entry 256, and the move list ends before move 511.
ListSizes shortLists() {
  ListSizes sizes;
  sizes.species = 3;
  sizes.targets = 300;
  sizes.items = 300;
  sizes.moves = 200;
  return sizes;
}

struct DataFolder {
  DataFolder() { writeTestInis(folder / "inis", shortLists(), smallTables()); }
  TempFolder folder;
  const std::filesystem::path rom = folder / "rom.gba";
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const DataFolder data_folder;
  const std::vector<std::uint8_t> original(data, data + size);
  writeFileBytes(data_folder.rom, original);

  ScriptedDialog dialog;
  dialog.answer = data_folder.rom.string();
  CapturingNotifier notifier;
  Editor editor(data_folder.folder / "inis", dialog, notifier);
  bindEvents(editor);
  FUZZ_REQUIRE(editor.startUp());
  Form1& form = editor.form();

  form.load_rom.userClick();
  if (editor.state().romPath.empty()) {
    FUZZ_REQUIRE(!notifier.messages.empty());
    FUZZ_REQUIRE(readFileBytes(data_folder.rom) == original);
    return 0;
  }
  // Only a whole header with the test game's code names an offsets file.
  FUZZ_REQUIRE(size >= 0xC0);
  FUZZ_REQUIRE(std::string(original.begin() + 0xAC, original.begin() + 0xB0) == "TEST");
  FUZZ_REQUIRE(notifier.messages.empty());

  form.Combo7.userPick(0);
  FUZZ_REQUIRE(readFileBytes(data_folder.rom) == original);
  // A learnset read comes from a pointer that names a place in the file; a failed one says why
  // and offers no step.
  if (editor.state().reads.learnset) {
    const auto word = learnsetWordOffset(original, smallTables().pointerEntry(0));
    FUZZ_REQUIRE(word && form.Text25.text() == std::to_string(*word));
  } else {
    FUZZ_REQUIRE(!editor.state().reads.learnsetWhyNot.empty());
    FUZZ_REQUIRE(!form.Command1.enabled() && !form.Command2.enabled());
  }
  // The records read are those the file's bytes and the move list allow, no more, no fewer.
  const ExpectedReads reads =
      expectedCycle(original, tableBasesOf(form), 0, 0, form.Combo8.count());
  FUZZ_REQUIRE(readsDisagree(reads, editor.state()).empty());
  const ExpectedSave expected =
      expectedSave(editor.state(), reads.records, static_cast<std::int64_t>(size));
  form.save_rom.userClick();

  std::vector<std::uint8_t> predicted = original;
  // A save that writes says something only when it leaves a record that was not read.
  FUZZ_REQUIRE(notifier.messages.size() == expected.messages());
  if (expected.writes()) {
    for (const ExpectedSave::Byte& byte : expected.bytes)
      predicted[static_cast<std::size_t>(byte.offset)] = byte.value;
  }
  FUZZ_REQUIRE(readFileBytes(data_folder.rom) == predicted);
  return 0;
}
