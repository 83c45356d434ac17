// Any bytes as a ROM file of a test game whose tables all start at 0x100, on top of each other:
// vendrel-cli's info and a diff of the file with itself either succeed (the diff finding no
// difference) or fail with one line naming the file; the export's CSV files and its JSON
// document for a few species are built from whatever the records hold, the JSON one valid.
// (The whole JSON export of 412 species is too slow for a fuzz run; it shares every step.)

#include "cli/CliError.h"
#include "cli/CliMain.h"
#include "cli/ExportDocument.h"
#include "cli/RomData.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/MemoryFolder.h"
#include "tests/fixture/SpeciesRom.h"
#include "tests/fixture/TempFolder.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <sstream>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const DataFolder data_folder;
  std::vector<std::uint8_t> bytes(data, data + size);
  // The test game's code, so that most inputs reach the tables.
  const char code[] = "TEST";
  for (std::size_t i = 0; i < 4 && 0xAC + i < bytes.size(); ++i)
    bytes[0xAC + i] = static_cast<std::uint8_t>(code[i]);
  writeFileBytes(data_folder.rom, bytes);

  requireOneLineOrSuccess(run(data_folder, {"info", data_folder.rom}), 0);
  requireOneLineOrSuccess(run(data_folder, {"diff", data_folder.rom, data_folder.rom}), 0);

  try {
    cli::OpenedRom opened = cli::openRom(data_folder.rom, data_folder.folder / "inis");
    const GameNames names = cli::namesFor(opened, data_folder.folder / "inis", true);
    std::vector<SpeciesRecord> species = cli::readAllSpecies(opened, true);
    for (const SpeciesRecord& record : species)
      speciesDataProblems(record, names.types.size());
    const cli::CsvFiles files = cli::exportCsv(names, species);
    FUZZ_REQUIRE(files.cells > 0);
    species.erase(species.begin() + 3, species.end());
    const std::string json = cli::exportJson(opened, 0, names, species)
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    FUZZ_REQUIRE(nlohmann::json::accept(json));
  } catch (const cli::CliError&) {
    // A file the commands refuse; the runs above checked the message.
  }
  return 0;
}
