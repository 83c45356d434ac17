#pragma once

#include "gamedata/GameIdentity.h"
#include "gamedata/RomSource.h"
#include "gamedata/SpeciesRecords.h"
#include "platform/GuardedWrite.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::cli {

// A learnset that an import moves into free space.
struct RepointedLearnset {
  int id;
  std::int64_t offset; // file offset of the new list
  std::size_t moves;
};

// The bytes an import writes, each with the value the ROM holds there now, in file order.
struct ImportPlan {
  std::vector<GuardedByte> bytes;
  std::vector<RepointedLearnset> repointed;
  std::vector<int> changedSpecies;
  std::vector<std::string> problems;      // why the import cannot be written as asked
  std::vector<std::int64_t> pointerBytes; // bytes of learnset pointers set to a moved list
  std::vector<int> furtherSpecies;        // the species whose further tables change
};

inline constexpr std::int64_t smallestFreeRun = 256;

// Where --repoint may put moved learnsets: the range to search and what lies in it that is no
// free space whatever its bytes hold.
struct RepointSpace {
  std::optional<std::pair<std::int64_t, std::int64_t>> range; // [start, end); none: not given
  std::string rangeSource; // "--free-space" or "the game's tables file", for messages
  std::vector<std::pair<std::int64_t, std::int64_t>> tables; // every table found, stale copies too
};

// The range of `--free-space START-END` (each hex with 0x or decimal, END exclusive), checked
// against the file's size; nothing, with problem set, when it is no such range.
std::optional<std::pair<std::int64_t, std::int64_t>>
parseFreeSpace(std::string_view text, std::int64_t fileSize, std::string& problem);

// The plan's bytes in the order an in-place write goes: the moved lists before the pointers
// that name them, so a write cut short never leaves a pointer to a list not yet there.
std::vector<GuardedByte> inPlaceOrder(const ImportPlan& plan);

// Compares the edited species with the ROM's and lays out the bytes that change. A learnset
// that keeps its length or gets shorter stays where it is, unless another species' list shares
// its bytes; one that grows, or a shared one, goes into free space with `repoint` (a run of
// 0xFF bytes, 4-aligned, of 256 bytes or more, inside the game's free range and outside every
// learnset and every table of space.tables), and its species' pointer is set; otherwise it is a
// problem. Sets the learnset pointers of the edited species that move.
ImportPlan planImport(RomSource& rom, const Game& game, const std::vector<SpeciesRecord>& original,
                      std::vector<SpeciesRecord>& edited, bool repoint,
                      const std::vector<std::string>& speciesNames, const RepointSpace& space);

// The runs of free space in [start, end), read only as far as the caller asks: 0xFF bytes,
// 4-aligned starts, at least 256 bytes long, outside the given ranges.
class FreeRuns {
public:
  FreeRuns(RomSource& rom, std::int64_t start, std::int64_t end,
           std::vector<std::pair<std::int64_t, std::int64_t>> taken);
  // Moves to the next run (the first one at the first call); false when none is left.
  bool advance();
  // The current run's 4-aligned first byte.
  std::int64_t first() const { return first_; }
  // Whether the current run holds every byte before `end`, read as far as that needs.
  bool reaches(std::int64_t end);
  // The current run's end, read to it.
  std::int64_t end();

private:
  bool next();
  bool isFree(std::int64_t offset);

  RomSource& rom_;
  std::int64_t end_;
  std::int64_t next_; // where the search for the next run starts; -1 inside a run
  std::int64_t first_ = 0;
  std::int64_t known_ = 0;   // the run's bytes before this one are free
  std::int64_t runEnd_ = -1; // the run's end once found
  std::vector<std::pair<std::int64_t, std::int64_t>> taken_; // merged, in file order
  std::size_t nextTaken_ = 0;
  std::vector<std::uint8_t> block_;
  std::int64_t blockStart_ = 0;
};

// Places each list's bytes (with its end marker) one after another in the free space of
// `space` (findFreeSpace over its range, outside `taken`), each 4-aligned; returns their file
// offsets, or nothing with `problem` naming the list that found no room by label(index).
std::optional<std::vector<std::int64_t>>
placeInFreeSpace(RomSource& rom, const RepointSpace& space,
                 std::vector<std::pair<std::int64_t, std::int64_t>> taken,
                 const std::vector<std::vector<std::uint8_t>>& lists,
                 const std::function<std::string(std::size_t)>& label, std::string& problem);

// Adds the bytes that write a list into free space at `place` (which holds 0xFF) and set the
// species' pointer at pointerAt from oldPointer to it, the pointer's among pointerBytes; the
// list joins plan.repointed. Returns the new pointer.
std::uint32_t addRepointedList(ImportPlan& plan, int id, std::int64_t place,
                               const std::vector<std::uint8_t>& bytes, std::size_t moves,
                               std::int64_t pointerAt, std::uint32_t oldPointer);

// Puts the plan's bytes and changed species in file order; two changes of one byte (tables
// that overlap) are a problem.
void sortPlanBytes(ImportPlan& plan);

// Runs of free space in [start, end): 0xFF bytes, 4-aligned starts, at least 256 bytes long,
// outside the given ranges. As [first, end) pairs in file order.
std::vector<std::pair<std::int64_t, std::int64_t>>
findFreeSpace(RomSource& rom, std::int64_t start, std::int64_t end,
              std::vector<std::pair<std::int64_t, std::int64_t>> taken);

} // namespace vendrel::cli
