// Any bytes as a list file: the field reader ends, every field is made of input bytes, and
// every field decodes to one character per byte.

#include "fuzz/FuzzCheck.h"
#include "platform/FieldReader.h"
#include "platform/Windows1252.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Characters of UTF-8 text: bytes that do not continue a sequence.
std::size_t utf8Characters(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text)
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  vendrel::FieldReader reader = vendrel::FieldReader::fromText(text);
  std::size_t fields = 0;
  std::size_t fieldBytes = 0;
  while (!reader.atEnd()) {
    const std::string field = reader.nextField();
    ++fields;
    fieldBytes += field.size();
    // Each field takes at least its separator or the end, so the count is bounded.
    FUZZ_REQUIRE(fields <= size + 1);
    FUZZ_REQUIRE(fieldBytes <= size);
    FUZZ_REQUIRE(utf8Characters(vendrel::decodeWindows1252(field)) == field.size());
  }
  FUZZ_REQUIRE(reader.nextField().empty());
  return 0;
}
