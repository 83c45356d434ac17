// Prints the folder that ownProgramFolder() finds for this program, byte for byte.

#include "platform/ProgramFolder.h"

#include <cstdio>

int main() {
  const std::string folder = vendrel::ownProgramFolder().native();
  return std::fwrite(folder.data(), 1, folder.size(), stdout) == folder.size() ? 0 : 1;
}
