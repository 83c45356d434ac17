/*
 * Checks the egg move table in both directions: readEggMoves and eggMovesOf turn halfwords into a
 * list of moves per species, and planEggMoves turns an edited list into guarded byte changes or
 * problems. A species' block is a marker of 20000 plus its number, then its moves, and an end
 * marker closes the table. The parameterised tests build a test game per family whose table fills
 * its 1139 halfwords exactly, so one halfword more is already too many. The plain tests give small
 * hand-written tables to the functions below that level.
 */
#include "gamedata/EggMoves.h"
#include "tests/fixture/RowName.h"
#include "tests/gamedata_extras_game.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vendrel {
namespace {

using namespace vendrel::testing;

using Moves = std::vector<std::uint16_t>;

// Every family stores egg moves alike; one row each.
const char* const familyCodes[] = {"BPRE", "BPEE", "AXVE"};

class EggMoveFamilies : public ::testing::TestWithParam<const char*> {};

// Reads the table straight from the image, without readEggMoves, so that a test can also see what
// lies behind the end marker. The low byte comes first and the shift binds tighter than the or:
// bytes 0x21 and 0x4E give 0x4E21, which is 20001, the marker of species 1.
std::vector<std::uint16_t> tableWords(const ExtrasGame& made) {
  std::vector<std::uint16_t> words;
  for (std::int64_t at = 0; at < made.rom.extras.eggMovesSize; at += 2)
    words.push_back(
        static_cast<std::uint16_t>(made.rom.image.at(made.rom.extras.eggMoves + at) |
                                   made.rom.image.at(made.rom.extras.eggMoves + at + 1) << 8));
  return words;
}

TEST_P(EggMoveFamilies, ReadWhatTheGameReadsAndWriteNothingWhenNothingChanges) {
  ExtrasGame made(GetParam());
  MemoryRom rom(made.rom.image.bytes);
  const std::optional<EggMovesTable> table = readEggMoves(rom, made.game);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->length, 1139);
  for (int species = 0; species < 412; ++species)
    ASSERT_EQ(table->moves[static_cast<std::size_t>(species)], made.rom.eggMovesOf(species))
        << species;
  // Encoding the decoded moves must give back the same halfwords, which holds only while the table
  // has no spare room and no leftover blocks.
  EXPECT_EQ(eggMovesWords(table->moves), table->words) << "the fixture fills the length";
  const TablePlan plan = planEggMoves(*table, table->moves, {});
  EXPECT_TRUE(plan.bytes.empty());
  EXPECT_TRUE(plan.problems.empty());
  // The two flags are foundWhereGiven and cleanLayout, in that order. Both forbid writing here,
  // yet a plan without changes reports no problem.
  const TablePlan refusedButUnchanged = planEggMoves(*table, table->moves, {false, false});
  EXPECT_TRUE(refusedButUnchanged.problems.empty()) << "nothing to write, nothing refused";
}

// Species change, shrink, lose their block and gain one within the length: the game reads the
// new moves, the end comes after the last block, and no old marker is left to find.
TEST_P(EggMoveFamilies, ARewriteLandsWhereTheGameSearchesAndLeavesNoOldMarker) {
  ExtrasGame made(GetParam());
  MemoryRom rom(made.rom.image.bytes);
  const EggMovesTable table = *readEggMoves(rom, made.game);
  // The edits go into a copy because planEggMoves needs the table as read to compare against and
  // to know the old bytes.
  std::vector<Moves> edited = table.moves;
  edited[1] = {33, 45};     // six moves become two
  edited[329].clear();      // the last block goes
  edited[3][0] = 99;        // a move changes
  edited[2] = {10, 11, 12}; // a new block between two others
  const TablePlan plan = planEggMoves(table, edited, {});
  ASSERT_TRUE(plan.problems.empty()) << plan.problems.front();
  // The length counts halfwords and the offsets count bytes, hence the factor of two. A byte
  // outside this range would overwrite data that is not the table's.
  for (const GuardedByte& byte : plan.bytes) {
    EXPECT_GE(byte.offset, table.start);
    EXPECT_LT(byte.offset, table.start + 2 * table.length);
  }
  // The plan is applied to the image itself, and each byte must still hold its expected value. The
  // next MemoryRom refers to that same image, so the second read sees the result.
  made.apply(plan);
  MemoryRom after(made.rom.image.bytes);
  const EggMovesTable reread = *readEggMoves(after, made.game);
  EXPECT_EQ(reread.moves, edited);
  const std::vector<std::uint16_t> words = tableWords(made);
  // Species 329 lost its moves, so its marker must be gone from the whole length, since the search
  // also looks behind the end. Species 1 only shrank and must keep exactly one marker.
  EXPECT_EQ(std::count(words.begin(), words.end(), 20329), 0);
  EXPECT_EQ(std::count(words.begin(), words.end(), 20001), 1);
  const auto end = std::find(words.begin(), words.end(), eggMovesEnd);
  // The encoded words finish with a single end marker, so its index is their count less one. If no
  // end were found, the index would be the full length and the check would fail.
  EXPECT_EQ(static_cast<std::size_t>(end - words.begin()), eggMovesWords(edited).size() - 1);
  // The edited table is shorter than the old one, and the halfwords it frees must all become end
  // markers, or old blocks could still be found there.
  EXPECT_TRUE(std::all_of(end, words.end(), [](std::uint16_t w) { return w == eggMovesEnd; }));
  EXPECT_EQ(words[words.size() - 1], eggMovesEnd);
}

TEST_P(EggMoveFamilies, TheBadEditsOfAnImportAreRefused) {
  ExtrasGame made(GetParam());
  MemoryRom rom(made.rom.image.bytes);
  const EggMovesTable table = *readEggMoves(rom, made.game);
  // Species 1 has six moves, so a seventh needs 1140 halfwords where 1139 fit. A new block of two
  // moves costs three, as its marker counts too. The last three rows shorten species 1, so the
  // length cannot be what refuses them.
  const struct {
    const char* name;
    int species;
    Moves moves;
    EggMovesWriting writing;
    const char* problem;
  } rows[] = {
      {"one move more than the length holds",
       1,
       {1, 2, 3, 4, 5, 6, 7},
       {},
       "1 halfword more than the table's length of 1139"},
      {"a new block of two moves", 2, {1, 2}, {}, "3 halfwords more"},
      {"eleven moves", 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, "species 5 has 11 egg moves"},
      {"a move that reads as a marker", 1, {20005}, {}, "would read as the end of its block"},
      {"a table found away from the tables file", 1, {1}, {false, true}, "found away"},
      {"a layout that is not clean", 1, {1}, {true, false}, "not in their clean layout"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Moves> edited = table.moves;
    edited[static_cast<std::size_t>(row.species)] = row.moves;
    const TablePlan plan = planEggMoves(table, edited, row.writing);
    // This must stop the test when the list is empty, because the next line calls front() on it.
    // Only the first problem is compared, so the order in which planEggMoves reports them matters
    // to these rows.
    ASSERT_FALSE(plan.problems.empty());
    EXPECT_NE(plan.problems.front().find(row.problem), std::string::npos) << plan.problems.front();
  }
}

// Only the table read at the tables file's start has the length the game's code searches.
TEST(EggMovesWriting, OnlyTheTableWhereTheTablesFilePutsIt) {
  // The offset alone does not decide: the ambiguous row starts at the given 0x22000 and is still
  // not writable, while the unnamed row at the same offset is.
  const struct {
    TableFound how;
    std::optional<std::int64_t> start;
    bool writable;
  } rows[] = {
      {TableFound::AsGiven, 0x22000, true},        {TableFound::Unnamed, 0x22000, true},
      {TableFound::Moved, 0x60000, false},         {TableFound::Ambiguous, 0x22000, false},
      {TableFound::NotGiven, std::nullopt, false},
  };
  for (const auto& row : rows) {
    FoundTable found;
    found.how = row.how;
    found.given =
        row.how == TableFound::NotGiven ? std::nullopt : std::optional<std::int64_t>(0x22000);
    found.start = row.start;
    EXPECT_EQ(eggMovesWriting(found, true).foundWhereGiven, row.writable)
        << found.start.value_or(-1);
    EXPECT_FALSE(eggMovesWriting(found, false).cleanLayout);
  }
}

// The TEST_P bodies run only through this line: three tests for each of three codes make nine
// runs. A family added to familyCodes is covered by all of them.
INSTANTIATE_TEST_SUITE_P(Families, EggMoveFamilies, ::testing::ValuesIn(familyCodes));

// The game searches every halfword of the length for the species' first marker, also past the
// end marker, then reads at most ten moves up to a value above 20000.
TEST(EggMovesOf, ReadsAsTheGameSearches) {
  // With a length of 3, the marker 20003 at index 3 is not found and species 3 has no moves. With
  // a length of 2, the marker 20006 at index 1 is found, and the read goes on to index 2 for the
  // move 9. The length thus bounds the search for a marker but not the reading of its moves.
  const struct {
    const char* name;
    std::vector<std::uint16_t> words;
    int length;
    int species;
    Moves moves;
  } rows[] = {
      {"a block", {20001, 5, 6, 20002, 7, 0xFFFF}, 6, 1, {5, 6}},
      {"the last block ends at the end", {20001, 5, 20002, 7, 0xFFFF}, 5, 2, {7}},
      {"a marker after the end", {20001, 5, 0xFFFF, 20003, 8, 0xFFFF}, 6, 3, {8}},
      {"a marker past the length", {20001, 5, 0xFFFF, 20003, 8}, 3, 3, {}},
      {"the first of two markers", {20004, 1, 20004, 2, 0xFFFF}, 5, 4, {1}},
      {"ten moves at most",
       {20001, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFFFF},
       13,
       1,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"a marker at the length's end reads past it", {0xFFFF, 20006, 9, 0xFFFF}, 2, 6, {9}},
      {"20000 is a move, not a stop", {20001, 20000, 0xFFFF}, 3, 1, {20000}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(eggMovesOf(row.words, row.length)[static_cast<std::size_t>(row.species)], row.moves);
  }
}

TEST(EggMovesProblem, ATableOpensWithAMarkerHoldsMovesAndEnds) {
  // Stores each halfword with its low byte first, as the table has it: 354 is 0x0162 and becomes
  // 0x62, 0x01.
  const auto bytesOf = [](std::vector<std::uint16_t> words) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t w : words) {
      bytes.push_back(static_cast<std::uint8_t>(w));
      bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return bytes;
  };
  // The first row holds the highest values accepted, marker 20411 and move 354, and the rows with
  // 20412 and 355 go one beyond. It also shows that a halfword behind the end marker is not
  // tested.
  const struct {
    std::vector<std::uint16_t> words;
    const char* problem; // "" when it decodes
  } rows[] = {
      {{20001, 5, 20411, 354, 0xFFFF, 0}, ""},
      {{5, 20001, 0xFFFF}, "no species marker"},
      {{20001, 355, 0xFFFF}, "neither a species marker nor a move"},
      {{20412, 1, 0xFFFF}, "no species marker"},
      {{20001, 5, 6}, "no end marker"},
      {{0xFFFF, 20001}, "ends before its first block"},
  };
  for (const auto& row : rows) {
    const std::string problem = eggMovesProblem(bytesOf(row.words));
    // An empty text is found at position 0 of any string, so the row that decodes needs an exact
    // comparison; a search would pass whatever the problem said.
    if (*row.problem == '\0')
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(row.problem), std::string::npos) << problem;
  }
}

} // namespace
} // namespace vendrel
