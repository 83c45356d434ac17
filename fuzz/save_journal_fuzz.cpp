// Any bytes as the journal found beside a small in-memory ROM: it is applied only when it is
// one whole journal of this file whose every byte holds its old or its new value. The first
// input byte chooses: the raw bytes as a journal, or a journal built from the input for this
// file or another and then cut or altered, so that whole journals are met too.

#include "fuzz/FuzzCheck.h"
#include "platform/SaveJournal.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using vendrel::FileIdentity;
using vendrel::JournalVerdict;
using vendrel::SaveJournal;

constexpr FileIdentity thisFile{7, 42};

// A ROM of 64 bytes held in memory, with a fixed identity.
class MemoryRom : public vendrel::ByteFile {
public:
  explicit MemoryRom(std::span<const std::uint8_t> seed) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = seed.empty() ? static_cast<std::uint8_t>(i) : seed[i % seed.size()];
  }
  bool isRegularFile() override { return true; }
  std::int64_t size() override { return static_cast<std::int64_t>(bytes.size()); }
  FileIdentity identity() override { return thisFile; }
  vendrel::WriteLock lockForWriting() override { return vendrel::WriteLock::Held; }
  std::uint8_t readByte(std::int64_t offset) override {
    FUZZ_REQUIRE(offset >= 0 && offset < size());
    return bytes[static_cast<std::size_t>(offset)];
  }
  void writeByte(std::int64_t, std::uint8_t) override { FUZZ_REQUIRE(false); }
  void flush() override {}
  void sync() override {}
  void close() override {}
  std::array<std::uint8_t, 64> bytes{};
};

// A journal built from the input: entries of three bytes each (offset, old, new).
std::vector<std::uint8_t> builtJournal(std::span<const std::uint8_t> input, bool foreign,
                                       MemoryRom& rom) {
  SaveJournal journal{rom.size(), foreign ? FileIdentity{7, 43} : thisFile, {}};
  for (std::size_t at = 0; at + 3 <= input.size(); at += 3)
    journal.entries.push_back({input[at] % 80, input[at + 1], input[at + 2]});
  return vendrel::encodeJournal(journal);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3)
    return 0;
  const std::uint8_t mode = data[0];
  const std::uint8_t cut = data[1];
  const std::span<const std::uint8_t> rest(data + 2, size - 2);
  MemoryRom rom(rest.first(std::min<std::size_t>(rest.size(), 7)));
  const std::array<std::uint8_t, 64> before = rom.bytes;

  std::vector<std::uint8_t> journalBytes(rest.begin(), rest.end());
  bool whole = false;
  if (mode % 4 != 0) {
    journalBytes = builtJournal(rest, mode % 4 == 2, rom);
    whole = mode % 4 != 3;
    if (mode % 4 == 3) {
      // Cut short, or one byte altered.
      if (cut % 2 == 0)
        journalBytes.resize(journalBytes.size() * cut / 256);
      else
        journalBytes[cut % journalBytes.size()] ^= static_cast<std::uint8_t>(1 + mode / 4);
    }
  }

  const std::optional<SaveJournal> decoded = vendrel::decodeJournal(journalBytes);
  if (whole)
    FUZZ_REQUIRE(decoded.has_value());
  if (decoded)
    FUZZ_REQUIRE(vendrel::encodeJournal(*decoded) == journalBytes);

  SaveJournal journal;
  std::int64_t mismatchAt = -1;
  const JournalVerdict verdict = vendrel::judgeJournal(journalBytes, rom, journal, mismatchAt);
  FUZZ_REQUIRE(rom.bytes == before);
  FUZZ_REQUIRE((verdict == JournalVerdict::Incomplete) == !decoded.has_value());
  if (mode % 4 == 2)
    FUZZ_REQUIRE(verdict == JournalVerdict::Foreign);
  if (verdict == JournalVerdict::Apply) {
    FUZZ_REQUIRE(journal.romSize == rom.size() && journal.rom == thisFile);
    for (const vendrel::JournalEntry& entry : journal.entries) {
      FUZZ_REQUIRE(entry.offset >= 0 && entry.offset < rom.size());
      const std::uint8_t now = rom.bytes[static_cast<std::size_t>(entry.offset)];
      bool named = false;
      for (const vendrel::JournalEntry& other : journal.entries)
        named = named ||
                (other.offset == entry.offset && (other.oldValue == now || other.newValue == now));
      FUZZ_REQUIRE(named);
    }
  }
  if (verdict == JournalVerdict::Mismatch)
    FUZZ_REQUIRE(decoded.has_value() && mismatchAt >= -1);
  return 0;
}
