// Any bytes as one of the four CSV files of an export (the first byte chooses which), imported
// into a fixture ROM: see cli_import_fuzz.h for what must hold.

#include "fuzz/cli_import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vendrel::fuzzing::ImportFixture fixture;
  if (size == 0)
    return 0;
  static const char* const names[] = {"species.csv", "evolutions.csv", "learnsets.csv", "tmhm.csv"};
  fixture.check(names[data[0] % 4], data + 1, size - 1);
  return 0;
}
