#pragma once

// Any bytes as an import's file into a fixture ROM: vendrel-cli import either succeeds or
// exits 2 with every line on standard error starting "vendrel-cli: ", and a rejected import
// leaves the ROM byte-identical. A successful one keeps the file's length; the ROM is put back
// for the next input.

#include "cli/CliMain.h"
#include "fuzz/FuzzCheck.h"
#include "tests/fixture/SpeciesRom.h"
#include "tests/fixture/TempFolder.h"

#include <sstream>
#include <string>
#include <vector>

namespace vendrel::fuzzing {

using namespace vendrel::testing;

class ImportFixture {
public:
  ImportFixture() {
    rom_.names.freeStart = 0x3C000;
    rom_.names.freeEnd = 0x3F000;
    rom_.writeNameTables();
    FullSpecies pikachu;
    pikachu.baseStats = {35, 55, 30, 90, 50, 40, 13, 13, 190, 82};
    pikachu.evolutions = {7, 0, 6, 0, 26, 0, 0, 0};
    pikachu.learnset = {1 << 9 | 84, 1 << 9 | 45, 6 << 9 | 39};
    rom_.place(25, pikachu);
    for (std::int64_t offset = rom_.names.freeStart; offset < rom_.names.freeEnd; ++offset)
      rom_.image.bytes[static_cast<std::size_t>(offset)] = 0xFF;
    writeCliInis(folder_ / "inis", rom_.tables, &rom_.names);
    rom_.image.writeTo(romPath_);
  }

  // Writes the input as `name` and imports it in place with --repoint.
  void check(const std::string& name, const std::uint8_t* data, std::size_t size) {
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
      rom_.image.writeTo(romPath_);
    }
  }

private:
  TempFolder folder_;
  SpeciesRom rom_;
  std::filesystem::path romPath_ = folder_ / "rom.gba";
};

} // namespace vendrel::fuzzing
