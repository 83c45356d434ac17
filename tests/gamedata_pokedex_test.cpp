#include "gamedata/DexText.h"
#include "gamedata/EggMoves.h"
#include "gamedata/MoveTutors.h"
#include "gamedata/PokedexEntries.h"
#include "tests/fixture/RowName.h"
#include "tests/gamedata_extras_game.h"

#include <functional>
#include <gtest/gtest.h>

namespace vendrel {
namespace {

using namespace vendrel::testing;

struct FamilyRow {
  const char* name;
  const char* code;
  int entrySize;
  bool twoPages;
  bool unusedText; // FireRed and LeafGreen: a second text the game does not show
};

const FamilyRow familyRows[] = {
    {"FireRed, 36-byte entries", "BPRE", 36, false, true},
    {"Emerald, 32-byte entries", "BPEE", 32, false, false},
    {"Ruby, two pages", "AXVE", 36, true, false},
};

class PokedexFamilies : public ::testing::TestWithParam<FamilyRow> {};

constexpr std::int64_t freeStart = 0x3C000; // 0xFF bytes the tests give as free space
constexpr std::int64_t freeEnd = 0x3E000;

std::vector<PokedexValues> allValues(const PokedexTable& table) {
  std::vector<PokedexValues> values;
  for (const PokedexEntry& entry : table.entries)
    values.push_back(pokedexValues(table, entry));
  return values;
}

PokedexTable readOf(const ExtrasGame& made) {
  MemoryRom rom(made.rom.image.bytes);
  return readPokedex(rom, made.game).value();
}

TEST_P(PokedexFamilies, ReadEveryEntryAndWriteNothingWhenNothingChanges) {
  const FamilyRow& row = GetParam();
  ExtrasGame made(row.code);
  const PokedexTable table = readOf(made);
  EXPECT_EQ(table.entrySize, row.entrySize);
  ASSERT_EQ(table.entries.size(), 387U);
  const PokedexEntry& pikachu = table.entries[25];
  EXPECT_EQ(pikachu.category, "CAT25");
  EXPECT_EQ(pikachu.description.text, "Entry 25 line one.\nLine two.");
  EXPECT_EQ(pikachu.secondPage.has_value(), row.twoPages);
  EXPECT_EQ(pikachu.unusedText.has_value(), row.unusedText);
  if (pikachu.secondPage) {
    EXPECT_EQ(pikachu.secondPage->text, "Page two of 25.");
  }
  const PokedexValues values = pokedexValues(table, pikachu);
  EXPECT_EQ(values.fields, (std::vector<std::uint32_t>{6, 76, 256, 1, 300, 0xFFF0}));
  EXPECT_EQ(pokedexValues(table, table.entries[0]).fields[0], 0U);
  EXPECT_EQ(
      pokedexProblem(std::span(made.rom.image.bytes)
                         .subspan(static_cast<std::size_t>(made.rom.extras.pokedex), 387 * 32)),
      "");

  const PokedexPlan plan = planPokedex(table, allValues(table), {});
  EXPECT_TRUE(plan.problems.empty());
  EXPECT_TRUE(plan.needsRepoint.empty());
  EXPECT_TRUE(plan.bytes.empty());
}

// Category, numbers and a shorter description go in place where the game reads them.
TEST_P(PokedexFamilies, EditsInPlaceLandWhereTheGameReads) {
  const FamilyRow& row = GetParam();
  ExtrasGame made(row.code);
  const PokedexTable table = readOf(made);
  PokedexValues edited = pokedexValues(table, table.entries[25]);
  edited.category = "MOUSE";
  edited.fields = {4, 60, 479, 19, 357, 0xFFFE};
  edited.description = "Short.\nNew.";
  if (row.twoPages)
    edited.secondPage = "Page 2.";
  const PokedexPlan plan = planPokedex(table, {edited}, {});
  ASSERT_TRUE(plan.problems.empty()) << plan.problems.front();
  ASSERT_TRUE(plan.needsRepoint.empty()) << plan.needsRepoint.front();
  made.apply(plan);

  const std::int64_t entry = made.rom.extras.pokedex + row.entrySize * 25;
  std::vector<std::uint8_t> category = gameBytes("MOUSE");
  category.push_back(0xFF);
  category.resize(12, 0x00);
  EXPECT_EQ(std::vector<std::uint8_t>(made.rom.image.bytes.begin() + entry,
                                      made.rom.image.bytes.begin() + entry + 12),
            category);
  EXPECT_EQ(made.rom.image.at(entry + 0x0C), 4);
  EXPECT_EQ(made.rom.image.at(entry + 0x0E), 60);
  const PokedexTable after = readOf(made);
  EXPECT_EQ(pokedexValues(after, after.entries[25]), edited);
  EXPECT_EQ(after.entries[25].description.pointer, table.entries[25].description.pointer);
  EXPECT_EQ(pokedexValues(after, after.entries[26]), pokedexValues(table, table.entries[26]));
}

// A longer description, or one whose bytes another pointer reaches, needs free space; with
// it, the text goes there (clear of every known text) and the pointer follows.
TEST_P(PokedexFamilies, ALongerOrSharedDescriptionMovesOnlyWithARepoint) {
  const FamilyRow& row = GetParam();
  ExtrasGame made(row.code);
  made.rom.image.set(freeStart, std::vector<std::uint8_t>(freeEnd - freeStart, 0xFF));
  // Entry 5 shares entry 4's text.
  const std::int64_t entry5 = made.rom.extras.pokedex + row.entrySize * 5;
  const PokedexTable before = readOf(made);
  made.rom.image.setPointer(entry5 + 0x10,
                            static_cast<std::uint32_t>(before.entries[4].description.offset()));
  const PokedexTable table = readOf(made);

  PokedexValues longer = pokedexValues(table, table.entries[25]);
  longer.description += " And a third line that makes it longer.";
  PokedexValues shared = pokedexValues(table, table.entries[4]);
  shared.description = "Shorter.";
  for (const PokedexValues& edited : {longer, shared}) {
    const PokedexPlan refused = planPokedex(table, {edited}, {});
    ASSERT_EQ(refused.needsRepoint.size(), 1U);
    EXPECT_TRUE(refused.bytes.empty());
  }

  // A free run that covers known texts is cut around them.
  const TextRoom room{
      true, {{made.rom.extras.texts, made.rom.extras.texts + 0x100}, {freeStart, freeEnd}}};
  const PokedexPlan plan = planPokedex(table, {longer, shared}, room);
  ASSERT_TRUE(plan.problems.empty()) << plan.problems.front();
  ASSERT_EQ(plan.moved.size(), 2U);
  EXPECT_EQ(plan.moved[0].offset, freeStart);
  EXPECT_EQ(plan.moved[1].offset, freeStart + plan.moved[0].size);
  EXPECT_EQ(plan.pointerBytes.empty(), false);
  made.apply(plan);
  const PokedexTable after = readOf(made);
  EXPECT_EQ(after.entries[25].description.text, longer.description);
  EXPECT_EQ(after.entries[25].description.offset(), freeStart);
  EXPECT_EQ(after.entries[4].description.text, "Shorter.");
  EXPECT_EQ(after.entries[5].description.text, table.entries[5].description.text)
      << "the sharer keeps its text";
}

TEST_P(PokedexFamilies, TheBadEditsOfAnImportAreRefused) {
  const FamilyRow& row = GetParam();
  ExtrasGame made(row.code);
  const PokedexTable table = readOf(made);
  const PokedexValues pikachu = pokedexValues(table, table.entries[25]);
  const struct {
    const char* name;
    void (*edit)(PokedexValues&);
    const char* problem;
  } rows[] = {
      {"a category of 12 characters", [](PokedexValues& v) { v.category = "ABCDEFGHIJKL"; },
       "has 12 characters; the game's field holds 11"},
      {"a character the game lacks", [](PokedexValues& v) { v.description = "Snow \u2603."; },
       "the game has no character \"\u2603\""},
      {"an end byte inside the text", [](PokedexValues& v) { v.description = "Cut\\xFFshort"; },
       "would end the text"},
      {"a line break in the category", [](PokedexValues& v) { v.category = "A\nB"; },
       "a line break is not allowed"},
      {"a height past 16 bits", [](PokedexValues& v) { v.fields[0] = 70000; },
       "Height 70000 is more than 65535"},
  };
  for (const auto& bad : rows) {
    SCOPED_TRACE(bad.name);
    PokedexValues edited = pikachu;
    bad.edit(edited);
    const PokedexPlan plan = planPokedex(table, {edited}, {});
    ASSERT_EQ(plan.problems.size(), 1U);
    EXPECT_NE(plan.problems.front().find(bad.problem), std::string::npos) << plan.problems.front();
    EXPECT_TRUE(plan.bytes.empty());
  }
  PokedexValues pages = pikachu;
  pages.secondPage = row.twoPages ? std::nullopt : std::optional<std::string>("Two.");
  EXPECT_EQ(planPokedex(table, {pages}, {}).problems.size(), 1U) << "the game's page count";
}

std::vector<std::pair<std::int64_t, std::int64_t>> extentsOf(const std::vector<Extent>& extents) {
  std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
  for (const Extent& extent : extents)
    pairs.emplace_back(extent.first, extent.end);
  return pairs;
}

// A file's places read beside another read as alone: alike, a changed text byte, a changed
// pointer and a text with no end in a file cut short all come out as they do alone, each entry
// decodes from them as readPokedex decoded it, and only the entries that hold the known file's
// bytes are marked alike.
TEST_P(PokedexFamilies, ReadBesideAnotherFileReadsAsAlone) {
  const FamilyRow& row = GetParam();
  ExtrasGame made(row.code);
  const std::vector<std::uint8_t>& original = made.rom.image.bytes;
  MemoryRom known(original);
  const PokedexTable knownTable = *readPokedex(known, made.game);
  const std::int64_t text = knownTable.entries[25].description.offset();
  const std::int64_t pointer = made.rom.extras.pokedex + std::int64_t{row.entrySize} * 7 + 0x10;
  const std::optional<PokedexPlaces> knownPlaces = readPokedexPlaces(known, made.game);
  ASSERT_TRUE(knownPlaces.has_value());
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> change;
    int changedEntry; // an entry that no longer reads alike, -1 for none
    bool onlyThat;    // every other entry reads alike (a file cut short loses later texts too)
  };
  const Case cases[] = {
      {"alike", [](std::vector<std::uint8_t>&) {}, -1, true},
      {"a text byte", [&](std::vector<std::uint8_t>& bytes) { ++bytes[std::size_t(text)]; }, 25,
       true},
      {"a pointer",
       [&](std::vector<std::uint8_t>& bytes) { bytes[std::size_t(pointer) + 3] = 0x09; }, 7, true},
      {"cut short with no end byte",
       [&](std::vector<std::uint8_t>& bytes) {
         bytes.resize(std::size_t(text) + 4);
         std::fill(bytes.begin() + text, bytes.end(), 0xBB);
       },
       25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = original;
    c.change(bytes);
    MemoryRom alone(bytes), beside(bytes);
    const std::optional<PokedexTable> read = readPokedex(alone, made.game);
    ASSERT_TRUE(read.has_value());

    const std::optional<PokedexPlaces> places = readPokedexPlaces(alone, made.game);
    const std::optional<PokedexPlaces> placesBeside =
        readPokedexPlacesBeside(beside, made.game, known, *knownPlaces);
    ASSERT_TRUE(places.has_value() && placesBeside.has_value());
    EXPECT_EQ(places->texts, placesBeside->texts);
    EXPECT_EQ(places->records, placesBeside->records);
    EXPECT_EQ(extentsOf(places->textExtents()), extentsOf(read->textExtents()));
    ASSERT_EQ(placesBeside->asKnown.size(), read->entries.size());
    for (int entry = 0; entry < places->count; ++entry) {
      const PokedexEntry decoded = readPokedexEntry(alone, *places, entry);
      const PokedexEntry& whole = read->entries[std::size_t(entry)];
      EXPECT_EQ(pokedexValues(read->entrySize, decoded), pokedexValues(*read, whole)) << entry;
      EXPECT_EQ(decoded.description.problem, whole.description.problem) << entry;
      const bool alike = placesBeside->asKnown[std::size_t(entry)];
      if (entry == c.changedEntry || c.onlyThat) {
        EXPECT_EQ(alike, entry != c.changedEntry) << entry;
      }
      if (alike) {
        EXPECT_EQ(pokedexValues(*read, whole),
                  pokedexValues(knownTable, knownTable.entries[std::size_t(entry)]))
            << entry;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, PokedexFamilies, ::testing::ValuesIn(familyRows),
                         [](const auto& info) { return rowName(info.param.name); });

// Readers refuse tables that lie past the end of the file; a text behind a pointer that leads
// nowhere is noted, and a new one goes only into free space.
TEST(FurtherTables, TablesPastTheEndAreRefusedAndTextsLeadingNowhereNoted) {
  ExtrasGame made("BPRE");
  made.rom.image.setPointer(made.rom.extras.pokedex + 36 * 7 + 0x10, 0x1F00000);
  {
    MemoryRom rom(made.rom.image.bytes);
    const PokedexTable table = *readPokedex(rom, made.game);
    const DexText& nowhere = table.entries[7].description;
    EXPECT_FALSE(nowhere.read);
    EXPECT_NE(nowhere.problem.find("leads outside the file"), std::string::npos);
    PokedexValues edited = pokedexValues(table, table.entries[7]);
    edited.description = "New.";
    const PokedexPlan plan = planPokedex(table, {edited}, {});
    ASSERT_EQ(plan.needsRepoint.size(), 1U);
    EXPECT_NE(plan.needsRepoint.front().find("could not be read"), std::string::npos);
  }
  Game past = made.game;
  past.tables.pokedexEntries->start = 0x40000 - 100;
  past.tables.eggMoves->start = 0x40000 - 100;
  past.tables.tutorCompatibility->start = 0x40000 - 100;
  MemoryRom rom(made.rom.image.bytes);
  EXPECT_THROW(readPokedex(rom, past), GameDataError);
  EXPECT_THROW(readEggMoves(rom, past), GameDataError);
  EXPECT_THROW(readTutors(rom, past), GameDataError);
}

TEST(PokedexEntryOf, SpeciesAboveNationalNumber386HaveNone) {
  const std::vector<std::optional<int>> national = {std::nullopt, 1, 386, 387, std::nullopt};
  EXPECT_EQ(pokedexEntryOf(national, 1), 1);
  EXPECT_EQ(pokedexEntryOf(national, 2), 386);
  EXPECT_EQ(pokedexEntryOf(national, 3), std::nullopt);
  EXPECT_EQ(pokedexEntryOf(national, 4), std::nullopt);
  EXPECT_EQ(pokedexEntryOf(national, 9), std::nullopt);
}

TEST(DexText, LineBreaksAndUnknownBytesComeBackAsTheyWere) {
  const std::vector<std::uint8_t> bytes = {0xC1, 0xFE, 0xD5, 0xFC, 0x0A, 0x1B, 0x00, 0xA2};
  const std::string text = decodeDexText(bytes);
  EXPECT_EQ(text, "G\na\\xFC\\x0Aé 1");
  const EncodedText encoded = encodeDexText(text, true);
  EXPECT_EQ(encoded.problem, "");
  EXPECT_EQ(encoded.bytes, bytes);
}

} // namespace
} // namespace vendrel
