/*
 * Reads the Pokédex table with the texts its entries point to, and plans edits to both.
 * pokedexPlace finds and checks the table; readPokedex then decodes every entry, while
 * readPokedexPlaces keeps only the raw records and where each text lies, leaving single entries to
 * readPokedexEntry. planPokedex compares edited values with a table read earlier, writes over old
 * text where it can and otherwise moves the text into free space and sets its pointer. The result
 * is a list of guarded bytes; nothing is written to the ROM here.
 */
#include "gamedata/PokedexEntries.h"

#include "gamedata/CharacterTable.h"
#include "gamedata/DexText.h"
#include "gamedata/GameFamily.h"
#include "gamedata/HexText.h"
#include "gamedata/SpeciesTables.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vendrel {

namespace {

constexpr std::array<Field, 6> fieldsWithTwoPointers = {{
    {"height", "Height", 0x0C, 2, 0, 16, Coding::Number},
    {"weight", "Weight", 0x0E, 2, 0, 16, Coding::Number},
    {"pokemonScale", "Pokémon scale", 0x1A, 2, 0, 16, Coding::Raw},
    {"pokemonOffset", "Pokémon offset", 0x1C, 2, 0, 16, Coding::Raw},
    {"trainerScale", "Trainer scale", 0x1E, 2, 0, 16, Coding::Raw},
    {"trainerOffset", "Trainer offset", 0x20, 2, 0, 16, Coding::Raw},
}};
// Without a second pointer the scales and offsets lie four bytes lower, the first at 0x16 instead
// of 0x1A. Height and weight keep their places. Both arrays list the fields in the same order.
constexpr std::array<Field, 6> fieldsWithOnePointer = {{
    {"height", "Height", 0x0C, 2, 0, 16, Coding::Number},
    {"weight", "Weight", 0x0E, 2, 0, 16, Coding::Number},
    {"pokemonScale", "Pokémon scale", 0x16, 2, 0, 16, Coding::Raw},
    {"pokemonOffset", "Pokémon offset", 0x18, 2, 0, 16, Coding::Raw},
    {"trainerScale", "Trainer scale", 0x1A, 2, 0, 16, Coding::Raw},
    {"trainerOffset", "Trainer offset", 0x1C, 2, 0, 16, Coding::Raw},
}};
constexpr int oneEntryPointerSize = 32; // Emerald's entries

// Low byte first: 10 20 30 08 gives 0x08302010. The bytes are widened before shifting, so a high
// last byte does not run into the sign bit of an int.
std::uint32_t pointerAt(std::span<const std::uint8_t> record, int at) {
  const auto i = static_cast<std::size_t>(at);
  return std::uint32_t{record[i]} | std::uint32_t{record[i + 1]} << 8 |
         std::uint32_t{record[i + 2]} << 16 | std::uint32_t{record[i + 3]} << 24;
}

// The address range is tested first, so the offset passed to holds cannot be negative. At least
// one byte must exist there, which gives findText something to read.
bool leadsOutside(const RomSource& rom, std::uint32_t pointer) {
  return pointer < cartridgeAddress || pointer > lastCartridgeAddress ||
         !rom.holds(std::int64_t{pointer} - cartridgeAddress, 1);
}

// Where the text behind the pointer ends, read in growing parts into `bytes` up to the longest a
// text may be (most texts end in the first part): its size with the end byte, 0 when it does not
// read.
struct FoundText {
  std::size_t size = 0;
  bool leadsOutside = false;
  std::size_t searched = 0; // the bytes looked through for the end byte
};
FoundText findText(RomSource& rom, std::uint32_t pointer, std::vector<std::uint8_t>& bytes) {
  if (leadsOutside(rom, pointer))
    return {0, true, 0};
  const std::int64_t offset = std::int64_t{pointer} - cartridgeAddress;
  // Near the end of the file the search is limited to the bytes that are left.
  const auto limit =
      static_cast<std::size_t>(std::min<std::int64_t>(longestDexText, rom.size() - offset));
  constexpr std::size_t firstPart = 256;
  bytes.clear();
  // Resizing invalidates iterators, so end is set anew after each read and is compared only with
  // the current bytes.
  auto end = bytes.end();
  while (bytes.size() < limit) {
    const std::size_t done = bytes.size();
    // The total doubles each time, 256, 512, 1024 and so on, up to the limit. Earlier parts stay
    // in the buffer, and only the new part is read and searched.
    bytes.resize(std::min(limit, done == 0 ? firstPart : 2 * done));
    rom.read(offset + static_cast<std::int64_t>(done),
             std::span(bytes.data() + done, bytes.size() - done));
    end = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(done), bytes.end(), gameTextEnd);
    if (end != bytes.end())
      break;
  }
  if (end == bytes.end())
    return {0, false, bytes.size()};
  // The end byte is counted: found at index 9, the size is 10. A text that was read thus has a
  // size of at least 1, which leaves 0 free to mean failure.
  return {static_cast<std::size_t>(end - bytes.begin()) + 1, false, bytes.size()};
}

// Why the text behind the pointer does not read.
std::string textProblem(std::uint32_t pointer, const FoundText& found) {
  if (found.leadsOutside)
    return "its pointer " + hexText(pointer, 8) + " leads outside the file";
  // The searched count tells whether the limit was the longest text or the end of the file.
  return "the text at " + hexText(std::int64_t{pointer} - cartridgeAddress) +
         " has no end within " + std::to_string(found.searched) + " bytes";
}

DexText readText(RomSource& rom, std::uint32_t pointer) {
  // The pointer is kept even when the text does not read, because planPokedex needs it for its
  // messages and as the old value when the text is moved.
  DexText text;
  text.pointer = pointer;
  std::vector<std::uint8_t> bytes;
  const FoundText found = findText(rom, pointer, bytes);
  if (found.size == 0) {
    text.problem = textProblem(pointer, found);
    return text;
  }
  // The buffer usually holds more than the text, so only the found part is kept, with the end
  // byte; decoding leaves that byte out.
  text.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(found.size));
  text.text = decodeDexText(std::span(bytes.data(), found.size - 1));
  text.read = true;
  return text;
}

// The pointers to an entry's texts: the description, then the second pointer where the entry
// has one.
constexpr std::array<int, 2> textPointers = {dexDescriptionPointer, dexSecondPointer};

int textsPerEntryOf(int entrySize) {
  // Every size other than 32 is treated as having two pointers.
  return entrySize == oneEntryPointerSize ? 1 : 2;
}

// One entry of a table of entrySize bytes, its texts read and decoded.
PokedexEntry readEntry(RomSource& rom, std::span<const std::uint8_t> record, int national,
                       int entrySize, bool twoPages) {
  PokedexEntry entry;
  entry.national = national;
  entry.record.assign(record.begin(), record.end());
  // A category without an end byte is taken at the field's full length.
  const auto categoryEnd =
      std::find(entry.record.begin(), entry.record.begin() + dexCategorySize, gameTextEnd);
  entry.category = decodeDexText(
      std::span(entry.record.data(), static_cast<std::size_t>(categoryEnd - entry.record.begin())));
  entry.description = readText(rom, pointerAt(entry.record, dexDescriptionPointer));
  if (textsPerEntryOf(entrySize) == 2) {
    DexText second = readText(rom, pointerAt(entry.record, dexSecondPointer));
    // Where the game does not use two pages, the second text is still kept as unusedText, so that
    // its bytes count as taken when texts are overwritten or moved.
    if (twoPages)
      entry.secondPage = std::move(second);
    else
      entry.unusedText = std::move(second);
  }
  return entry;
}

std::string entryName(int national) {
  return "Pokédex entry " + std::to_string(national);
}

// True when a pointer other than `self` reaches the text's bytes.
bool isShared(const PokedexTable& table, const DexText& self) {
  // Texts are told apart by address, so self must be a member of this table and not a copy; a copy
  // would find its original and count as shared.
  const auto reaches = [&](const DexText& other) {
    if (&other == &self)
      return false;
    // Ends are exclusive: 100 to 120 and 110 to 130 overlap, 100 to 120 and 120 to 130 do not. Two
    // entries with the same pointer overlap as well.
    if (other.read)
      return other.offset() < self.end() && other.end() > self.offset();
    // A text that did not read has no known end, so only its start can be tested.
    return other.offset() >= self.offset() && other.offset() < self.end();
  };
  for (const PokedexEntry& entry : table.entries)
    if (reaches(entry.description) || (entry.secondPage && reaches(*entry.secondPage)) ||
        (entry.unusedText && reaches(*entry.unusedText)))
      return true;
  return false;
}

// Free runs with every known text cut out of them.
std::vector<Extent> runsClearOf(const std::vector<Extent>& runs, std::vector<Extent> taken) {
  // Ranges must come in rising order, since each cut moves the start of the run forward. A run of
  // 100 to 200 with 120 to 130 taken gives 100 to 120 and 130 to 200.
  std::sort(taken.begin(), taken.end(),
            [](const Extent& a, const Extent& b) { return a.first < b.first; });
  std::vector<Extent> clear;
  for (Extent run : runs) {
    for (const Extent& range : taken) {
      if (range.end <= run.first || range.first >= run.end)
        continue;
      if (range.first > run.first)
        clear.push_back({run.first, range.first});
      // Taken ranges may overlap or lie inside one another; the maximum keeps a shorter, later one
      // from moving the start back into bytes already taken.
      run.first = std::max(run.first, range.end);
    }
    if (run.first < run.end)
      clear.push_back(run);
  }
  return clear;
}

// A text that must move, held until all edits are checked. The old pointer supplies the expected
// values of the pointer bytes that are replaced.
struct PendingText {
  int national;
  int page;
  std::vector<std::uint8_t> bytes; // with the end byte
  std::uint32_t oldPointer;
};

} // namespace

std::span<const Field> pokedexFields(int entrySize) {
  if (entrySize == oneEntryPointerSize)
    return fieldsWithOnePointer;
  return fieldsWithTwoPointers;
}

std::vector<Extent> PokedexTable::textExtents() const {
  std::vector<Extent> extents;
  const auto add = [&](const DexText& text) {
    if (text.read)
      extents.push_back({text.offset(), text.end()});
  };
  for (const PokedexEntry& entry : entries) {
    add(entry.description);
    if (entry.secondPage)
      add(*entry.secondPage);
    if (entry.unusedText)
      add(*entry.unusedText);
  }
  return extents;
}

std::string pokedexProblem(std::span<const std::uint8_t> table) {
  // Height and weight lie at the same offsets in both layouts, so these fields serve for entries
  // of either size. The span must hold at least the first entry up to its weight.
  const Field& height = fieldsWithOnePointer[0];
  const Field& weight = fieldsWithOnePointer[1];
  const std::uint32_t h = decodeField(height, table), w = decodeField(weight, table);
  if (h == 0 && w == 0)
    return "";
  return "entry 0 has height " + std::to_string(h) + " and weight " + std::to_string(w) + ", not 0";
}

namespace {

// Where the table lies and how large it is; nothing when the game has none or the data folder
// gives no start. Throws GameDataError when the table lies outside the file.
std::optional<std::pair<std::int64_t, TableShape>> pokedexPlace(RomSource& rom, const Game& game) {
  const SpeciesTable& registered = speciesTable(TableKey::PokedexEntries);
  const std::optional<TableShape> shape = tableShape(registered, game);
  const std::optional<std::int64_t> start = givenStart(registered, game);
  if (!shape || !start)
    return std::nullopt;
  // The whole table is checked here, so callers can read it in one piece.
  if (!rom.holds(*start, shape->extent()))
    throw GameDataError("the Pokédex table at " + hexText(*start) + " lies outside the file");
  return std::pair(*start, *shape);
}

} // namespace

void checkPokedexPlace(RomSource& rom, const Game& game) {
  // Run only for the exception: a game without a table or a known start passes silently.
  pokedexPlace(rom, game);
}

std::optional<PokedexTable> readPokedex(RomSource& rom, const Game& game) {
  const auto place = pokedexPlace(rom, game);
  if (!place)
    return std::nullopt;
  const auto& [start, shape] = *place;
  const FamilyShape family = familyShape(gameFamily(game.header));
  PokedexTable table;
  table.start = start;
  table.entrySize = shape.recordSize;
  table.twoPages = family.twoDexPages;
  // The table is read once and then cut into records; only the texts need reads of their own.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(shape.extent()));
  rom.read(start, bytes);
  table.entries.reserve(static_cast<std::size_t>(shape.count));
  for (int national = 0; national < shape.count; ++national)
    table.entries.push_back(
        readEntry(rom,
                  std::span(bytes).subspan(static_cast<std::size_t>(table.entrySize) *
                                               static_cast<std::size_t>(national),
                                           static_cast<std::size_t>(table.entrySize)),
                  national, table.entrySize, table.twoPages));
  return table;
}

int PokedexPlaces::textsPerEntry() const {
  return textsPerEntryOf(entrySize);
}

// The national number must lie from 0 to count - 1; the same holds for textsOf.
std::span<const std::uint8_t> PokedexPlaces::record(int national) const {
  return std::span(records).subspan(static_cast<std::size_t>(entrySize) *
                                        static_cast<std::size_t>(national),
                                    static_cast<std::size_t>(entrySize));
}

std::span<const DexTextPlace> PokedexPlaces::textsOf(int national) const {
  // Texts are stored entry by entry. With two for each, entry 3 has texts 6 and 7.
  const auto perEntry = static_cast<std::size_t>(textsPerEntry());
  return std::span(texts).subspan(perEntry * static_cast<std::size_t>(national), perEntry);
}

std::vector<Extent> PokedexPlaces::textExtents() const {
  std::vector<Extent> extents;
  for (const DexTextPlace& text : texts)
    if (text.read())
      extents.push_back({text.offset(), text.end()});
  return extents;
}

namespace {

// The place of the text behind the pointer, as readText finds it.
DexTextPlace placeOf(RomSource& rom, std::uint32_t pointer, std::vector<std::uint8_t>& bytes) {
  // A size of 0 marks a text that did not read; the reason is not kept.
  return {pointer, static_cast<std::uint32_t>(findText(rom, pointer, bytes).size)};
}

// The text `known` placed in knownRom holds the same bytes in `rom`.
bool sameTextBytes(RomSource& rom, RomSource& knownRom, const DexTextPlace& known,
                   std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& knownBytes) {
  // The known text's extent was found in the other file, and this one may be shorter.
  if (!rom.holds(known.offset(), known.size))
    return false;
  bytes.resize(known.size);
  knownBytes.resize(known.size);
  rom.read(known.offset(), bytes);
  knownRom.read(known.offset(), knownBytes);
  return bytes == knownBytes;
}

// readPokedexPlaces, and with knownRom and known the entries alike in both files marked.
std::optional<PokedexPlaces> readPlaces(RomSource& rom, const Game& game, RomSource* knownRom,
                                        const PokedexPlaces* known) {
  const auto place = pokedexPlace(rom, game);
  if (!place)
    return std::nullopt;
  const auto& [start, shape] = *place;
  PokedexPlaces places;
  places.start = start;
  places.entrySize = shape.recordSize;
  places.twoPages = familyShape(gameFamily(game.header)).twoDexPages;
  places.count = static_cast<int>(shape.count);
  places.records.resize(static_cast<std::size_t>(shape.extent()));
  rom.read(start, places.records);
  // Entries are compared only when both tables have the same start, entry size, count and page
  // use. Otherwise asKnown stays empty and every text is searched for as in a plain read.
  const bool beside = known != nullptr && known->start == places.start &&
                      known->entrySize == places.entrySize && known->count == places.count &&
                      known->twoPages == places.twoPages;
  const int perEntry = places.textsPerEntry();
  places.texts.reserve(static_cast<std::size_t>(places.count) * static_cast<std::size_t>(perEntry));
  if (beside)
    places.asKnown.reserve(static_cast<std::size_t>(places.count));
  std::vector<std::uint8_t> bytes, knownBytes; // reused for every text
  for (int national = 0; national < places.count; ++national) {
    const std::span<const std::uint8_t> record = places.record(national);
    // Equal records are only the first condition; the texts behind their pointers must agree too,
    // and the loop below clears alike when one does not.
    bool alike = beside && std::ranges::equal(record, known->record(national));
    for (int text = 0; text < perEntry; ++text) {
      const std::uint32_t pointer = pointerAt(record, textPointers[static_cast<std::size_t>(text)]);
      // A record alike holds the same pointers: a text alike in its bytes ends where it did.
      const DexTextPlace* const knownText =
          alike ? &known->textsOf(national)[static_cast<std::size_t>(text)] : nullptr;
      // Comparing bytes of a known length replaces the search for the end. The equal bytes include
      // the end byte, so the known place holds for this file as well.
      if (knownText != nullptr && knownText->read() &&
          sameTextBytes(rom, *knownRom, *knownText, bytes, knownBytes)) {
        places.texts.push_back(*knownText);
        continue;
      }
      places.texts.push_back(placeOf(rom, pointer, bytes));
      // Texts that do not read in either file read alike, as nothing.
      if (knownText != nullptr)
        alike = !places.texts.back().read() && !knownText->read();
    }
    if (beside)
      places.asKnown.push_back(alike);
  }
  return places;
}

} // namespace

std::optional<PokedexPlaces> readPokedexPlaces(RomSource& rom, const Game& game) {
  return readPlaces(rom, game, nullptr, nullptr);
}

std::optional<PokedexPlaces> readPokedexPlacesBeside(RomSource& rom, const Game& game,
                                                     RomSource& knownRom,
                                                     const PokedexPlaces& known) {
  // Both known arguments are passed together, since readPlaces follows knownRom whenever it
  // compares with known.
  return readPlaces(rom, game, &knownRom, &known);
}

PokedexEntry readPokedexEntry(RomSource& rom, const PokedexPlaces& places, int national) {
  return readEntry(rom, places.record(national), national, places.entrySize, places.twoPages);
}

std::optional<int> pokedexEntryOf(const std::vector<std::optional<int>>& nationalDex, int species) {
  // A species outside the list, one without a national number, and a number beyond the Pokédex all
  // give nothing, so a returned number is from 0 to pokedexEntryCount - 1.
  if (species < 0 || static_cast<std::size_t>(species) >= nationalDex.size())
    return std::nullopt;
  const std::optional<int> national = nationalDex[static_cast<std::size_t>(species)];
  if (!national || *national < 0 || *national >= pokedexEntryCount)
    return std::nullopt;
  return national;
}

PokedexValues pokedexValues(const PokedexTable& table, const PokedexEntry& entry) {
  return pokedexValues(table.entrySize, entry);
}

PokedexValues pokedexValues(int entrySize, const PokedexEntry& entry) {
  PokedexValues values;
  values.national = entry.national;
  values.category = entry.category;
  // Values follow the order of pokedexFields; planPokedex matches them by index.
  for (const Field& field : pokedexFields(entrySize))
    values.fields.push_back(decodeField(field, entry.record));
  values.description = entry.description.text;
  // Stays unset in games without a second page; unusedText is not passed on, so an edit cannot
  // reach it.
  if (entry.secondPage)
    values.secondPage = entry.secondPage->text;
  return values;
}

// Works in two passes. The first checks every edit, collects changes that fit in place and queues
// texts that must move; the second places the queue, and runs only when the first found no
// obstacle. Problems are gathered for all edits instead of stopping at the first.
PokedexPlan planPokedex(const PokedexTable& read, const std::vector<PokedexValues>& edited,
                        const TextRoom& room) {
  PokedexPlan plan;
  std::vector<PendingText> moving;
  for (const PokedexValues& now : edited) {
    if (now.national < 0 || now.national >= static_cast<int>(read.entries.size())) {
      plan.problems.push_back("the Pokédex has no entry " + std::to_string(now.national));
      continue;
    }
    const PokedexEntry& entry = read.entries[static_cast<std::size_t>(now.national)];
    const std::string name = entryName(now.national);
    // The old values come from the same conversion the edited ones started from, so whatever
    // compares equal is not encoded again and its stored bytes stay as they are.
    const PokedexValues was = pokedexValues(read, entry);
    const std::int64_t at = read.entryOffset(now.national);
    std::vector<std::uint8_t> record = entry.record;

    if (now.category != was.category) {
      const EncodedText category = encodeDexText(now.category, false);
      if (!category.problem.empty())
        plan.problems.push_back(name + ": the category \"" + now.category +
                                "\": " + category.problem);
      else if (category.bytes.size() > static_cast<std::size_t>(dexCategoryLetters))
        plan.problems.push_back(name + ": the category \"" + now.category + "\" has " +
                                std::to_string(category.bytes.size()) +
                                " characters; the game's field holds " +
                                std::to_string(dexCategoryLetters));
      else {
        std::vector<std::uint8_t> field = category.bytes;
        // The field is rewritten whole: a category of 4 bytes is followed by the end byte and then
        // zeros up to dexCategorySize, leaving no remains of a longer old one.
        field.push_back(gameTextEnd);
        field.resize(dexCategorySize, 0x00);
        std::copy(field.begin(), field.end(), record.begin());
      }
    }
    const std::span<const Field> fields = read.fields();
    // A different count means the values belong to the other entry layout, and matching them by
    // index would put them in the wrong fields.
    if (now.fields.size() != fields.size()) {
      plan.problems.push_back(name + " gives " + std::to_string(now.fields.size()) +
                              " number fields, not " + std::to_string(fields.size()));
    } else {
      // encodeField puts the value into the record copy and returns false when it does not fit;
      // unchanged fields are skipped.
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (now.fields[i] != was.fields[i] && !encodeField(fields[i], now.fields[i], record))
          plan.problems.push_back(name + ": " + std::string(fields[i].caption) + " " +
                                  std::to_string(now.fields[i]) + " is more than " +
                                  std::to_string(fields[i].largest()));
    }
    // Bytes are added even when this edit had a problem; the check after the loop discards them
    // all in that case.
    addChangedBytes(plan.bytes, at, entry.record, record);

    // Gives one of four results: a problem when the text cannot be encoded, a change in place, a
    // note in needsRepoint, or a place in the moving queue. The page number picks the pointer to
    // set later.
    const auto planText = [&](const DexText& old, const std::string& text, int page) {
      const std::string what =
          name + (read.twoPages ? ", page " + std::to_string(page) : "") + ": the description";
      const EncodedText encoded = encodeDexText(text, true);
      if (!encoded.problem.empty()) {
        plan.problems.push_back(what + ": " + encoded.problem);
        return;
      }
      std::vector<std::uint8_t> bytes = encoded.bytes;
      bytes.push_back(gameTextEnd);
      // Writing in place needs an old text that was read, enough room counting the end byte, and
      // no other text on the same bytes, which would change along with this one. Equal length
      // still fits.
      if (old.read && bytes.size() <= old.bytes.size() && !isShared(read, old)) {
        addChangedBytes(plan.bytes, old.offset(), old.bytes, bytes);
        return;
      }
      // Without leave to set pointers the text cannot move; the note names the first reason that
      // applies: unreadable, too long or shared.
      if (!room.repoint) {
        plan.needsRepoint.push_back(
            what +
            (!old.read ? " at " + hexText(old.offset()) + " could not be read (" + old.problem + ")"
             : bytes.size() > old.bytes.size()
                 ? " grows from " + std::to_string(old.bytes.size()) + " to " +
                       std::to_string(bytes.size()) + " bytes"
                 : " at " + hexText(old.offset()) + " shares its bytes with another text") +
            "; it fits only into free space, with its pointer set");
        return;
      }
      moving.push_back({now.national, page, std::move(bytes), old.pointer});
    };
    if (now.description != was.description)
      planText(entry.description, now.description, 1);
    if (now.secondPage != was.secondPage) {
      // A page can be neither added nor removed, since the number of pages is fixed by the game's
      // entries.
      if (!entry.secondPage || !now.secondPage)
        plan.problems.push_back(name + ": this game's entries have " +
                                (entry.secondPage ? "two pages" : "one page") + " of description");
      else
        planText(*entry.secondPage, *now.secondPage, 2);
    }
  }
  // The plan is all or nothing: a single problem or a single text that needs moving without leave
  // drops every byte, so no part of the edits can be applied alone.
  if (!plan.problems.empty() || !plan.needsRepoint.empty()) {
    plan.bytes.clear();
    return plan;
  }

  // Free runs may cover bytes that known texts occupy, so these are cut out first. Old places of
  // moving texts are cut out too and are not used again in this plan.
  std::vector<Extent> runs = runsClearOf(room.freeRuns, read.textExtents());
  std::size_t run = 0;
  std::int64_t cursor = runs.empty() ? 0 : runs.front().first;
  for (PendingText& text : moving) {
    const auto size = static_cast<std::int64_t>(text.bytes.size());
    // Texts are placed in order and the cursor only moves forward. With runs 100 to 180 and 300 to
    // 400, texts of 60, 50 and 15 bytes go to 100, 300 and 350; the 20 bytes left in the first run
    // stay unused.
    while (run < runs.size() && cursor + size > runs[run].end)
      if (++run < runs.size())
        cursor = runs[run].first;
    if (run == runs.size()) {
      plan.problems.push_back("no free space is left for the description of " +
                              entryName(text.national) + " (" + std::to_string(size) + " bytes)");
      plan.bytes.clear();
      return plan;
    }
    const std::int64_t place = cursor;
    cursor += size;
    // Free space is expected to be filled with gameTextEnd, which is the guard value of each byte
    // written. Bytes equal to it need no change, so the end byte adds no entry.
    for (std::int64_t i = 0; i < size; ++i)
      if (text.bytes[static_cast<std::size_t>(i)] != gameTextEnd)
        plan.bytes.push_back({place + i, gameTextEnd, text.bytes[static_cast<std::size_t>(i)]});
    const auto pointer = static_cast<std::uint32_t>(place) + cartridgeAddress;
    const std::int64_t pointerAt = read.entryOffset(text.national) +
                                   (text.page == 1 ? dexDescriptionPointer : dexSecondPointer);
    // Only differing bytes are listed, low byte first: from 0x08401234 to 0x08405634 just the
    // second byte changes, 12 to 56. pointerBytes records the same offsets, which sets them apart
    // from text changes.
    for (int i = 0; i < 4; ++i) {
      const auto was = static_cast<std::uint8_t>(text.oldPointer >> 8 * i);
      const auto now = static_cast<std::uint8_t>(pointer >> 8 * i);
      if (was != now) {
        plan.bytes.push_back({pointerAt + i, was, now});
        plan.pointerBytes.push_back(pointerAt + i);
      }
    }
    plan.moved.push_back({text.national, text.page, place, size});
  }
  // Records, texts and pointers were added in the order of the edits, so the list is sorted by
  // file offset at the end.
  std::sort(plan.bytes.begin(), plan.bytes.end(),
            [](const GuardedByte& a, const GuardedByte& b) { return a.offset < b.offset; });
  return plan;
}

} // namespace vendrel
