/*
 * Checks how tutor data is read from a game image and how edits to it turn into planned byte
 * changes. The table tests build an image for a game code, read the tutor tables from its bytes,
 * and hand planTutorEdits a full list of edits, one per species. A plan is then judged by its
 * problems and its bytes, and one test applies it to the image to see the result. The FixedTutors
 * tests cover moves that the game's code decides rather than the table.
 */
#include "gamedata/ListFiles.h"
#include "gamedata/MoveTutors.h"
#include "gamedata/SpeciesTables.h"
#include "tests/fixture/RowName.h"
#include "tests/fixture/TempFolder.h"
#include "tests/gamedata_extras_game.h"

#include <gtest/gtest.h>

namespace vendrel {
namespace {

using namespace vendrel::testing;

// The count and the width belong together: 15 flags need 2 bytes and 30 need 4, which leaves spare
// bits at the top of each field.
struct FamilyRow {
  const char* name;
  const char* code;
  int tutors;   // 0: the game has none
  int bitsSize; // bytes of a species' field
};

// The games with tutors must stay in front, because the TutorEdits suite takes the first three
// rows by position.
const FamilyRow familyRows[] = {
    {"FireRed, 15 tutors", "BPRE", 15, 2}, {"LeafGreen, 15 tutors", "BPGE", 15, 2},
    {"Emerald, 30 tutors", "BPEE", 30, 4}, {"Ruby, none", "AXVE", 0, 0},
    {"Sapphire, none", "AXPE", 0, 0},
};

class TutorFamilies : public ::testing::TestWithParam<FamilyRow> {};
class TutorEdits : public ::testing::TestWithParam<FamilyRow> {};

// Reads a little-endian number by starting at the highest byte and shifting down to the lowest.
// With size 2, the bytes 01 80 give 0x80 first and then 0x8001. A size above 4 would push the high
// bytes out of the result.
std::uint32_t fieldAt(const RomImage& image, std::int64_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | image.at(at + i);
  return value;
}

// Every species' flags as an import that changes nothing gives them.
std::vector<TutorEdit> unchanged(const Game& game, const TutorTables& tutors) {
  std::vector<TutorEdit> edits;
  // Edits are added in species order, so edits[25] is species 25; the tests below index the list
  // that way.
  for (int species = 0; species < 412; ++species) {
    // The fixed tutors have to be filled in as the game's code gives them, since an edit that
    // leaves one out is reported as a problem.
    TutorEdit edit{species, {}, fixedTutorsOf(game, species)};
    for (int tutor = 0; tutor < tutors.tutorCount(); ++tutor)
      edit.tutors.push_back(tutors.teaches(species, tutor));
    edits.push_back(edit);
  }
  return edits;
}

TEST_P(TutorFamilies, ReadWhatTheGameHoldsAndWriteNothingWhenNothingChanges) {
  const FamilyRow& row = GetParam();
  ExtrasGame made(row.code);
  MemoryRom rom(made.rom.image.bytes);
  const std::optional<TutorTables> tutors = readTutors(rom, made.game);
  const std::optional<TableShape> shape =
      tableShape(speciesTable(TableKey::TutorCompatibility), made.game);
  // A game without tutors must give nothing from both the reader and the table shape, and the test
  // ends here because there is nothing to dereference.
  if (row.tutors == 0) {
    EXPECT_FALSE(tutors);
    EXPECT_FALSE(shape) << "the game has no such table";
    return;
  }
  ASSERT_TRUE(tutors);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->recordSize, row.bitsSize);
  EXPECT_EQ(shape->extent(), made.rom.extras.tutorBitsSize);
  ASSERT_EQ(tutors->tutorCount(), row.tutors);
  // Pins the end of the move list: 5 + 11 * 14 = 159 with 15 tutors, 5 + 11 * 29 = 324 with 30.
  EXPECT_EQ(tutors->moves.back(), 5 + 11 * (row.tutors - 1));
  EXPECT_EQ(tutors->speciesCount, 412);
  // Takes the first and last species and two between. Species 25 starts 50 bytes into the table
  // with 2-byte fields and 100 bytes in with 4-byte fields.
  for (const int species : {0, 1, 25, 411}) {
    const std::int64_t at = made.rom.extras.tutorBits + row.bitsSize * species;
    const std::span<const std::uint8_t> read = tutors->row(species);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), made.rom.image.bytes.begin() + at)) << species;
  }
  EXPECT_EQ(fieldAt(made.rom.image, made.rom.extras.tutorBits, row.bitsSize), 0U);
  const TablePlan plan = planTutorEdits(made.game, *tutors, unchanged(made.game, *tutors));
  EXPECT_TRUE(plan.problems.empty());
  EXPECT_TRUE(plan.bytes.empty());
}

// Bits set and cleared land in the species' field, which the game reads; a bit past the last
// tutor stays as it was.
TEST_P(TutorEdits, EditsLandInTheSpeciesFieldAndKeepItsOtherBits) {
  const FamilyRow& row = GetParam();
  ExtrasGame made(row.code);
  const std::int64_t pikachu = made.rom.extras.tutorBits + row.bitsSize * 25;
  // The top bit of the field belongs to no tutor: 15 tutors use bits 0 to 14 of 16, so it is bit
  // 15; 30 tutors use bits 0 to 29 of 32, so it is bit 31.
  const std::uint32_t spareBit = std::uint32_t{1} << (row.bitsSize * 8 - 1);
  const std::uint32_t before = fieldAt(made.rom.image, pikachu, row.bitsSize) | spareBit;
  // Writes the field back lowest byte first, the order fieldAt reads. This has to happen before
  // the tables are read below, so that the planner starts from a field with the spare bit set.
  for (int i = 0; i < row.bitsSize; ++i)
    made.rom.image.set(pikachu + i, {static_cast<std::uint8_t>(before >> 8 * i)});
  MemoryRom rom(made.rom.image.bytes);
  const TutorTables tutors = *readTutors(rom, made.game);
  std::vector<TutorEdit> edits = unchanged(made.game, tutors);
  std::vector<bool>& flags = edits[25].tutors;
  // Flipping the first and last flags guarantees a change whatever the image held, and reaches
  // both ends of the field.
  flags.front() = !flags.front();
  flags.back() = !flags.back();
  const TablePlan plan = planTutorEdits(made.game, tutors, edits);
  ASSERT_TRUE(plan.problems.empty()) << plan.problems.front();
  ASSERT_FALSE(plan.bytes.empty());
  // No planned byte may fall outside this species' field, or a neighbour's flags would change.
  for (const GuardedByte& byte : plan.bytes) {
    EXPECT_GE(byte.offset, pikachu);
    EXPECT_LT(byte.offset, pikachu + row.bitsSize);
  }
  made.apply(plan);
  // The flipped flags are bit 0 and the last tutor's bit, 0x4000 for 15 tutors and 0x20000000 for
  // 30. Every other bit keeps its earlier value.
  const std::uint32_t expected = before ^ 1U ^ (std::uint32_t{1} << (row.tutors - 1));
  EXPECT_EQ(fieldAt(made.rom.image, pikachu, row.bitsSize), expected);
  // Confirms that the spare bit is not one of the two flipped, so the equality above does cover a
  // bit past the last tutor.
  EXPECT_NE(expected & spareBit, 0U);
}

INSTANTIATE_TEST_SUITE_P(Families, TutorFamilies, ::testing::ValuesIn(familyRows),
                         [](const auto& info) { return rowName(info.param.name); });
// The families with tutors.
INSTANTIATE_TEST_SUITE_P(Families, TutorEdits, ::testing::ValuesIn(std::span(familyRows).first(3)),
                         [](const auto& info) { return rowName(info.param.name); });

// FireRed and LeafGreen teach three moves by their code to the species the tables file names;
// an import may not change them, and a flag count other than the list's is refused.
TEST(FixedTutors, TheGameCodeDecidesThemAndAnImportMayNotChangeThem) {
  ExtrasGame made("BPRE");
  made.game.tables.frenzyPlantSpecies = std::vector<std::int64_t>{3};
  // Species 3 stands in both lists to get two fixed moves, and comes second here so that a lookup
  // of the first entry alone would miss it.
  made.game.tables.hydroCannonSpecies = std::vector<std::int64_t>{9, 3};
  EXPECT_EQ(fixedTutorsOf(made.game, 3), (std::vector<std::uint16_t>{338, 308}));
  EXPECT_EQ(fixedTutorsOf(made.game, 9), (std::vector<std::uint16_t>{308}));
  EXPECT_TRUE(fixedTutorsOf(made.game, 6).empty());
  // The copy keeps the same species lists and differs only in its game code, so the code alone
  // explains the empty result.
  Game emerald = made.game;
  emerald.header.gameCode = "BPEE";
  EXPECT_TRUE(fixedTutorsOf(emerald, 3).empty()) << "Emerald's tutors are all in its table";

  MemoryRom rom(made.rom.image.bytes);
  const TutorTables tutors = *readTutors(rom, made.game);
  std::vector<TutorEdit> edits = unchanged(made.game, tutors);
  std::swap(edits[3].fixed[0], edits[3].fixed[1]);
  EXPECT_TRUE(planTutorEdits(made.game, tutors, edits).problems.empty()) << "the order is free";

  // Each row breaks one thing. The first two keep the right count of 15 flags, and the third keeps
  // the empty fixed list that species 25 should have.
  const struct {
    const char* name;
    int species;
    std::vector<std::uint16_t> fixed;
    std::size_t flags;
    const char* problem;
  } rows[] = {
      {"a fixed tutor dropped", 3, {338}, 15, "the game's code decides them"},
      {"a fixed tutor added", 6, {307}, 15, "are none, not 307"},
      {"too few flags", 25, {}, 14, "gives 14 tutors; the game has 15"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh list for each row keeps one row's mistake out of the next, which the count of
    // exactly one problem depends on.
    std::vector<TutorEdit> bad = unchanged(made.game, tutors);
    bad[static_cast<std::size_t>(row.species)].fixed = row.fixed;
    bad[static_cast<std::size_t>(row.species)].tutors.resize(row.flags);
    const TablePlan plan = planTutorEdits(made.game, tutors, bad);
    ASSERT_EQ(plan.problems.size(), 1U);
    EXPECT_NE(plan.problems.front().find(row.problem), std::string::npos) << plan.problems.front();
  }
}

// The tables file names the fixed tutors' species; the move ids are the shipped move list's.
TEST(FixedTutors, TheTablesFileNamesTheirSpeciesAndTheMoveListTheirMoves) {
  TempFolder folder;
  writeTextFile(folder / "t.ini", "frenzy_plant_species=3, &H9A\r\nblast_burn_species=\r\n");
  const GameTables tables = readGameTables(folder / "t.ini");
  EXPECT_EQ(tables.frenzyPlantSpecies, (std::vector<std::int64_t>{3, 0x9A}));
  // A key without a value gives a list that is present but empty, while a key missing from the
  // file leaves the field unset, as the next check shows.
  EXPECT_EQ(tables.blastBurnSpecies, std::vector<std::int64_t>{});
  EXPECT_FALSE(tables.hydroCannonSpecies);
  // One entry that is no number refuses the whole file, even though the 9 before it is valid.
  writeTextFile(folder / "bad.ini", "hydro_cannon_species=9,x\r\n");
  EXPECT_THROW(readGameTables(folder / "bad.ini"), GameDataError);

  const std::vector<std::string> moves =
      readListFile(std::filesystem::path(VENDREL_SHIPPED_INIS) / "attacken.ini");
  // The names follow the order of fixedTutors, as one index serves both.
  const char* const names[] = {"Frenzy Plant", "Blast Burn", "Hydro Cannon"};
  for (std::size_t i = 0; i < fixedTutors.size(); ++i)
    EXPECT_EQ(moves.at(fixedTutors[i].move), names[i]);
}

} // namespace
} // namespace vendrel
