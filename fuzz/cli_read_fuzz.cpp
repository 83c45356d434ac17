// Any bytes as a ROM file of a test game whose tables all start at 0x100, on top of each other,
// opened in memory as every command opens its file (the data folder's list files read once):
// it either opens or is refused with one line naming the file. An opened one goes through what
// info reads (names, species and their check), a diff of the file with itself (which finds no
// difference) and the export's CSV files, built from whatever the records hold, for four species
// in a row that the input chooses; one input in eight also builds the JSON document for the
// first of them, which must be valid, and one in eight opens as info does, counting the words
// that name each table in a pass over the whole file. One input in 256 (by its bytes, so that a
// finding reproduces) also runs vendrel-cli's info and diff on the file in a folder in memory:
// each either succeeds (the diff finding no difference) or fails with one line naming the file.

#include "cli/CliError.h"
#include "cli/CliMain.h"
#include "cli/ExportDocument.h"
#include "cli/RomData.h"
#include "cli/SpeciesDiff.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/MemoryFolder.h"
#include "gamedata/FileChecksum.h"
#include "tests/fixture/MemoryRomSource.h"
#include "tests/fixture/SpeciesRom.h"
#include "tests/fixture/TempFolder.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::testing;

struct DataFolder {
  DataFolder() {
    TestTables tables;
    tables.baseStats = tables.evolutions = tables.learnsetPointers = tables.tmHm = 0x100;
    NameTables names;
    names.speciesNames = names.moveNames = names.abilityNames = names.nationalDex = names.items =
        0x100;
    writeCliInis(folder / "inis", tables, &names);
    // One name each keeps the parsing of four long lists out of every command; the ROM's own
    // name tables are read as before.
    for (const char* list : {"pokemon.ini", "attacken.ini", "abilities.ini", "items.ini"})
      writeTextFile(folder / "inis" / list, "X\r\n");
  }
  fuzzing::MemoryFolder folder;
  const std::string rom = (folder / "rom.gba").string();
};

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome run(const DataFolder& data, std::vector<std::string> arguments) {
  std::vector<const char*> argv = {"vendrel-cli"};
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  std::ostringstream out, err;
  const int status =
      cli::runCli(static_cast<int>(argv.size()), argv.data(), out, err, data.folder / "inis");
  return {status, out.str(), err.str()};
}

void requireOneLineOrSuccess(const Outcome& outcome, int success) {
  FUZZ_REQUIRE(outcome.status == success || outcome.status == 2);
  if (outcome.status == 2) {
    FUZZ_REQUIRE(outcome.err.rfind("vendrel-cli: ", 0) == 0);
    FUZZ_REQUIRE(outcome.err.find('\n') == outcome.err.size() - 1);
  }
}

bool isOneLine(std::string_view text) {
  return text.find('\n') == std::string_view::npos;
}

// FNV-1a of the input.
std::uint32_t fingerprint(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261U;
  for (std::size_t i = 0; i < size; ++i)
    hash = (hash ^ data[i]) * 16777619U;
  return hash;
}

// Every command reads each species alike, so an input's checks go over a few species in a row,
// which the title's first two bytes choose (no command reads the title as species data): the
// fuzzer reaches every species without paying for all 412 on each input.
constexpr int window = 4;
int windowStart(RomSource& rom) {
  std::array<std::uint8_t, 2> title{};
  rom.read(0xA0, title);
  return (title[0] << 8 | title[1]) % (speciesCount - window + 1);
}

// What info, diff and export read of the ROM after its open, with the checks each makes; the
// JSON document, which costs more than all the rest, withJson only.
void readOpened(cli::OpenedRom& opened, const DataFolder& data, bool withJson) {
  const GameNames names = cli::namesFor(opened, data.folder / "inis", true);
  std::vector<SpeciesRecord> species;
  const int first = windowStart(*opened.rom);
  try {
    for (int id = first; id < first + window; ++id)
      species.push_back(readSpecies(*opened.rom, opened.game.starts, id));
  } catch (const GameDataError& error) {
    // readAllSpecies names the file in such a line.
    FUZZ_REQUIRE(isOneLine(error.what()));
    return;
  }
  for (const SpeciesRecord& record : species) {
    speciesDataProblems(record, names.types.size());
    FUZZ_REQUIRE(cli::diffSpecies(names, record, record).empty());
  }
  cli::NamedRomReads reads(opened);
  const cli::OtherBytes other =
      cli::diffOtherBytes(reads, reads, cli::speciesTableRanges(opened.game, species, species));
  FUZZ_REQUIRE(other.bytes == 0 && other.runs == 0);
  const cli::CsvFiles files = cli::exportCsv(names, species);
  FUZZ_REQUIRE(files.cells > 0);
  if (!withJson)
    return;
  species.resize(1);
  const std::string json = cli::exportJson(opened, 0, names, species);
  FUZZ_REQUIRE(nlohmann::json::accept(json));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const DataFolder data_folder;
  static const GameNames lists = loadListNames(data_folder.folder / "inis");
  std::vector<std::uint8_t> bytes(data, data + size);
  // The test game's code, so that most inputs reach the tables.
  const char code[] = "TEST";
  for (std::size_t i = 0; i < 4 && 0xAC + i < bytes.size(); ++i)
    bytes[0xAC + i] = static_cast<std::uint8_t>(code[i]);

  const std::uint32_t print = fingerprint(data, size);
  if (print % 256 == 0) {
    writeFileBytes(data_folder.rom, bytes);
    requireOneLineOrSuccess(run(data_folder, {"info", data_folder.rom}), 0);
    requireOneLineOrSuccess(run(data_folder, {"diff", data_folder.rom, data_folder.rom}), 0);
  }

  try {
    // Info's open counts the words naming each table even on a clean file.
    std::uint32_t crc = 0;
    std::function<void(std::span<const std::uint8_t>)> everyBlock;
    if (print / 256 % 8 == 0)
      everyBlock = [&crc](std::span<const std::uint8_t> block) { crc = crc32Of(crc, block); };
    cli::OpenedRom opened =
        cli::openRom(std::make_unique<MemoryRomSource>(std::move(bytes)), data_folder.rom,
                     data_folder.folder / "inis", lists, everyBlock);
    readOpened(opened, data_folder, print / 2048 % 8 == 0);
  } catch (const cli::CliError& error) {
    // A file the commands refuse, in one line.
    FUZZ_REQUIRE(isOneLine(error.what()));
  }
  return 0;
}
