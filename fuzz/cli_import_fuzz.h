#pragma once

// Any bytes as an import's file into a fixture ROM. Each input is read into the species editor
// and planned as `vendrel-cli import ROM FILE --in-place --repoint` does, over the ROM opened
// once in memory: a file the import refuses gives its reasons, each one line; a planned import
// names every byte with the value the ROM holds there, and changes bytes only inside the four
// species tables, the learnsets already there and the free space. The ROM is 64 KiB with every
// table packed after the header and 12 KiB of free space.
// One input in 64 (by its bytes, so that a finding reproduces) also runs the whole command on
// the ROM's file in a folder in memory: it either succeeds or exits 2 with every line on
// standard error starting "vendrel-cli: ", and a rejected import leaves the ROM byte-identical;
// a successful one changes only those bytes, and the ROM is put back for the next input. That
// input is also imported into a FireRed image whose base stats the game's words name at two
// starts: that import is refused, and the image is byte-identical after it.

#include "cli/CliError.h"
#include "cli/CliMain.h"
#include "cli/CsvReader.h"
#include "cli/ImportEdits.h"
#include "cli/ImportPlan.h"
#include "cli/JsonInput.h"
#include "cli/RomData.h"
#include "cli/ValueText.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/MemoryFolder.h"
#include "tests/fixture/MemoryRomSource.h"
#include "tests/fixture/SpeciesRom.h"
#include "tests/fixture/TempFolder.h"

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::fuzzing {

using namespace vendrel::testing;

class ImportFixture {
public:
  ImportFixture() {
    rom_.names = packedNames();
    rom_.writeNameTables();
    FullSpecies pikachu;
    pikachu.baseStats = {35, 55, 30, 90, 50, 40, 13, 13, 190, 82};
    pikachu.evolutions = {7, 0, 6, 0, 26, 0, 0, 0};
    pikachu.learnset = {1 << 9 | 84, 1 << 9 | 45, 6 << 9 | 39};
    rom_.place(25, pikachu);
    for (std::int64_t offset = rom_.names.freeStart; offset < rom_.names.freeEnd; ++offset)
      rom_.image.bytes[static_cast<std::size_t>(offset)] = 0xFF;
    learnsetsEnd_ =
        rom_.learnsetStart(25) + 2 * static_cast<std::int64_t>(pikachu.learnset.size() + 1);
    writeCliInis(folder_ / "inis", rom_.tables, &rom_.names);
    // The ROM's names tables read, so these lists are never used; one name each keeps the
    // parsing of four long lists out of every input.
    for (const char* list : {"pokemon.ini", "attacken.ini", "abilities.ini", "items.ini"})
      writeTextFile(folder_ / "inis" / list, "X\r\n");
    rom_.image.writeTo(romPath_);

    // The same tables as FireRed, the base stats copied past the end and named there by the
    // header word, while a word of the code still names the old table.
    ambiguous_.names = packedNames();
    ambiguous_.writeNameTables();
    ambiguous_.place(25, pikachu);
    const std::int64_t baseStats = ambiguous_.tables.baseStats, copy = 0x10000;
    const auto begin = ambiguous_.image.bytes.begin() + baseStats;
    ambiguous_.image.set(copy, std::vector<std::uint8_t>(begin, begin + 412 * 28));
    ambiguous_.image.setPointer(0x1BC, static_cast<std::uint32_t>(copy));
    ambiguous_.image.setPointer(0xE800, static_cast<std::uint32_t>(baseStats));
    writeCliInis(folder_ / "fireRed", ambiguous_.tables, &ambiguous_.names, "BPRE");
    for (const char* list : {"pokemon.ini", "attacken.ini", "abilities.ini", "items.ini"})
      writeTextFile(folder_ / "fireRed" / list, "X\r\n");
    ambiguous_.image.writeTo(ambiguousPath_);
    openInMemory();
  }

  // The input as the file `name` of the import: planned in memory, and one in 64 imported too.
  void check(const std::string& name, const std::uint8_t* data, std::size_t size) {
    plan(name, std::string(reinterpret_cast<const char*>(data), size));
    if (fingerprint(data, size) % 64 == 0)
      importFile(name, data, size);
  }

private:
  // Reads the file into the editor and plans the import, as the command does after its open.
  void plan(const std::string& name, const std::string& text) {
    const std::filesystem::path file = folder_ / name;
    cli::SpeciesEditor editor(names_, otherNames_, true, opened_.game, original_);
    try {
      if (looksLikeJson(name, text))
        editor.readJson(file, cli::parseJsonTree(file, text).root());
      else
        editor.readCsv(file, cli::parseCsv(file, text));
    } catch (const cli::CliError& error) {
      FUZZ_REQUIRE(isOneLine(error.what()));
      return;
    }
    if (editor.problemCount() != 0) {
      FUZZ_REQUIRE(!editor.problems().empty());
      for (const std::string& problem : editor.problems())
        FUZZ_REQUIRE(isOneLine(problem));
      return;
    }
    std::vector<SpeciesRecord> edited = editor.edited();
    cli::ImportPlan planned;
    try {
      planned = cli::planImport(*opened_.rom, opened_.game, editor.original(), edited, true,
                                speciesNames_, space_);
    } catch (const GameDataError& error) {
      FUZZ_REQUIRE(isOneLine(error.what()));
      return;
    }
    for (const std::string& problem : planned.problems)
      FUZZ_REQUIRE(isOneLine(problem));
    if (!planned.problems.empty())
      return;
    const std::vector<std::uint8_t>& before = rom_.image.bytes;
    for (const GuardedByte& byte : cli::inPlaceOrder(planned)) {
      FUZZ_REQUIRE(byte.offset >= 0 && byte.offset < static_cast<std::int64_t>(before.size()));
      FUZZ_REQUIRE(byte.expected &&
                   *byte.expected == before[static_cast<std::size_t>(byte.offset)]);
      if (byte.value != *byte.expected)
        FUZZ_REQUIRE(mayChange(byte.offset));
    }
  }

  // Writes the input as `name` and imports it in place with --repoint.
  void importFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path input = folder_ / name;
    writeFileBytes(input, std::vector<std::uint8_t>(data, data + size));
    const std::string rom = romPath_.string(), file = input.string();
    const char* argv[] = {"vendrel-cli", "import",    rom.c_str(),  file.c_str(),
                          "--in-place",  "--repoint", "--no-backup"};
    std::ostringstream out, err;
    const int status = cli::runCli(7, argv, out, err, folder_ / "inis");
    FUZZ_REQUIRE(status == 0 || status == 2);
    const std::vector<std::uint8_t> now = readFileBytes(romPath_);
    FUZZ_REQUIRE(now.size() == rom_.image.bytes.size());
    if (status == 2) {
      FUZZ_REQUIRE(now == rom_.image.bytes);
      std::istringstream lines(err.str());
      for (std::string line; std::getline(lines, line);)
        FUZZ_REQUIRE(line.rfind("vendrel-cli: ", 0) == 0);
    } else if (now != rom_.image.bytes) {
      for (std::size_t offset = 0; offset < now.size(); ++offset)
        if (now[offset] != rom_.image.bytes[offset])
          FUZZ_REQUIRE(mayChange(static_cast<std::int64_t>(offset)));
      rom_.image.writeTo(romPath_);
    }
    {
      const std::string ambiguous = ambiguousPath_.string();
      argv[2] = ambiguous.c_str();
      std::ostringstream ignored, refusal;
      FUZZ_REQUIRE(cli::runCli(7, argv, ignored, refusal, folder_ / "fireRed") == 2);
      FUZZ_REQUIRE(refusal.str().find("no edit is written") != std::string::npos);
      FUZZ_REQUIRE(readFileBytes(ambiguousPath_) == ambiguous_.image.bytes);
    }
  }

  // The import's test of a file that is the document, whatever its name.
  static bool looksLikeJson(std::string_view name, std::string_view text) {
    if (name.size() >= 5 && name.substr(name.size() - 5) == ".json")
      return true;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
  }

  static bool isOneLine(std::string_view text) { return text.find('\n') == std::string_view::npos; }

  // FNV-1a of the input.
  static std::uint32_t fingerprint(const std::uint8_t* data, std::size_t size) {
    std::uint32_t hash = 2166136261U;
    for (std::size_t i = 0; i < size; ++i)
      hash = (hash ^ data[i]) * 16777619U;
    return hash;
  }

  // The ROM opened in memory as the import opens its file, with what the import reads of it
  // before the input's file.
  void openInMemory() {
    opened_ = cli::openRom(std::make_unique<MemoryRomSource>(rom_.image.bytes), romPath_,
                           folder_ / "inis", loadListNames(folder_ / "inis"));
    // The command goes on past these only for a ROM like this one.
    FUZZ_REQUIRE(!opened_.foundByStructure && opened_.found.refusals().empty());
    for (const FoundTable& table : opened_.found.tables)
      FUZZ_REQUIRE(table.how != TableFound::Moved && !table.usersChoice);
    names_ = cli::namesFor(opened_, folder_ / "inis", true);
    otherNames_ = cli::namesFor(opened_, folder_ / "inis", false);
    original_ = cli::readAllSpecies(opened_, true);
    for (int id = 0; id <= lastSpecies; ++id)
      speciesNames_.push_back(cli::speciesName(names_, id));
    for (const Extent& extent : opened_.found.extents())
      space_.tables.emplace_back(extent.first, extent.end);
    space_.range = opened_.game.tables.freeSpace;
    space_.rangeSource = "the game's tables file";
    FUZZ_REQUIRE(space_.range.has_value());
    // Nothing reaches the ambiguous image's tables: its refusal comes before any file is read.
    const cli::OpenedRom ambiguous =
        cli::openRom(std::make_unique<MemoryRomSource>(ambiguous_.image.bytes), ambiguousPath_,
                     folder_ / "fireRed", loadListNames(folder_ / "fireRed"));
    FUZZ_REQUIRE(!ambiguous.found.refusals().empty());
  }

  // The four species tables and the learnset words, each after the one before.
  static TestTables packedTables() {
    TestTables tables;
    tables.baseStats = 0x200;         // 412 records of 28 bytes
    tables.evolutions = 0x3000;       // of 40 bytes
    tables.learnsetPointers = 0x7100; // of 4 bytes
    tables.tmHm = 0x7800;             // of 8 bytes
    tables.learnsets = 0x8600;
    return tables;
  }
  // The name tables after them, then the free space up to 0xE800.
  static NameTables packedNames() {
    NameTables names;
    names.speciesNames = 0x8800; // 412 names of 11 bytes
    names.moveNames = 0x9A00;    // 355 of 13
    names.abilityNames = 0xAC80; // 78 of 13
    names.nationalDex = 0xB100;  // 411 words
    names.items = 0xB480;        // 20 of 44
    names.freeStart = 0xB800;
    names.freeEnd = 0xE800;
    return names;
  }

  bool mayChange(std::int64_t offset) const {
    const TestTables& t = rom_.tables;
    const auto inside = [offset](std::int64_t start, std::int64_t end) {
      return offset >= start && offset < end;
    };
    return inside(t.baseStats, t.baseStats + 28 * 412) ||
           inside(t.evolutions, t.evolutions + 40 * 412) ||
           inside(t.learnsetPointers, t.learnsetPointers + 4 * 412) ||
           inside(t.tmHm, t.tmHm + 8 * 412) || inside(t.learnsets, learnsetsEnd_) ||
           inside(rom_.names.freeStart, rom_.names.freeEnd);
  }

  MemoryFolder folder_;
  SpeciesRom rom_{packedTables(), 0x10000};
  std::filesystem::path romPath_ = folder_ / "rom.gba";
  SpeciesRom ambiguous_{packedTables(), 0x14000, "BPRE"};
  std::filesystem::path ambiguousPath_ = folder_ / "fireRed.gba";
  std::int64_t learnsetsEnd_ = 0;
  cli::OpenedRom opened_;
  GameNames names_, otherNames_;
  std::vector<SpeciesRecord> original_;
  std::vector<std::string> speciesNames_;
  cli::RepointSpace space_;
};

} // namespace vendrel::fuzzing
