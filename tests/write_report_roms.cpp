// Writes the report's test games for checks that run vendrel-cli as a program: a clean image,
// a hack of it with a few species changed, and their data folder.
//   write_report_roms FOLDER      (writes FOLDER/clean.gba, FOLDER/hack.gba, FOLDER/inis/)

#include "tests/fixture/SpeciesRomPictures.h"

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_report_roms FOLDER\n");
    return 2;
  }
  using namespace vendrel::testing;
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const ReportGames games = reportGames();
    games.clean.image.writeTo(folder / "clean.gba");
    games.hack.image.writeTo(folder / "hack.gba");
    writeReportInis(folder / "inis", games.clean);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "write_report_roms: %s\n", failure.what());
    return 1;
  }
  return 0;
}
