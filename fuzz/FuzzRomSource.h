#pragma once

#include "fuzz/FuzzCheck.h"
#include "gamedata/RomSource.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace vendrel::testing {

// An image in memory read in place (no copy per input); a read outside it breaks the property
// that readers ask only for bytes the file holds.
class FuzzRomSource : public RomSource {
public:
  explicit FuzzRomSource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  void read(std::int64_t offset, std::span<std::uint8_t> out) override {
    FUZZ_REQUIRE(holds(offset, static_cast<std::int64_t>(out.size())));
    if (!out.empty())
      std::memcpy(out.data(), bytes_.data() + offset, out.size());
  }

private:
  const std::vector<std::uint8_t>& bytes_;
};

} // namespace vendrel::testing
