/*
 * Works out which ROM bytes an import has to change and lays them out as a plan, writing nothing
 * itself. Changed table records and learnsets that still fit become byte differences at once.
 * Learnsets that grow or share bytes are collected first and then placed together in runs of 0xFF
 * bytes, which a forward-only scanner reads block by block. Each placed list adds its own bytes
 * and the changed bytes of its species' pointer. The last step sorts everything by offset and
 * turns two changes of one byte into a problem, so a plan has to be checked for problems before
 * its bytes are used.
 */
#include "cli/ImportPlan.h"

#include "gamedata/HexText.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

namespace vendrel::cli {

namespace {

using Range = std::pair<std::int64_t, std::int64_t>;

// Rounds up to a multiple of 4 for offsets of zero or more: 5 gives 8 / 4 * 4 = 8, and 8 gives 11
// / 4 * 4 = 8, so an aligned offset stays put.
std::int64_t alignUp(std::int64_t offset) {
  return (offset + 3) / 4 * 4;
}

// The bytes of a learnset with its end marker.
std::vector<std::uint8_t> learnsetBytes(const std::vector<std::uint16_t>& words) {
  std::vector<std::uint8_t> bytes;
  // Each word goes low byte first, so 0x1234 becomes 34 12. The order has to match the ROM's,
  // because planImport compares these bytes with the old list one by one.
  for (const std::uint16_t word : words) {
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  bytes.push_back(0xFF);
  bytes.push_back(0xFF);
  return bytes;
}

// One past the list's last byte. The + 1 counts the end marker, so an empty learnset still takes
// up one word.
std::int64_t learnsetEndOf(const SpeciesRecord& species) {
  return species.learnsetOffset() +
         static_cast<std::int64_t>(species.learnset.size() + 1) * learnsetWordSize;
}

// The bytes of each table's record of the species that the edit changed.
void compareRecords(const Game& game, const SpeciesRecord& before, const SpeciesRecord& after,
                    std::vector<GuardedByte>& bytes) {
  // Both records are built from the parsed species, not read from the ROM here. The bytes of
  // `before` therefore become the old values that the plan expects to find there.
  for (const SpeciesTable& table : speciesTables()) {
    const auto from = recordBytes(before, table.key), to = recordBytes(after, table.key);
    // The table's start is looked up only for a record that changed.
    if (!from || !to || std::equal(from->begin(), from->end(), to->begin(), to->end()))
      continue;
    const std::optional<std::int64_t> start = givenStart(table, game);
    if (!start)
      continue;
    // Records lie one after another in id order: with a record size of 28, species 3 starts 84
    // bytes into the table.
    const std::int64_t offset = *start + std::int64_t{table.recordSize} * before.id;
    for (std::size_t i = 0; i < from->size(); ++i)
      if ((*from)[i] != (*to)[i])
        bytes.push_back({offset + static_cast<std::int64_t>(i), (*from)[i], (*to)[i]});
  }
}

std::string speciesLabel(const std::vector<std::string>& names, int id) {
  // A negative id turns into a huge index here and fails the size check, so the label is then the
  // number alone, as it is for an empty name.
  const auto index = static_cast<std::size_t>(id);
  return std::to_string(id) +
         (index < names.size() && !names[index].empty() ? " " + names[index] : std::string());
}

// A number as hex with 0x or as decimal, or nothing.
std::optional<std::int64_t> offsetNumber(std::string_view text) {
  int base = 10;
  // The size test asks for at least one digit after the prefix. A bare "0x" stays decimal, parsing
  // stops at the x, and the text is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be used up, so "12k" is refused. from_chars reports overflow through error
  // but accepts a minus sign, hence the test for negative values.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

} // namespace

std::optional<Range> parseFreeSpace(std::string_view text, std::int64_t fileSize,
                                    std::string& problem) {
  const std::string given = "--free-space " + std::string(text);
  // The split is at the first dash, so a second one ends up in END: "16--5" gives the end -5,
  // which offsetNumber refuses.
  const std::size_t dash = text.find('-');
  const std::optional<std::int64_t> start =
      dash == std::string_view::npos ? std::nullopt : offsetNumber(text.substr(0, dash));
  const std::optional<std::int64_t> end =
      dash == std::string_view::npos ? std::nullopt : offsetNumber(text.substr(dash + 1));
  if (!start || !end) {
    problem = given + " is no range START-END of file offsets (hex with 0x, or decimal)";
    return std::nullopt;
  }
  if (*start >= *end) {
    problem = given + ": the start " + hexText(*start) + " is not before the end " + hexText(*end);
    return std::nullopt;
  }
  // A pointer reaches 32 MiB of the cartridge: a list put past them could not be named.
  constexpr std::int64_t reachable = std::int64_t{lastCartridgeAddress} - cartridgeAddress + 1;
  // END is exclusive, so it may equal the limit. Checking the end is enough, since the start is
  // already known to lie before it.
  if (*end > reachable) {
    problem = given + ": the end " + hexText(*end) + " lies past " + hexText(reachable) +
              ", beyond what a pointer of the game reaches";
    return std::nullopt;
  }
  if (*end > fileSize) {
    problem = given + ": the end " + hexText(*end) + " lies past the end of the file (" +
              hexText(fileSize) + " bytes)";
    return std::nullopt;
  }
  return Range{*start, *end};
}

// Clamps the range to the file, so the scan never asks for a byte before 0 or past the ROM's end,
// whatever range the caller gives.
FreeRuns::FreeRuns(RomSource& rom, std::int64_t start, std::int64_t end, std::vector<Range> taken)
    : rom_(rom), end_(std::min(end, rom.size())), next_(std::max<std::int64_t>(start, 0)) {
  // Overlapping ranges merged, so that one index walks them as the scan goes on.
  std::sort(taken.begin(), taken.end());
  // Sorted by start, a range can only meet the last merged one: 0x100-0x200 and 0x180-0x240 become
  // 0x100-0x240. Ranges that merely touch are joined too.
  for (const Range& range : taken)
    if (!taken_.empty() && range.first <= taken_.back().second)
      taken_.back().second = std::max(taken_.back().second, range.second);
    else
      taken_.push_back(range);
}

// Must be asked with offsets that never go down. nextTaken_ only moves forward, so after a step
// back a range already passed would no longer count as taken.
bool FreeRuns::isFree(std::int64_t offset) {
  while (nextTaken_ < taken_.size() && taken_[nextTaken_].second <= offset)
    ++nextTaken_;
  if (nextTaken_ < taken_.size() && taken_[nextTaken_].first <= offset)
    return false;
  // Reads up to 64 KiB starting at the offset itself, cut at end_. Callers test offset < end_
  // first, which keeps the block from being empty.
  if (offset < blockStart_ || offset >= blockStart_ + static_cast<std::int64_t>(block_.size())) {
    constexpr std::int64_t blockSize = 1 << 16;
    blockStart_ = offset;
    block_.resize(static_cast<std::size_t>(std::min(blockSize, end_ - offset)));
    rom_.read(offset, block_);
  }
  return block_[static_cast<std::size_t>(offset - blockStart_)] == 0xFF;
}

bool FreeRuns::reaches(std::int64_t end) {
  // Comes before the test of runEnd_, because a run whose end is found still holds every byte
  // before known_.
  if (end <= known_)
    return true;
  if (runEnd_ >= 0)
    return false;
  // Picks up where the last call stopped, so no byte of a run is tested twice by this loop. end_
  // is tested first to keep isFree inside the range.
  for (; known_ < end; ++known_)
    if (known_ >= end_ || !isFree(known_)) {
      runEnd_ = known_;
      return false;
    }
  return true;
}

bool FreeRuns::next() {
  std::int64_t offset = next_;
  for (;;) {
    while (offset < end_ && !isFree(offset))
      ++offset;
    if (offset >= end_)
      return false;
    // The run is counted from its first free byte, though it is usable only from the aligned one.
    // With a run from 0x101, first_ is 0x104 and the bytes up to 0x204 must be free to make 256.
    known_ = offset;
    runEnd_ = -1;
    first_ = alignUp(offset);
    const bool usable = reaches(first_ + smallestFreeRun);
    // The next run starts after this one's end, wherever that is found to be.
    if (usable) {
      next_ = -1;
      return true;
    }
    // runEnd_ is set whenever reaches fails, and it lies past the offset, which was free. So the
    // search always moves on, skipping the short run in one step.
    offset = runEnd_;
  }
}

std::int64_t FreeRuns::end() {
  // No run can hold a byte at end_, so asking for one more than the range has makes reaches walk
  // to the run's true end and set runEnd_.
  reaches(end_ + 1);
  return runEnd_;
}

bool FreeRuns::advance() {
  // A negative next_ means that a run is current and its end may not be known yet. It has to be
  // found before the search can go on behind it.
  if (next_ < 0) {
    reaches(end_ + 1); // the current run's end
    next_ = runEnd_;
  }
  return next();
}

std::vector<Range> findFreeSpace(RomSource& rom, std::int64_t start, std::int64_t end,
                                 std::vector<Range> taken) {
  FreeRuns runs(rom, start, end, std::move(taken));
  std::vector<Range> usable;
  for (bool found = runs.advance(); found; found = runs.advance())
    usable.emplace_back(runs.first(), runs.end());
  return usable;
}

std::optional<std::vector<std::int64_t>>
placeInFreeSpace(RomSource& rom, const RepointSpace& space, std::vector<Range> taken,
                 const std::vector<std::vector<std::uint8_t>>& lists,
                 const std::function<std::string(std::size_t)>& label, std::string& problem) {
  if (!space.range) {
    problem = "the game's tables file gives no free_space range for --repoint; " +
              std::string("--free-space START-END gives one");
    return std::nullopt;
  }
  // The runs are read from the range's start only as far as the lists need.
  FreeRuns runs(rom, space.range->first, space.range->second, std::move(taken));
  std::vector<std::int64_t> places;
  // With no lists to place, a range without any run is no failure: the loop below is skipped and
  // an empty result is returned.
  bool inRun = runs.advance();
  std::int64_t cursor = inRun ? runs.first() : 0;
  for (std::size_t list = 0; list < lists.size(); ++list) {
    const auto size = static_cast<std::int64_t>(lists[list].size());
    // Lists are placed in the order given and the search never turns back. Space left at the end
    // of a run that was too short for one list is not offered to later, smaller ones.
    while (inRun && !runs.reaches(alignUp(cursor) + size))
      if ((inRun = runs.advance()))
        cursor = runs.first();
    if (!inRun) {
      problem = "no free space is left for the learnset of species " + label(list) + " (" +
                std::to_string(size) + " bytes): --repoint needs runs of 0xFF bytes of " +
                std::to_string(smallestFreeRun) + " or more inside " + hexText(space.range->first) +
                "-" + hexText(space.range->second) + " (" + space.rangeSource + ")";
      return std::nullopt;
    }
    // A list of 10 bytes placed at 0x1000 leaves the cursor at 0x100A, so the next one starts at
    // 0x100C. The two bytes between stay 0xFF.
    places.push_back(alignUp(cursor));
    cursor = places.back() + size;
  }
  return places;
}

std::uint32_t addRepointedList(ImportPlan& plan, int id, std::int64_t place,
                               const std::vector<std::uint8_t>& bytes, std::size_t moves,
                               std::int64_t pointerAt, std::uint32_t oldPointer) {
  // The place already holds 0xFF, so bytes of that value need no write. The end marker is among
  // them and never shows up in the plan.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != 0xFF)
      plan.bytes.push_back({place + static_cast<std::int64_t>(i), std::uint8_t{0xFF}, bytes[i]});
  const std::uint32_t pointer = static_cast<std::uint32_t>(place) + cartridgeAddress;
  // The pointer is stored low byte first. Only bytes that differ from the old pointer are added,
  // so pointerBytes may hold fewer than learnsetPointerSize entries for a list.
  for (int i = 0; i < learnsetPointerSize; ++i)
    if (static_cast<std::uint8_t>(pointer >> 8 * i) !=
        static_cast<std::uint8_t>(oldPointer >> 8 * i)) {
      plan.bytes.push_back({pointerAt + i, static_cast<std::uint8_t>(oldPointer >> 8 * i),
                            static_cast<std::uint8_t>(pointer >> 8 * i)});
      plan.pointerBytes.push_back(pointerAt + i);
    }
  plan.repointed.push_back({id, place, moves});
  plan.changedSpecies.push_back(id);
  return pointer;
}

// `original` and `edited` run in parallel and are looked up both by index and by id, so the
// species with id n must stand at index n in each.
ImportPlan planImport(RomSource& rom, const Game& game, const std::vector<SpeciesRecord>& original,
                      std::vector<SpeciesRecord>& edited, bool repoint,
                      const std::vector<std::string>& speciesNames, const RepointSpace& space) {
  ImportPlan plan;
  const TableStarts& starts = game.starts;
  std::vector<Range> learnsets; // every list the ROM holds, with its end marker
  for (const SpeciesRecord& species : original)
    if (species.learnsetRead)
      learnsets.emplace_back(species.learnsetOffset(), learnsetEndOf(species));

  std::vector<int> moving; // species whose new learnset goes into free space
  for (std::size_t index = 0; index < original.size(); ++index) {
    const SpeciesRecord& before = original[index];
    SpeciesRecord& after = edited[index];
    if (after == before) // most species of an import are left as they are
      continue;
    // Remembers the plan's size, so that any byte added below, by a record or by a list in place,
    // marks the species as changed.
    const std::size_t first = plan.bytes.size();
    compareRecords(game, before, after, plan.bytes);
    if (before.learnsetRead && after.learnset != before.learnset) {
      const std::int64_t offset = before.learnsetOffset();
      const std::int64_t end = learnsetEndOf(before);
      const std::int64_t newEnd =
          offset + static_cast<std::int64_t>(after.learnset.size() + 1) * learnsetWordSize;
      std::string sharer;
      // The overlap is tested against the new list's extent. If a list at 0x100 shrinks to end at
      // 0x108, another one at 0x110 is not touched and does not count as sharing.
      for (const SpeciesRecord& other : original)
        if (other.id != before.id && other.learnsetRead && other.learnsetOffset() < newEnd &&
            learnsetEndOf(other) > offset) {
          sharer = speciesLabel(speciesNames, other.id);
          break;
        }
      if (!sharer.empty() && !repoint) {
        plan.problems.push_back("the learnset of species " + speciesLabel(speciesNames, before.id) +
                                " at " + hexText(offset) + " is shared with species " + sharer +
                                "; --repoint gives the changed one a copy of its own");
      } else if (newEnd > end && !repoint) {
        plan.problems.push_back("the learnset of species " + speciesLabel(speciesNames, before.id) +
                                " grows from " + std::to_string(before.learnset.size()) + " to " +
                                std::to_string(after.learnset.size()) +
                                " moves; --repoint moves it into free space");
      } else if (!sharer.empty() || newEnd > end) {
        // Only noted here, since the free space is shared out once all moving lists are known.
        // addRepointedList enters the species as changed later.
        moving.push_back(before.id);
      } else {
        // In place: the old list's bytes are known, the new one fits inside them.
        const std::vector<std::uint8_t> was = learnsetBytes(before.learnset);
        const std::vector<std::uint8_t> now = learnsetBytes(after.learnset);
        // newEnd <= end holds here, so `now` is never longer than `was` and the index fits both.
        // Old bytes behind the new end marker are left as they are.
        for (std::size_t i = 0; i < now.size(); ++i)
          if (now[i] != was[i])
            plan.bytes.push_back({offset + static_cast<std::int64_t>(i), was[i], now[i]});
      }
    }
    if (plan.bytes.size() != first)
      plan.changedSpecies.push_back(before.id);
  }

  // The ROM is searched only when nothing else stands in the way, as a plan with problems is not
  // to be written.
  if (!moving.empty() && plan.problems.empty()) {
    std::vector<std::vector<std::uint8_t>> lists;
    lists.reserve(moving.size());
    for (const int id : moving)
      lists.push_back(learnsetBytes(edited[static_cast<std::size_t>(id)].learnset));
    // Learnsets and tables count as taken even where their bytes are 0xFF, so a new list cannot
    // land on data that only looks free.
    std::vector<Range> taken = learnsets;
    taken.insert(taken.end(), space.tables.begin(), space.tables.end());
    std::string problem;
    const std::optional<std::vector<std::int64_t>> places = placeInFreeSpace(
        rom, space, std::move(taken), lists,
        [&](std::size_t list) { return speciesLabel(speciesNames, moving[list]); }, problem);
    if (!places) {
      plan.problems.push_back(problem);
      return plan;
    }
    // moving, lists and places share one index. The old pointer comes from `original`, because the
    // edited record's pointer is replaced in this very step.
    for (std::size_t list = 0; list < moving.size(); ++list) {
      const int id = moving[list];
      SpeciesRecord& after = edited[static_cast<std::size_t>(id)];
      after.learnsetPointer =
          addRepointedList(plan, id, (*places)[list], lists[list], after.learnset.size(),
                           learnsetPointerOffset(starts, id),
                           *original[static_cast<std::size_t>(id)].learnsetPointer);
    }
  }

  sortPlanBytes(plan);
  return plan;
}

// Must run after the last byte is added. Sorting brings equal offsets side by side, so comparing
// neighbours finds every clash, and the first one is enough to stop the import.
void sortPlanBytes(ImportPlan& plan) {
  std::sort(plan.bytes.begin(), plan.bytes.end(),
            [](const GuardedByte& a, const GuardedByte& b) { return a.offset < b.offset; });
  for (std::size_t i = 1; i < plan.bytes.size(); ++i)
    if (plan.bytes[i].offset == plan.bytes[i - 1].offset) {
      plan.problems.push_back("two changes meet at offset " + hexText(plan.bytes[i].offset) +
                              ", where the ROM's tables overlap; nothing is written");
      break;
    }
  // A species whose record changed and whose list moved was entered twice. unique drops only
  // neighbouring repeats, so the sort has to come first.
  std::sort(plan.changedSpecies.begin(), plan.changedSpecies.end());
  plan.changedSpecies.erase(std::unique(plan.changedSpecies.begin(), plan.changedSpecies.end()),
                            plan.changedSpecies.end());
}

std::vector<GuardedByte> inPlaceOrder(const ImportPlan& plan) {
  std::vector<GuardedByte> ordered = plan.bytes;
  // The stable form keeps file order within both groups. All bytes that are no pointer bytes go
  // first, records and lists in place included, not just the moved lists.
  std::stable_partition(ordered.begin(), ordered.end(), [&](const GuardedByte& byte) {
    return std::find(plan.pointerBytes.begin(), plan.pointerBytes.end(), byte.offset) ==
           plan.pointerBytes.end();
  });
  return ordered;
}

} // namespace vendrel::cli
