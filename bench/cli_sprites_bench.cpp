// vendrel-cli sprites writing every picture of every species of an image whose 440 table entries
// each lead to pictures of their own, compressed with back-references as the games' are, against
// a floor that decompresses and writes the same PNG files (byte for byte, checked first) through
// the same temporary file, fsync and rename per file.
//
//   cli_sprites_bench [--benchmark_... options]

#include "bench/cli_sprites_floor.h"
#include "cli/CliMain.h"
#include "tests/fixture/SpeciesRomPictures.h"
#include "tests/fixture/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <sstream>

namespace {

using namespace vendrel;
using namespace vendrel::testing;

// Matches only the plain front picture: names ending in -back.png or -front-shiny.png don't end
// with it, so each species is counted once.
constexpr std::string_view frontSuffix = "-front.png";

// Keyed by file name, so two folders can be compared whatever order the directory iterator
// returns. Subfolders are not entered.
std::map<std::string, std::vector<std::uint8_t>> filesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = readFileBytes(entry.path());
  return files;
}

// The floor's file names are the command's: one stem for each "NNN-name-front.png".
std::vector<bench::SpriteStem>
stemsOf(const std::map<std::string, std::vector<std::uint8_t>>& files) {
  // The strict size comparison leaves out a name that is nothing but the suffix.
  // "025-name-front.png" gives index 25 and stem "025-name"; the index picks the table entry and
  // the stem starts the names of the floor's files.
  std::vector<bench::SpriteStem> stems;
  for (const auto& [name, bytes] : files)
    if (name.size() > frontSuffix.size() && name.ends_with(frontSuffix))
      stems.push_back(
          {std::stoi(name.substr(0, 3)), name.substr(0, name.size() - frontSuffix.size())});
  return stems;
}

int run(int argc, char** argv) {
  TempFolder folder;
  SpeciesRom game{TestTables{}, 0x1000000};
  game.writeNameTables();
  const PictureTableStarts at;
  // The end of the written data less its start is the size of the streams, used only in the line
  // printed below.
  const std::int64_t streams = writeGamePictureTables(game, at) - at.data;
  const std::filesystem::path rom = game.image.writeTo(folder / "game.gba");
  writeReportInis(folder / "inis", game);
  const DataFolders inis(folder / "inis");
  const std::filesystem::path commandOut = folder / "command", floorOut = folder / "floor";
  // writeSpritesPlainly opens its temporary files inside this folder and does not create it, so it
  // has to exist before the first call.
  std::filesystem::create_directory(floorOut);

  const std::vector<std::string> arguments = {"vendrel-cli", "sprites", rom.string(), "--out",
                                              commandOut.string()};
  // These pointers go into the strings of arguments, which must stay unchanged for as long as
  // runCommand is in use.
  std::vector<const char*> argumentPointers;
  for (const std::string& argument : arguments)
    argumentPointers.push_back(argument.c_str());
  // Used for the untimed check and the timed loop alike, so both run the same command. Error text
  // is handed back through the parameter and ordinary output is dropped.
  const auto runCommand = [&](std::string& errors) {
    std::ostringstream out, err;
    const int status = cli::runCli(static_cast<int>(argumentPointers.size()),
                                   argumentPointers.data(), out, err, inis);
    errors = err.str();
    return status;
  };

  std::string errors;
  // The order matters: the command's files have to exist before the stems can be taken from their
  // names, and the floor needs the stems to know what to write.
  if (runCommand(errors) != 0) {
    std::fprintf(stderr, "cli_sprites_bench: the command failed: %s", errors.c_str());
    return 1;
  }
  const auto commandFiles = filesIn(commandOut);
  const std::vector<bench::SpriteStem> stems = stemsOf(commandFiles);
  const bench::PictureTableOffsets tables{at.front, at.back, at.palettes, at.shiny};
  bench::writeSpritesPlainly(rom, tables, stems, floorOut);
  const auto floorFiles = filesIn(floorOut);
  std::size_t bytes = 0;
  // Goes by the command's files, so a floor file that is missing or differs is caught here; a
  // surplus one shows only in the counts compared afterwards.
  for (const auto& [name, contents] : commandFiles) {
    bytes += contents.size();
    const auto floor = floorFiles.find(name);
    if (floor == floorFiles.end() || floor->second != contents) {
      std::fprintf(stderr, "cli_sprites_bench: the floor's %s %s\n", name.c_str(),
                   floor == floorFiles.end() ? "is missing" : "differs from the command's");
      return 1;
    }
  }
  // Each species has four files, front and back in normal and shiny colours, so a stem count that
  // isn't a quarter of the files means some picture is missing or has an unexpected name.
  if (floorFiles.size() != commandFiles.size() || stems.size() * 4 != commandFiles.size()) {
    std::fprintf(stderr, "cli_sprites_bench: %zu files from the command, %zu from the floor\n",
                 commandFiles.size(), floorFiles.size());
    return 1;
  }
  std::fprintf(stderr,
               "cli_sprites_bench: 1760 LZ77 streams of %lld bytes give %zu species' %zu PNG "
               "files of %zu bytes, the floor's the same\n",
               static_cast<long long>(streams), stems.size(), commandFiles.size(), bytes);

  benchmark::RegisterBenchmark("BM_SpritesCommand", [&](benchmark::State& state) {
    for (auto _ : state) {
      std::string failure;
      if (runCommand(failure) != 0)
        state.SkipWithError(failure.c_str());
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SpritesFloor", [&](benchmark::State& state) {
    for (auto _ : state) {
      // The floor reports failure by throwing, where the command returns a status; catching it
      // here turns it into a benchmark error instead of ending the program.
      try {
        bench::writeSpritesPlainly(rom, tables, stems, floorOut);
      } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
      }
    }
  })->Unit(benchmark::kMillisecond);
  // Runs only once the outputs have proved equal, so a mismatch returns before any timing is done.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  return run(argc, argv);
}
