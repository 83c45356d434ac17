// Any bytes as the JSON document of an export, imported into a fixture ROM: see
// cli_import_fuzz.h for what must hold.

#include "fuzz/cli_import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vendrel::fuzzing::ImportFixture fixture;
  fixture.check("document.json", data, size);
  return 0;
}
