#include "cli/CliMain.h"
#include "platform/ProgramFolder.h"
#include "platform/RoutineFailure.h"

#include <iostream>

int main(int argc, char* argv[]) {
  std::ios::sync_with_stdio(false);
  // The data folder lies beside the program; where the system does not say where that is,
  // only --inis can name it.
  std::filesystem::path inis;
  try {
    inis = vendrel::ownProgramFolder() / "inis";
  } catch (const vendrel::RoutineFailure&) {
    inis.clear(); // runCli then asks for --inis
  }
  return vendrel::cli::runCli(argc, argv, std::cout, std::cerr, inis);
}
