// The structural search of a whole 32 MiB image, with the count of the words naming each start
// found, against one plain read of the file.
//
//   build/bin/vendrel_bench --benchmark_filter='BM_(Locate|LocateInMemory|ReadWholeFile)$'
#include "gamedata/ListFiles.h"
#include "gamedata/StructureSearch.h"
#include "tests/fixture/SpeciesRomRelease.h"
#include "tests/fixture/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

using namespace vendrel;

// A FireRed layout in a 32 MiB image whose bytes above the game's data are noise, as
// compressed graphics and code look to the search.
const std::filesystem::path& locateImage() {
  static testing::TempFolder folder;
  static const std::filesystem::path file = [] {
    testing::ReleaseLayout layout;
    layout.size = std::size_t{32} << 20;
    layout.tables.learnsets = 0x100000;
    testing::RomImage image = testing::releaseImage(layout);
    std::mt19937 random(32);
    for (std::size_t at = 0x400000; at < image.bytes.size(); ++at)
      image.bytes[at] = static_cast<std::uint8_t>(random());
    return image.writeTo(folder / "locate.gba");
  }();
  return file;
}

// The type count of the shipped list, read once each run as the command does.
std::size_t shippedTypeCount() {
  return readListFile(std::filesystem::path(VENDREL_SHIPPED_INIS) / "types.ini").size();
}

void BM_Locate(benchmark::State& state) {
  const std::filesystem::path& file = locateImage();
  for (auto _ : state) {
    const std::size_t typeCount = shippedTypeCount();
    FileRomSource rom(file);
    const std::vector<std::uint8_t> image = readWholeImage(rom);
    const LocatedTables found = locateTables(image, typeCount);
    if (!found.unresolved().empty())
      state.SkipWithError("the tables were not found");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_Locate)->Unit(benchmark::kMillisecond);

// The search and the count alone, over the image already in memory.
void BM_LocateInMemory(benchmark::State& state) {
  FileRomSource rom(locateImage());
  const std::vector<std::uint8_t> image = readWholeImage(rom);
  const std::size_t typeCount = shippedTypeCount();
  for (auto _ : state)
    benchmark::DoNotOptimize(locateTables(image, typeCount));
}
BENCHMARK(BM_LocateInMemory)->Unit(benchmark::kMillisecond);

// The floor: the whole file read into memory once, with nothing looked at.
void BM_ReadWholeFile(benchmark::State& state) {
  const std::filesystem::path& file = locateImage();
  for (auto _ : state) {
    std::FILE* const stream = std::fopen(file.c_str(), "rb");
    std::fseek(stream, 0, SEEK_END);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(std::ftell(stream)));
    std::fseek(stream, 0, SEEK_SET);
    if (std::fread(image.data(), 1, image.size(), stream) != image.size())
      state.SkipWithError("the file cannot be read");
    std::fclose(stream);
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);

} // namespace
