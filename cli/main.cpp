#include "cli/CliMain.h"
#include "platform/DataFolders.h"
#include "platform/ProgramFolder.h"
#include "platform/RoutineFailure.h"

#include <iostream>

int main(int argc, char* argv[]) {
  std::ios::sync_with_stdio(false);
  // The data folder lies beside the program, under the user's own; where the system does not
  // say where the program is, only --inis can name it.
  vendrel::DataFolders inis;
  try {
    inis = vendrel::programDataFolders(vendrel::ownProgramFolder());
  } catch (const vendrel::RoutineFailure&) {
    // runCli then asks for --inis
  }
  return vendrel::cli::runCli(argc, argv, std::cout, std::cerr, inis);
}
