// Any bytes as a game offsets file: the reader ends with one of its outcomes, and that outcome
// and the table bases agree with the fields that the field reader finds in the same bytes.

#include "fuzz/FuzzCheck.h"
#include "gamedata/GameOffsets.h"
#include "platform/FieldReader.h"
#include "tests/fixture/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vendrel::testing::TempFolder folder;
  const auto file = folder / "TEST.ini";
  const std::vector<std::uint8_t> bytes(data, data + size);
  vendrel::testing::writeFileBytes(file, bytes);

  const vendrel::GameOffsets offsets = vendrel::readGameOffsets(file);

  std::vector<std::string> fields;
  vendrel::FieldReader reader =
      vendrel::FieldReader::fromText(std::string(bytes.begin(), bytes.end()));
  while (!reader.atEnd())
    fields.push_back(reader.nextField());

  using vendrel::OffsetsRead;
  if (fields.size() < 4) {
    FUZZ_REQUIRE(offsets.outcome == OffsetsRead::NoCompleteRecord);
    return 0;
  }
  FUZZ_REQUIRE(offsets.outcome ==
               (fields.size() % 4 == 0 ? OffsetsRead::Complete : OffsetsRead::EndsInsideRecord));
  // The last complete record wins.
  const std::size_t last = (fields.size() / 4 - 1) * 4;
  FUZZ_REQUIRE(offsets.bases.baseStats == fields[last]);
  FUZZ_REQUIRE(offsets.bases.evolutions == fields[last + 1]);
  FUZZ_REQUIRE(offsets.bases.learnsetPointers == fields[last + 2]);
  FUZZ_REQUIRE(offsets.bases.tmHm == fields[last + 3]);
  return 0;
}
