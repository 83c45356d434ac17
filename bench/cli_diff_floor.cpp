// The floor of vendrel-cli diff on two FireRed benchmark images: the four species tables, the
// species names and the tutor, egg-move and Pokédex tables of both read in a block each, every
// learnset list behind the pointers, the
// records compared byte by byte with the changed base stats written as "HP 45 -> 46", and the
// bytes outside the tables and lists compared block by block with memcmp, counted in runs.
// It names the plain number fields of the base stats only (the others print as "Byte N"); the
// benchmark edits HP.
//
//   cli_diff_floor A.gba B.gba
#include "bench/cli_floor_firered.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

using namespace floors::firered;

// The bytes of one image that main compares. lists and listStarts run in parallel and are indexed
// by species id, id 0 included, so both get one entry per pointer even where two species share a
// list. file stays open after openRom because otherBytes reads the image again through it.
struct Rom {
  int file = -1;
  std::int64_t size = 0;
  std::vector<std::uint8_t> stats, evolutions, pointers, machines, names;
  std::vector<std::vector<std::uint8_t>> lists; // each with its end marker
  std::vector<std::int64_t> listStarts;
  floors::firered::Further more;
};

Rom openRom(const char* path) {
  Rom rom;
  rom.file = ::open(path, O_RDONLY);
  struct stat status {};
  if (rom.file < 0 || ::fstat(rom.file, &status) != 0)
    throw 2;
  rom.size = status.st_size;
  rom.stats = readAt(rom.file, tables[0].start, species * baseStatsSize);
  rom.evolutions = readAt(rom.file, tables[1].start, species * evolutionsSize);
  rom.pointers = readAt(rom.file, tables[2].start, species * 4);
  rom.machines = readAt(rom.file, tables[3].start, species * 8);
  rom.names = readAt(rom.file, tables[4].start, species * 11);
  rom.more = floors::firered::further(rom.file);
  for (std::uint32_t id = 0; id < species; ++id) {
    // The pointer is widened to 64 bits before the subtraction, so a word below cartridge gives a
    // negative offset instead of wrapping round to a large one.
    const std::int64_t start = std::int64_t{wordAt(rom.pointers, id * 4)} - cartridge;
    std::vector<std::uint8_t> list;
    std::uint8_t words[64];
    // The length of a list is unknown until its marker FF FF turns up, so it is read 64 bytes at a
    // time. Entries are two bytes and 64 is even, so the marker cannot straddle two blocks.
    for (std::int64_t at = start;; at += sizeof words) {
      readAt(rom.file, at, words);
      std::size_t end = 0;
      while (end < sizeof words && (words[end] != 0xFF || words[end + 1] != 0xFF))
        end += 2;
      // With the marker at bytes 20 and 21, end is 20 and 22 bytes are kept, marker included.
      // Without one, end is 64 and the minimum cuts 66 back to the 64 bytes read.
      list.insert(list.end(), words, words + std::min(end + 2, sizeof words));
      if (end < sizeof words)
        break;
    }
    rom.listStarts.push_back(start);
    rom.lists.push_back(std::move(list));
  }
  return rom;
}

// Offsets count from the start of one base stats record. A null result makes main write the offset
// itself, so a change in byte 6 reads "Byte 6 10 -> 12".
const char* captionOf(std::size_t byte) {
  switch (byte) {
  case 0:
    return "HP";
  case 1:
    return "Attack";
  case 2:
    return "Defense";
  case 3:
    return "Speed";
  case 4:
    return "Sp. Attack";
  case 5:
    return "Sp. Defense";
  case 8:
    return "Catch rate";
  case 9:
    return "Base experience";
  case 17:
    return "Egg cycles";
  case 18:
    return "Friendship";
  case 24:
    return "Safari flee rate";
  default:
    return nullptr;
  }
}

// The other bytes: those outside every range that differ, and their runs.
std::pair<std::int64_t, std::int64_t>
otherBytes(const Rom& a, const Rom& b, std::vector<std::pair<std::int64_t, std::int64_t>> ranges) {
  // Sorted by start, the ranges can be followed with one index that only moves forward.
  // Overlapping and repeated ranges do no harm, which matters because a list at the same place in
  // both images is passed in twice.
  std::sort(ranges.begin(), ranges.end());
  const std::int64_t common = std::min(a.size, b.size);
  std::int64_t bytes = 0, runs = 0;
  bool inRun = false;
  std::vector<std::uint8_t> blockA(1 << 16), blockB(1 << 16);
  std::size_t range = 0;
  for (std::int64_t start = 0; start < common; start += 1 << 16) {
    // The last block may be short: with 70000 common bytes the second one holds 4464.
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(1 << 16, common - start));
    readAt(a.file, start, std::span(blockA.data(), count));
    readAt(b.file, start, std::span(blockB.data(), count));
    // Equal blocks skip the byte loop. They also end any run, so inRun has to be cleared here.
    // range is left behind and catches up in the next block that differs.
    if (std::memcmp(blockA.data(), blockB.data(), count) == 0) {
      inRun = false;
      continue;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::int64_t offset = start + static_cast<std::int64_t>(i);
      // Ranges are half-open, so one whose end equals offset is already over. A loop is needed
      // because skipped blocks may have passed many ranges.
      while (range < ranges.size() && ranges[range].second <= offset)
        ++range;
      // A byte inside a range counts as equal, so a run that reaches a table stops there and
      // differences after the table start a new run.
      const bool differs =
          !(range < ranges.size() && ranges[range].first <= offset) && blockA[i] != blockB[i];
      bytes += differs;
      // A run is counted at its first byte: differences at offsets 5, 6 and 9 give three bytes and
      // two runs.
      runs += differs && !inRun;
      inRun = differs;
    }
  }
  // The tail of the longer image counts as differing throughout. It extends the run that reached
  // the last common byte, or else starts one: sizes 100 and 104 add four bytes and at most one
  // run.
  if (a.size != b.size) {
    bytes += std::max(a.size, b.size) - common;
    runs += !inRun;
  }
  return {bytes, runs};
}

} // namespace

int main(int argc, char* argv[]) {
  if (argc != 3)
    return 2;
  try {
    const Rom a = openRom(argv[1]), b = openRom(argv[2]);
    std::string out;
    bool changed = false;
    for (std::uint32_t id = 1; id < species; ++id) {
      const std::string name = gameText(std::span(a.names).subspan(id * 11, 11));
      const std::string nameB = gameText(std::span(b.names).subspan(id * 11, 11));
      std::string fields;
      const auto add = [&fields](const std::string& field) {
        fields += (fields.empty() ? "" : "; ") + field;
      };
      if (name != nameB)
        add("Name " + name + " -> " + nameB);
      for (std::size_t byte = 0; byte < baseStatsSize; ++byte) {
        const unsigned from = a.stats[id * baseStatsSize + byte],
                       to = b.stats[id * baseStatsSize + byte];
        if (from == to)
          continue;
        const char* const caption = captionOf(byte);
        add((caption != nullptr ? std::string(caption) : "Byte " + std::to_string(byte)) + " " +
            std::to_string(from) + " -> " + std::to_string(to));
      }
      if (std::memcmp(&a.evolutions[id * evolutionsSize], &b.evolutions[id * evolutionsSize],
                      evolutionsSize) != 0)
        add("evolutions");
      if (std::memcmp(&a.machines[id * 8], &b.machines[id * 8], 8) != 0)
        add("TM/HM");
      // The start is compared as well as the bytes, so a list moved elsewhere unchanged is still
      // reported.
      if (a.lists[id] != b.lists[id] || a.listStarts[id] != b.listStarts[id])
        add("learnset");
      if (halfword(a.more.tutorBits, id * 2) != halfword(b.more.tutorBits, id * 2))
        add("tutors");
      if (a.more.eggMoves[id] != b.more.eggMoves[id])
        add("egg moves");
      if (!fields.empty()) {
        out += std::to_string(id) + " " + name + ": " + fields + "\n";
        changed = true;
      }
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges = {
        {tables[0].start, tables[0].start + species * baseStatsSize},
        {tables[1].start, tables[1].start + species * evolutionsSize},
        {tables[2].start, tables[2].start + species * 4},
        {tables[3].start, tables[3].start + species * 8},
        {tables[8].start, tables[8].start + tutorCount * 2},
        {tables[9].start, tables[9].start + species * 2},
        {tables[10].start, tables[10].start + eggMovesSize},
        {tables[11].start, tables[11].start + dexEntryCount * dexEntrySize}};
    if (a.more.dex != b.more.dex || a.more.tutorMoves != b.more.tutorMoves)
      out += "the Pokédex or the tutors' moves differ\n";
    // The lists of both images are left out, because a moved list changes bytes at its old place
    // and at its new one, and it has already been reported with its species.
    for (const Rom* rom : {&a, &b})
      for (std::uint32_t id = 1; id < species; ++id)
        ranges.emplace_back(rom->listStarts[id],
                            rom->listStarts[id] + static_cast<std::int64_t>(rom->lists[id].size()));
    const auto [bytes, runs] = otherBytes(a, b, ranges);
    out += std::to_string(bytes) + (bytes == 1 ? " other byte differs" : " other bytes differ") +
           " outside the species tables, in " + std::to_string(runs) +
           (runs == 1 ? " run" : " runs") + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    // A difference outside the ranges is enough for exit code 1, even when no species line was
    // written. Code 2 is kept for wrong arguments and thrown errors.
    return changed || bytes != 0 ? 1 : 0;
  } catch (int) {
    return 2;
  }
}
