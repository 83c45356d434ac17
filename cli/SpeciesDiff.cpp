/*
 * Finds what differs between two ROMs, species by species and in the bytes around the species
 * data. diffSpecies walks sheets() and fills a SpeciesChanges through compareFields and
 * diffLearnsets, and changesText and changesJson present that same result. For raw bytes, the
 * range functions give file offsets as half-open [first, end) pairs; differingBytes counts inside
 * such ranges and diffOtherBytes outside them. Both take their own copy of the ranges and sort it,
 * so callers may pass them in any order and overlapping.
 */
#include "cli/SpeciesDiff.h"

#include "cli/SheetSchema.h"
#include "cli/ValueText.h"
#include "gamedata/HexText.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace vendrel::cli {

namespace {

// The fields of two records' slots that differ; a field whose bytes are alike in both holds
// the same value and is not decoded.
void compareFields(std::span<const Field> fields, const std::string& record,
                   std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                   const GameNames& names, std::uint32_t methodA, std::uint32_t methodB,
                   std::vector<FieldChange>& changes) {
  // Offsets are relative to the spans given, so for a table with slots each span must be the one
  // slot being compared.
  for (const Field& field : fields) {
    const auto first = static_cast<std::size_t>(field.offset);
    const auto size = static_cast<std::size_t>(field.size);
    if (std::ranges::equal(a.subspan(first, size), b.subspan(first, size)))
      continue;
    // Unlike bytes may still decode to one value, as when a field is only some bits of the bytes
    // it names, so the values are compared too.
    const std::uint32_t before = decodeField(field, a), after = decodeField(field, b);
    // Each side is worded with its own method, because the method decides how a parameter reads.
    // The test is on the plain numbers: a parameter that kept its number is not listed when only
    // the method beside it changed.
    if (before != after)
      changes.push_back({record, std::string(field.key), std::string(field.caption),
                         valueCell(names, field, before, methodA),
                         valueCell(names, field, after, methodB)});
  }
}

// The words of the two learnsets as a diff shows them, compared by diffLearnsetMoves.
void diffLearnsets(const GameNames& names, const std::vector<std::uint16_t>& a,
                   const std::vector<std::uint16_t>& b, SpeciesChanges& changes) {
  // Each packed word is split into a level and the move's text, so the diff works on the values
  // that the output shows.
  const auto moves = [&](const std::vector<std::uint16_t>& words) {
    std::vector<LearnsetMove> list;
    list.reserve(words.size());
    for (const std::uint16_t word : words)
      list.push_back(LearnsetMove{learnsetLevel(word),
                                  valueCell(names, learnsetWordFields[1], learnsetMove(word))});
    return list;
  };
  diffLearnsetMoves(moves(a), moves(b), changes);
}

// Where a learnset pointer leads: the file offset, or the pointer itself when it is no
// cartridge address.
std::string pointerPlace(std::uint32_t pointer) {
  // The comparison comes before the subtraction because the numbers are unsigned and a smaller
  // pointer would wrap round to a huge offset.
  return pointer >= cartridgeAddress ? hexText(pointer - cartridgeAddress)
                                     : hexText(pointer, 8) + " (outside the cartridge)";
}

nlohmann::ordered_json offsetJson(std::uint32_t pointer) {
  // A pointer below the cartridge's address gives JSON null, which keeps it apart from 0, a real
  // offset at the start of the file.
  return pointer >= cartridgeAddress ? nlohmann::ordered_json(pointer - cartridgeAddress)
                                     : nlohmann::ordered_json();
}

} // namespace

// Aligns the two lists on a longest common subsequence, so that one move inserted near the top is
// reported as one addition and not as a change to each entry after it. Moves outside that
// subsequence land in added or removed, in list order.
void diffLearnsetMoves(std::span<const LearnsetMove> a, std::span<const LearnsetMove> b,
                       SpeciesChanges& changes) {
  const std::size_t n = a.size(), m = b.size();
  // common[i][j] is the length of the longest common subsequence of a from i on and b from j on.
  // The extra row and column stay 0 and stand for an empty rest. Time and memory grow with the
  // product of the two lengths.
  std::vector<std::vector<std::uint16_t>> common(n + 1, std::vector<std::uint16_t>(m + 1, 0));
  // Filled from the ends backwards, since each cell needs the ones below and to the right of it.
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      common[i][j] = a[i] == b[j] ? static_cast<std::uint16_t>(common[i + 1][j + 1] + 1)
                                  : std::max(common[i + 1][j], common[i][j + 1]);
  std::size_t i = 0, j = 0;
  // Runs until both lists are used up, so what remains of the longer one is still reported.
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      ++i;
      // The test for i == n must come first, because common has no row n + 1. On a tie the entry
      // of b goes first: for a = X, Y and b = Y, X both ways keep one move, so Y is added, X
      // matches and the old Y is removed.
      ++j;
    } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
      changes.added.push_back(b[j++]);
    } else {
      changes.removed.push_back(a[i++]);
    }
  }
}

// Both records must be of the same species: the id and name are taken from a alone.
SpeciesChanges diffSpecies(const GameNames& names, const SpeciesRecord& a, const SpeciesRecord& b) {
  SpeciesChanges changes;
  changes.id = a.id;
  changes.name = speciesName(names, a.id);
  for (const Sheet& sheet : sheets()) {
    // A table read in just one ROM is noted as unreadable; one read in neither is passed over
    // without a word.
    const bool readA = sheet.read(a), readB = sheet.read(b);
    if (readA != readB)
      changes.unreadable.emplace_back(sheet.diffName);
    // Lists and their pointers are compared separately, so a pointer change is found even when a
    // list could not be read. Only the two pointers are set here; the count of differing list
    // bytes is not worked out.
    if (sheet.rows == SheetRows::PerListEntry) {
      // Lists alike word for word add and remove nothing: no move is named.
      if (readA && readB && *sheet.entries(a) != *sheet.entries(b))
        diffLearnsets(names, *sheet.entries(a), *sheet.entries(b), changes);
      // A list moved elsewhere may hold the same moves; the pointer still differs.
      if (a.learnsetPointer && b.learnsetPointer && *a.learnsetPointer != *b.learnsetPointer)
        changes.pointer = LearnsetPointerChange{*a.learnsetPointer, *b.learnsetPointer};
      continue;
    }
    if (!readA || !readB)
      continue;
    // Records alike byte for byte hold alike fields: nothing of them is decoded.
    if (std::ranges::equal(*sheet.record(a), *sheet.record(b)))
      continue;
    // Takes all the table's fields, not just the CSV columns, so a change in a field that only
    // JSON carries shows up as well.
    const std::span<const Field> fields = sheet.table->fields;
    // A record without slots counts as one slot, whose bytes are the whole record.
    for (int slot = 0; slot < sheet.slots(); ++slot) {
      // Slots are numbered from 0 inside and from 1 in the record's name, so slot index 1 is
      // "evolution 2". The first field of a slot is its method, passed on to word the parameter;
      // other records pass 0.
      const bool slots = sheet.rows == SheetRows::PerSlot;
      compareFields(fields,
                    slots ? std::string(sheet.diffRecord) + " " + std::to_string(slot + 1)
                          : std::string(sheet.diffRecord),
                    sheet.slotBytes(a, slot), sheet.slotBytes(b, slot), names,
                    slots ? sheet.value(a, slot, fields[0]) : 0,
                    slots ? sheet.value(b, slot, fields[0]) : 0, changes.fields);
    }
  }
  return changes;
}

// Gives one line: number and name, a colon, then the parts parted by "; ". A species without
// changes ends at the colon.
std::string changesText(const SpeciesChanges& changes) {
  std::vector<std::string> parts;
  for (const FieldChange& change : changes.fields) {
    std::string caption = change.caption;
    // Evolution captions are the same in each slot, so the record is put before them to tell which
    // slot changed; other captions stand alone.
    if (change.record.rfind("evolution ", 0) == 0)
      caption = change.record + " " + caption;
    parts.push_back(caption + " " + change.from + " -> " + change.to);
  }
  if (!changes.added.empty() || !changes.removed.empty()) {
    // All removals come before the additions, so a move that only changed level from 7 to 9 reads
    // "-Lv 7 ... +Lv 9 ..." with its name in both.
    std::string learnset = "learnset";
    for (const LearnsetMove& move : changes.removed)
      learnset += " -Lv " + std::to_string(move.level) + " " + move.move;
    for (const LearnsetMove& move : changes.added)
      learnset += " +Lv " + std::to_string(move.level) + " " + move.move;
    parts.push_back(learnset);
  }
  if (changes.pointer)
    parts.push_back(
        "learnset pointer " + pointerPlace(changes.pointer->from) + " -> " +
        pointerPlace(changes.pointer->to) + ", " + std::to_string(changes.pointer->listBytes) +
        (changes.pointer->listBytes == 1 ? " list byte differs" : " list bytes differ"));
  for (const std::string& record : changes.unreadable)
    parts.push_back(record + " reads in one ROM only");
  std::string text =
      std::to_string(changes.id) + (changes.name.empty() ? "" : " " + changes.name) + ":";
  for (std::size_t i = 0; i < parts.size(); ++i)
    text += (i == 0 ? " " : "; ") + parts[i];
  return text;
}

nlohmann::ordered_json changesJson(const SpeciesChanges& changes) {
  nlohmann::ordered_json json = {{"id", changes.id}, {"name", changes.name}};
  // Set up as an empty array first, so a species with no field changes still has the member.
  json["fields"] = nlohmann::ordered_json::array();
  for (const FieldChange& change : changes.fields)
    json["fields"].push_back({{"record", change.record},
                              {"field", change.field},
                              {"caption", change.caption},
                              {"from", change.from},
                              {"to", change.to}});
  const auto moves = [](const std::vector<LearnsetMove>& list) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const LearnsetMove& move : list)
      array.push_back({{"level", move.level}, {"move", move.move}});
    return array;
  };
  // Both arrays are written even when empty, whereas the pointer and readsInOneRomOnly members
  // appear only when there is something to tell.
  json["learnset"] = {{"removed", moves(changes.removed)}, {"added", moves(changes.added)}};
  if (changes.pointer)
    json["learnset"]["pointer"] = {{"from", changes.pointer->from},
                                   {"to", changes.pointer->to},
                                   {"fromOffset", offsetJson(changes.pointer->from)},
                                   {"toOffset", offsetJson(changes.pointer->to)},
                                   {"differingListBytes", changes.pointer->listBytes}};
  if (!changes.unreadable.empty())
    json["readsInOneRomOnly"] = changes.unreadable;
  return json;
}

std::vector<std::pair<std::int64_t, std::int64_t>>
speciesTableRanges(const Game& game, const std::vector<SpeciesRecord>& a,
                   const std::vector<SpeciesRecord>& b) {
  // The fixed tables come first and the lists they point to are appended; the result is neither
  // sorted nor merged.
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges = sheetTableRanges(game);
  addLearnsetRanges(a, b, ranges);
  return ranges;
}

std::vector<std::pair<std::int64_t, std::int64_t>> sheetTableRanges(const Game& game) {
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  for (const Sheet& sheet : sheets())
    if (const std::optional<std::int64_t> start = givenStart(*sheet.table, game))
      ranges.emplace_back(*start, *start + sheet.table->extent());
  return ranges;
}

void addLearnsetRanges(const std::vector<SpeciesRecord>& a, const std::vector<SpeciesRecord>& b,
                       std::vector<std::pair<std::int64_t, std::int64_t>>& ranges) {
  // The range runs one word past the entries, to take in the word that closes the list: 3 entries
  // cover 4 words.
  const auto listRange = [](const SpeciesRecord& record) {
    return std::pair{record.learnsetOffset(),
                     record.learnsetOffset() +
                         std::int64_t{learnsetWordSize} * std::int64_t(record.learnset.size() + 1)};
  };
  // Without both a pointer and a list that was read, the offset or the length would be
  // meaningless.
  const auto hasList = [](const SpeciesRecord& record) {
    return record.learnsetPointer && record.learnsetRead;
  };
  // A list that moved between the ROMs adds both its old and its new place, so neither counts as a
  // difference outside the species data.
  for (const SpeciesRecord& record : a)
    if (hasList(record))
      ranges.push_back(listRange(record));
  // A list where A has the same one is in the ranges already.
  for (std::size_t i = 0; i < b.size(); ++i)
    if (hasList(b[i]) && (i >= a.size() || !hasList(a[i]) || listRange(a[i]) != listRange(b[i])))
      ranges.push_back(listRange(b[i]));
}

// The ranges of one species' lists, in the form differingBytes takes. When both records point to
// the same place the range appears twice, which does no harm there because bytes already counted
// are skipped.
std::vector<std::pair<std::int64_t, std::int64_t>> learnsetListRanges(const SpeciesRecord& a,
                                                                      const SpeciesRecord& b) {
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  for (const SpeciesRecord* record : {&a, &b})
    if (record->learnsetPointer && record->learnsetRead)
      ranges.emplace_back(record->learnsetOffset(),
                          record->learnsetOffset() +
                              std::int64_t{learnsetWordSize} *
                                  static_cast<std::int64_t>(record->learnset.size() + 1));
  return ranges;
}

std::int64_t differingBytes(RomSource& a, RomSource& b,
                            std::vector<std::pair<std::int64_t, std::int64_t>> ranges) {
  // Ascending starts let the single mark done keep overlaps from being counted twice.
  std::sort(ranges.begin(), ranges.end());
  const std::int64_t common = std::min(a.size(), b.size());
  const std::int64_t longer = std::max(a.size(), b.size());
  std::int64_t count = 0;
  std::int64_t done = 0; // bytes before this are counted already
  std::vector<std::uint8_t> blockA, blockB;
  for (const auto& [first, end] : ranges) {
    // Begins after what is already counted: following [0, 100), the range [50, 120) is compared
    // from 100, and [10, 20) is skipped whole.
    const std::int64_t start = std::max({first, done, std::int64_t{0}});
    const std::int64_t stop = std::min(end, longer);
    if (start >= stop)
      continue;
    done = stop;
    // Splits the range where the shorter file ends. With files of 100 and 120 bytes, [90, 110)
    // gives 100: the last 10 bytes count as differing at once and only 90 to 99 are read. The
    // outer max covers a range that starts past the shorter file, where nothing is left to read.
    const std::int64_t inBoth = std::max(start, std::min(stop, common));
    count += stop - inBoth; // bytes that only the longer file holds
    const auto size = static_cast<std::size_t>(inBoth - start);
    blockA.resize(size);
    blockB.resize(size);
    a.read(start, blockA);
    b.read(start, blockB);
    for (std::size_t i = 0; i < size; ++i)
      count += blockA[i] != blockB[i];
  }
  return count;
}

namespace {

// Counts the bytes of [a, a + count) that differ from b's and the runs they form, carrying
// whether the byte before was in a run; equal stretches are skipped with memcmp, first in
// large strides and then in small ones, so only strides that differ are walked byte by byte.
void countDifferences(const std::uint8_t* a, const std::uint8_t* b, std::size_t count,
                      OtherBytes& result, bool& inRun) {
  // For 1 2 3 4 5 against 1 9 9 4 8 the result grows by 3 bytes and 2 runs.
  constexpr std::size_t largeStride = 4096, smallStride = 64;
  std::size_t i = 0;
  while (i < count) {
    // The last stride is cut to what remains, so memcmp stays inside the buffers.
    const std::size_t large = std::min(largeStride, count - i);
    if (std::memcmp(a + i, b + i, large) == 0) {
      // An equal stretch ends the run, even though its bytes are not looked at one by one.
      inRun = false;
      i += large;
      continue;
    }
    // The end is fixed before i moves, since the steps inside advance that same i.
    for (const std::size_t largeEnd = i + large; i < largeEnd;) {
      const std::size_t small = std::min(smallStride, largeEnd - i);
      if (std::memcmp(a + i, b + i, small) == 0) {
        inRun = false;
        i += small;
        continue;
      }
      for (const std::size_t smallEnd = i + small; i < smallEnd; ++i) {
        const bool differs = a[i] != b[i];
        if (differs) {
          ++result.bytes;
          // A run is counted at its first differing byte; the bytes that follow directly only add
          // to the byte count.
          if (!inRun)
            ++result.runs;
        }
        inRun = differs;
      }
    }
  }
}

} // namespace

// Compares the files from start to end outside the given ranges, one block at a time, and returns
// the number of differing bytes and of the runs they form.
OtherBytes diffOtherBytes(RomSource& a, RomSource& b,
                          std::vector<std::pair<std::int64_t, std::int64_t>> ranges) {
  std::sort(ranges.begin(), ranges.end());
  OtherBytes result;
  const std::int64_t common = std::min(a.size(), b.size());
  constexpr std::int64_t blockSize = 1 << 16;
  // Left uncleared: each read fills the part compared.
  const auto bufferSize = static_cast<std::size_t>(std::min(blockSize, common));
  const auto blockA = std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize);
  const auto blockB = std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize);
  // The place in the sorted ranges and the run state live outside the block loop: offsets only
  // grow, so no range is looked at again once passed, and a run crossing a block boundary is
  // counted once.
  std::size_t range = 0;
  bool inRun = false;
  for (std::int64_t start = 0; start < common; start += blockSize) {
    const std::int64_t count = std::min(blockSize, common - start);
    a.read(start, std::span<std::uint8_t>(blockA.get(), static_cast<std::size_t>(count)));
    b.read(start, std::span<std::uint8_t>(blockB.get(), static_cast<std::size_t>(count)));
    // The block in stretches: each lies wholly inside a species range (skipped, ending a run)
    // or wholly outside every range (compared).
    for (std::int64_t offset = start, end = start + count; offset < end;) {
      // Drops the ranges that end at or before the offset, which also steps over ranges nested
      // inside one already passed.
      while (range < ranges.size() && ranges[range].second <= offset)
        ++range;
      const bool species = range < ranges.size() && ranges[range].first <= offset;
      // A stretch ends at the nearer of the block's end and the next range edge. With a range
      // [100, 200) the first block splits into 0 to 100 compared, 100 to 200 skipped and 200 to
      // the block's end compared. The stop lies past the offset each time, so the loop moves on.
      const std::int64_t stop =
          species ? std::min(ranges[range].second, end)
                  : (range < ranges.size() ? std::min(ranges[range].first, end) : end);
      const auto from = static_cast<std::size_t>(offset - start);
      if (species)
        inRun = false;
      else
        countDifferences(blockA.get() + from, blockB.get() + from,
                         static_cast<std::size_t>(stop - offset), result, inRun);
      offset = stop;
    }
  }
  // What the longer file has beyond the shorter counts as differing, ranges or not: 100 against
  // 130 bytes adds 30. It forms one more run, unless the last shared byte was in a run, which it
  // then continues.
  if (a.size() != b.size()) {
    result.bytes += std::max(a.size(), b.size()) - common;
    if (!inRun)
      ++result.runs;
  }
  return result;
}

} // namespace vendrel::cli
