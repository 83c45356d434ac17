// vendrel-cli report of a hack against its clean image, every one of the 411 species changed,
// against a floor that renders the same page from the same data with plain appends (the same
// bytes, checked first): the whole command, and the rendering alone.
//
//   cli_report_bench [--benchmark_... options]

#include "bench/cli_report_plain.h"
#include "cli/AtomicFile.h"
#include "cli/CliMain.h"
#include "cli/ReportPage.h"
#include "tests/fixture/SpeciesRomPictures.h"
#include "tests/fixture/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>

namespace {

using namespace vendrel;
using namespace vendrel::testing;

// Species id as the clean game holds it, and with every stat, a type, a learnset move and a
// machine changed in the hack.
FullSpecies everySpecies(int id, bool hacked) {
  FullSpecies made;
  // The clean value runs from 20 to 219 and the hack adds 1 to 26, so the sum still fits a byte
  // and each of the six stats differs. Species 1, stat 2: 20 + 33 = 53 clean, 64 hacked.
  for (int stat = 0; stat < 6; ++stat)
    made.baseStats[static_cast<std::size_t>(stat)] =
        static_cast<std::uint8_t>(20 + (id * 7 + stat * 13) % 200 + (hacked ? 5 * stat + 1 : 0));
  made.baseStats[6] = static_cast<std::uint8_t>(id % 18);
  // Adding 3 before the remainder by 18 can't give the same value again, so this byte differs for
  // every id: id 16 gives 16 clean and 1 hacked.
  made.baseStats[7] = static_cast<std::uint8_t>((id + (hacked ? 3 : 0)) % 18);
  made.baseStats[22] = static_cast<std::uint8_t>(1 + id % 70);
  made.evolutions[0] = 4;
  made.evolutions[2] = static_cast<std::uint8_t>(10 + id % 40 + (hacked ? 2 : 0));
  made.evolutions[4] = static_cast<std::uint8_t>(id % 411 + 1);
  for (int level = 1; level <= 5; ++level)
    made.learnset.push_back(word(level * 5, (id + level * 11) % 354 + 1));
  if (hacked)
    made.learnset.push_back(word(40, (id * 3) % 354 + 1));
  // Both images set bit 0 of the same byte and the hack adds bit 7, so the hack gains one bit and
  // loses none.
  made.tmHm[static_cast<std::size_t>(id % 7)] = static_cast<std::uint8_t>(hacked ? 0x81 : 0x01);
  return made;
}

int run(int argc, char** argv) {
  TempFolder folder;
  ReportGames games = reportGames();
  for (int id = 1; id <= 411; ++id) {
    games.clean.place(id, everySpecies(id, false));
    games.hack.place(id, everySpecies(id, true));
  }
  const std::filesystem::path clean = games.clean.image.writeTo(folder / "clean.gba");
  const std::filesystem::path hack = games.hack.image.writeTo(folder / "hack.gba");
  writeReportInis(folder / "inis", games.clean);
  const DataFolders inis(folder / "inis");

  cli::ReportOptions options;
  options.rom = hack;
  options.against = clean;
  options.out = folder / "report.html";
  options.overwrite = true;
  std::ostringstream err;
  const cli::ReportPage page = cli::readReportPage(options, inis, err);
  const std::string templated = cli::renderReport(page), plain = bench::plainReport(page);
  // The timings compare only if both renderers do the same work, so a wrong count of species or a
  // single differing byte ends the run with status 1 before a benchmark is registered.
  if (page.species.size() != 411 || templated != plain) {
    // Stops at the first differing byte, or at the shorter page's end when one is a prefix of the
    // other, so it never passes either size and both substr calls below stay in range.
    std::size_t at = 0;
    while (at < templated.size() && at < plain.size() && templated[at] == plain[at])
      ++at;
    std::fprintf(stderr,
                 "cli_report_bench: %zu species changed; the floor's page differs from byte %zu:\n"
                 "template: %s\nfloor:    %s\n",
                 page.species.size(), at, templated.substr(at, 80).c_str(),
                 plain.substr(at, 80).c_str());
    return 1;
  }

  const std::vector<std::string> arguments = {"vendrel-cli",        "report",       hack.string(),
                                              "--against",          clean.string(), "--out",
                                              options.out.string(), "--overwrite"};
  // The callbacks hold this function's locals by reference and run inside RunSpecifiedBenchmarks
  // below, so registering and running must stay within the lifetime of those locals.
  benchmark::RegisterBenchmark("BM_ReportCommand", [&](benchmark::State& state) {
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(argument.c_str());
    for (auto _ : state) {
      std::ostringstream out, errors;
      if (cli::runCli(static_cast<int>(argv.size()), argv.data(), out, errors, inis) != 0)
        state.SkipWithError(errors.str().c_str());
    }
  })->Unit(benchmark::kMillisecond);
  // Reading the page sits inside the timed loop, so the floor pays for the reading and the file
  // write as well as for the rendering.
  benchmark::RegisterBenchmark("BM_ReportFloor", [&](benchmark::State& state) {
    PosixFileOpener opener;
    for (auto _ : state) {
      std::ostringstream errors;
      const std::string html = bench::plainReport(cli::readReportPage(options, inis, errors));
      cli::writeFilesAtomically(opener, {{options.out, html, true}});
    }
  })->Unit(benchmark::kMillisecond);
  // The page was read once before the check, so this and BM_RenderPlain time the building of the
  // string alone; DoNotOptimize keeps the unused result from being dropped.
  benchmark::RegisterBenchmark("BM_RenderTemplate", [&](benchmark::State& state) {
    for (auto _ : state)
      benchmark::DoNotOptimize(cli::renderReport(page));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_RenderPlain", [&](benchmark::State& state) {
    for (auto _ : state)
      benchmark::DoNotOptimize(bench::plainReport(page));
  })->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  return run(argc, argv);
}
