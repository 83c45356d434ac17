#include "cli/CliMain.h"
#include "platform/DataFolders.h"
#include "platform/ProgramFolder.h"
#include "platform/RoutineFailure.h"

#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <iostream>

int main(int argc, char* argv[]) {
  // Standard output through a buffer of its own, written with one call when full, as
  // std::ios::sync_with_stdio(false) gives it; that call would also set up 32 KiB buffers for
  // each of the wide streams, which nothing here uses.
  __gnu_cxx::stdio_filebuf<char> outBuffer(stdout, std::ios::out);
  std::streambuf* const stdioBuffer = std::cout.rdbuf(&outBuffer);
  // The data folder lies beside the program, under the user's own; where the system does not
  // say where the program is, only --inis can name it.
  vendrel::DataFolders inis;
  try {
    inis = vendrel::programDataFolders(vendrel::ownProgramFolder());
  } catch (const vendrel::RoutineFailure&) {
    // runCli then asks for --inis
  }
  const int status = vendrel::cli::runCli(argc, argv, std::cout, std::cerr, inis);
  std::cout.flush();
  std::cout.rdbuf(stdioBuffer); // before outBuffer goes, for the flush at exit
  return status;
}
