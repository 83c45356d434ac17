/*
 * Runs the table finder over small ROM images built in memory and checks where it places each
 * table, how it explains that, and how much of the file it reads to get there. A fixture writes
 * the image, with a table moved or a pointer word changed, and a Game is filled with the starts
 * the data folder would give. Both go through findAll to findTables, and the resulting FoundTables
 * are compared with the starts the game's own words name. The source copies the image when it is
 * built, so an image has to be finished before a source is made from it. The later tests do the
 * same for the tutor, egg-move and Pokédex tables, whose candidates also have to decode before
 * they count.
 */
#include "gamedata/SpeciesRecords.h"
#include "gamedata/TableFinder.h"
#include "tests/fixture/RowName.h"
#include "tests/fixture/SpeciesRomTables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vendrel {
namespace {

using namespace vendrel::testing;

// An image in memory that counts the bytes read from it, so that a pass over the file shows.
class CountingSource : public RomSource {
public:
  // Takes the bytes by value and keeps them, so the source stays valid without the fixture, and a
  // change made to the fixture afterwards does not reach it.
  explicit CountingSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  void read(std::int64_t offset, std::span<std::uint8_t> out) override {
    // Checked before the copy, so a read outside the image throws without touching the output or
    // the count.
    if (!holds(offset, static_cast<std::int64_t>(out.size())))
      throw GameDataError("offset lies outside the file");
    std::memcpy(out.data(), bytes_.data() + offset, out.size());
    bytesRead += static_cast<std::int64_t>(out.size());
  }
  // Grows with each successful read and is never reset. A limit on it therefore has to be checked
  // before the test reads anything further through the same source.
  std::int64_t bytesRead = 0;

private:
  std::vector<std::uint8_t> bytes_;
};

// Runs the finder with 18 types and without a layout or any user file flags, the plain case that
// most tests here start from. A test that needs other options calls findTables itself.
FoundTables findAll(RomSource& source, const Game& game) {
  FinderOptions options;
  options.typeCount = 18;
  return findTables(source, game, options);
}

// The tables as the image's data folder gives them.
Game givenGame(const TablesCase& made) {
  Game game;
  game.header.gameCode = "BPRE";
  // The starts come from offsetsFile and not from where the image really holds its tables. That
  // gap is what the tests measure: in a moved image the two differ, while in the image whose user
  // offsets name the moved table they agree again.
  const TestTables& given = made.offsetsFile;
  game.starts = {given.baseStats, given.evolutions, given.learnsetPointers, given.tmHm};
  game.tables.speciesNames = made.rom.names.speciesNames;
  game.tables.moveNames = made.rom.names.moveNames;
  game.tables.abilityNames = made.rom.names.abilityNames;
  game.tables.nationalDex = made.rom.names.nationalDex;
  const ExtraTables& extras = made.rom.extras;
  game.tables.eggMoves = TableSpan{extras.eggMoves, extras.eggMovesSize};
  game.tables.tutorMoves = TableSpan{extras.tutorMoves, extras.tutorMovesSize};
  game.tables.tutorCompatibility = TableSpan{extras.tutorBits, extras.tutorBitsSize};
  game.tables.pokedexEntries = TableSpan{extras.pokedex, extras.pokedexSize};
  return game;
}

// One image and what is expected of the one table it concerns. A row in which nothing moves still
// names a table, so that its given start is checked by value, such as 0x10000 for the base stats.
struct FinderRow {
  const char* name;
  TablesImage image;
  TableKey key;       // the table the image changes; every other one stays as given
  TableFound how;     // what the finder makes of it
  std::int64_t start; // where it is read
  bool pass;          // the words of the file were counted
  // An empty text leaves the note and the refusal unchecked.
  const char* text;   // in the note or refusal
};

// The texts of the rows spell this start out as 0x60000, so they have to change together with the
// fixture's constant.
constexpr std::int64_t moved = movedTableStart;

// The pass over the file is expected exactly in the rows that end as Moved or Ambiguous. A word
// that points past the end of the file, or at bytes that are no table, leaves the given start
// standing and does not cost a pass.
const FinderRow finderRows[] = {
    {"clean, with code words", TablesImage::CleanWithCodeWords, TableKey::BaseStats,
     TableFound::AsGiven, 0x10000, false, ""},
    {"clean, header words only", TablesImage::CleanHeaderWordsOnly, TableKey::BaseStats,
     TableFound::AsGiven, 0x10000, false, ""},
    {"base stats moved with every word, a stale copy left", TablesImage::BaseStatsMoved,
     TableKey::BaseStats, TableFound::Moved, moved, true, "moved: the game's words name 0x60000"},
    {"evolutions moved through the code word", TablesImage::EvolutionsMoved, TableKey::Evolutions,
     TableFound::Moved, moved, true, "not the data folder's 0x18000"},
    {"learnset pointers moved through both code words", TablesImage::LearnsetPointersMoved,
     TableKey::LearnsetPointers, TableFound::Moved, moved, true, "learnset pointers table"},
    {"TM/HM moved through the code word", TablesImage::TmHmMoved, TableKey::TmHm, TableFound::Moved,
     moved, true, "TM/HM table moved"},
    {"only the header word moved, the code still names the old start",
     TablesImage::HeaderWordOnlyMoved, TableKey::BaseStats, TableFound::Ambiguous, 0x10000, true,
     "0x10000 (1 word) and 0x60000 (1 word)"},
    {"species names moved", TablesImage::SpeciesNamesMoved, TableKey::SpeciesNames,
     TableFound::Moved, moved, true, "species names table moved"},
    {"a header word past the end of the file", TablesImage::HeaderWordPastTheEnd,
     TableKey::BaseStats, TableFound::AsGiven, 0x10000, false, ""},
    {"a code word naming bytes that decode as no table", TablesImage::CodeWordNamesNoTable,
     TableKey::Evolutions, TableFound::AsGiven, 0x18000, false, ""},
    {"a user offsets file naming the moved table", TablesImage::UserOffsetsNameMoved,
     TableKey::BaseStats, TableFound::AsGiven, moved, false, ""},
};

class FinderRows : public ::testing::TestWithParam<FinderRow> {};

// Checks one image from three sides: the cost of the search, the verdict on each table, and what a
// reader gets when it uses the starts that were found.
TEST_P(FinderRows, FindTheTableWhereTheGameReadsIt) {
  const FinderRow& row = GetParam();
  const TablesCase made = tablesImage(row.image);
  const Game game = givenGame(made);
  CountingSource source(made.rom.image.bytes);
  const FoundTables found = findAll(source, game);

  EXPECT_EQ(found.passMade, row.pass);
  if (!row.pass) {
    // A pass would read at least the whole file, so staying under a quarter of it shows that none
    // was made. The check stands before readSpecies below, which adds to the same count.
    EXPECT_LT(source.bytesRead, source.size() / 4) << "no pass over the file";
  }
  // The loop below visits just the tables it is given, so without this check a table left out of
  // the result would go unnoticed.
  ASSERT_EQ(found.tables.size(), speciesTables().size());
  for (const FoundTable& table : found.tables) {
    const bool changed = table.table->key == row.key;
    SCOPED_TRACE(std::string(table.table->name));
    EXPECT_EQ(table.how, changed ? row.how : TableFound::AsGiven);
    // Tables other than the row's own are held to their given start, so a move that leaks into a
    // neighbouring table fails here too.
    EXPECT_EQ(table.start, changed ? std::optional(row.start) : givenStart(*table.table, game));
    if (changed && *row.text != '\0') {
      // The two texts are searched as one because a row does not say which of them carries its
      // words: a moved table explains itself in the note, an ambiguous one may do so in the
      // refusal.
      EXPECT_NE((table.note + table.refusal).find(row.text), std::string::npos)
          << table.note << "\n"
          << table.refusal;
    }
  }
  EXPECT_EQ(found.refusals().empty(), row.how != TableFound::Ambiguous);
  // Away from the data folder is judged against the given start. The row whose user offsets file
  // already names 0x60000 reads the moved table, yet does not count as away.
  EXPECT_EQ(found.foundAwayFromDataFolder(), row.how == TableFound::Moved);

  // Readers given the found starts read where the game reads.
  const Game used = withFoundStarts(game, found);
  const SpeciesRecord pikachu = readSpecies(source, used.starts, 25);
  ASSERT_TRUE(pikachu.baseStats);
  // In these two images the base stats are read at the moved start, where Pikachu's first byte is
  // 90. With only the header word moved the result stays at 0x10000, so that row expects 35 like
  // the unchanged ones.
  const bool readsTheCopy =
      row.image == TablesImage::BaseStatsMoved || row.image == TablesImage::UserOffsetsNameMoved;
  EXPECT_EQ((*pikachu.baseStats)[0], readsTheCopy ? 90 : 35) << "the stale copy holds 35";
}

// The row names hold spaces, commas and slashes, which GoogleTest does not accept in test names,
// so rowName converts them.
INSTANTIATE_TEST_SUITE_P(Images, FinderRows, ::testing::ValuesIn(finderRows),
                         [](const auto& info) { return rowName(info.param.name); });

// Where the words name two starts, the start the user's own offsets file gives is the user's
// decision: no refusal, the table read there; the user's tables file decides only its tables.
TEST(TableFinder, TheUsersOwnFileDecidesBetweenTwoNamedStarts) {
  // The same image as the ambiguous row above: the header word names 0x60000 and the code word
  // still names 0x10000.
  const TablesCase made = tablesImage(TablesImage::HeaderWordOnlyMoved);
  const Game game = givenGame(made);
  const struct {
    // The outcome follows usersOffsets alone, because the base stats start comes from the offsets
    // file. A user's tables file, as in the third row, leaves the refusal in place.
    bool usersOffsets, usersTables, decided;
  } rows[] = {{false, false, false}, {true, false, true}, {false, true, false}};
  for (const auto& row : rows) {
    CountingSource source(made.rom.image.bytes);
    FinderOptions options;
    options.typeCount = 18;
    options.usersOffsetsFile = row.usersOffsets;
    options.usersTablesFile = row.usersTables;
    const FoundTables found = findTables(source, game, options);
    const FoundTable& table = *found.find(TableKey::BaseStats);
    // The verdict and the start are the same in all three rows. What the user's file changes is
    // usersChoice, the refusal and the wording of the note.
    EXPECT_EQ(table.how, TableFound::Ambiguous);
    EXPECT_EQ(table.start, std::optional<std::int64_t>(0x10000));
    EXPECT_EQ(table.usersChoice, row.decided);
    EXPECT_EQ(found.refusals().empty(), row.decided);
    EXPECT_NE(table.note.find(row.decided ? "the offsets file of the user's data folder names "
                                            "0x10000, which is read and written"
                                          : "the data folder's 0x10000 is read"),
              std::string::npos)
        << table.note;
  }
}

// Each entry is found by its key, its fields lie inside its record, and the offsets file's
// four are its four columns.
TEST(SpeciesTables, EveryEntryIsFoundByItsKeyAndItsFieldsFitItsRecord) {
  int offsetsColumns = 0;
  for (const SpeciesTable& table : speciesTables()) {
    SCOPED_TRACE(std::string(table.name));
    // Compares addresses, so speciesTable has to return the entry of the list itself and not a
    // copy of it.
    EXPECT_EQ(&speciesTable(table.key), &table);
    for (const Field& field : table.fields)
      EXPECT_LE(field.offset + field.size, table.recordSize) << field.key;
    // A table has either a column in the offsets file or a key for the tables file, never both and
    // never neither.
    EXPECT_EQ(table.offsetsColumn < 0, !table.tablesKey.empty());
    if (table.offsetsColumn >= 0) {
      // The counter rises with each table that has a column, so the columns must appear in the
      // list as 0, 1, 2, 3 in that order. A reordered list fails here even if the four numbers are
      // still present.
      EXPECT_EQ(table.offsetsColumn, offsetsColumns++);
    }
  }
  EXPECT_EQ(offsetsColumns, 4);
}

// Free space for a moved learnset stays clear of every table found and of stale copies that
// still decode.
TEST(TableFinder, ExtentsCoverEveryTableAndEveryCountingCandidate) {
  const TablesCase made = tablesImage(TablesImage::BaseStatsMoved);
  CountingSource source(made.rom.image.bytes);
  const Game game = givenGame(made);
  // The FoundTables exist only until the end of this statement. The extents are kept in a vector
  // of their own.
  const std::vector<Extent> extents = findAll(source, game).extents();
  // Asks for an extent with exactly these two ends. One that merely contains the range, such as
  // two neighbours merged into one, does not satisfy it.
  const auto covers = [&](std::int64_t first, std::int64_t end) {
    for (const Extent& extent : extents)
      if (extent.first == first && extent.end == end)
        return true;
    return false;
  };
  // 412 records of 28 bytes are 11536 bytes, 0x2D10, so the moved table ends at 0x62D10 and the
  // stale copy below at 0x12D10.
  EXPECT_TRUE(covers(moved, moved + 412 * 28));
  EXPECT_TRUE(covers(0x10000, 0x10000 + 412 * 28)) << "the stale copy";
  EXPECT_TRUE(covers(0x34000, 0x34000 + 412 * 11));
  EXPECT_TRUE(covers(0x21000, 0x21000 + 412 * 8));
}

} // namespace
} // namespace vendrel

namespace vendrel {
namespace {

using namespace vendrel::testing;

// A FireRed 1.0 image that reaches the code words of the tutor, egg-move and Pokédex tables.
struct FurtherTablesImage {
  // The image has 0x130000 bytes so that the tutor's code word at 0x120C30 and a table moved to
  // 0x100000 both lie inside it.
  FurtherTablesImage() : rom(TestTables{}, 0x130000, "BPRE") {
    rom.writeNameTables();
    rom.writeExtraTables();
    rom.writeTableWords(true);
  }
  // Takes the starts the fixture recorded when it wrote the tables. It is also called after a
  // table was moved and must then still give the old start, or the finder would have nothing to
  // find.
  Game game() const {
    Game game;
    game.header.gameCode = "BPRE";
    game.starts = {rom.tables.baseStats, rom.tables.evolutions, rom.tables.learnsetPointers,
                   rom.tables.tmHm};
    game.tables.speciesNames = rom.names.speciesNames;
    game.tables.moveNames = rom.names.moveNames;
    game.tables.abilityNames = rom.names.abilityNames;
    game.tables.nationalDex = rom.names.nationalDex;
    const ExtraTables& extras = rom.extras;
    game.tables.eggMoves = TableSpan{extras.eggMoves, extras.eggMovesSize};
    game.tables.tutorMoves = TableSpan{extras.tutorMoves, extras.tutorMovesSize};
    game.tables.tutorCompatibility = TableSpan{extras.tutorBits, extras.tutorBitsSize};
    game.tables.pokedexEntries = TableSpan{extras.pokedex, extras.pokedexSize};
    return game;
  }
  SpeciesRom rom;
};

// Inside the image and below the code word at 0x120C30, which the moved bytes must not overwrite.
constexpr std::int64_t farAway = 0x100000;

// The one code word of "the tutor" names the list or the bit fields; the decode checks tell
// which, so either table moved through it is found, and the other one stays.
TEST(TableFinder, FurtherTablesAreFoundThroughTheirCodeWords) {
  const struct {
    const char* name;
    TableKey moved; // BaseStats: none moves
    bool wordNamesBits;
  } rows[] = {
      {"clean", TableKey::BaseStats, false},
      {"the tutor list moved", TableKey::TutorMoves, false},
      {"the tutor bits moved, the word naming them", TableKey::TutorCompatibility, true},
      {"the egg moves moved", TableKey::EggMoves, false},
      {"the Pokédex moved", TableKey::PokedexEntries, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FurtherTablesImage made;
    const ExtraTables& extras = made.rom.extras;
    // Done before the move, so that the word names the old start of the bits when moveTable runs
    // and is carried along with them. The list then has no word of its own and is still expected
    // at its given start.
    if (row.wordNamesBits)
      made.rom.image.setPointer(0x120C30, static_cast<std::uint32_t>(extras.tutorBits));
    // The order has to be that of the TableKey enumerators from TutorMoves on, because the row's
    // key is turned into an index below.
    const std::pair<std::int64_t, std::int64_t> spans[] = {
        {extras.tutorMoves, extras.tutorMovesSize},
        {extras.tutorBits, extras.tutorBitsSize},
        {extras.eggMoves, extras.eggMovesSize},
        {extras.pokedex, extras.pokedexSize}};
    if (row.moved != TableKey::BaseStats) {
      // EggMoves, for example, is two after TutorMoves and picks the third span. An enumerator
      // inserted between these four would shift the choice.
      const auto& [from, size] = spans[static_cast<std::size_t>(row.moved) -
                                       static_cast<std::size_t>(TableKey::TutorMoves)];
      made.rom.moveTable(from, farAway, size);
    }
    // Made only now because the source copies the bytes: a move done later would not be seen.
    CountingSource source(made.rom.image.bytes);
    const Game game = made.game();
    const FoundTables found = findAll(source, game);
    for (const TableKey key : {TableKey::TutorMoves, TableKey::TutorCompatibility,
                               TableKey::EggMoves, TableKey::PokedexEntries}) {
      const FoundTable& table = *found.find(key);
      SCOPED_TRACE(std::string(table.table->name));
      EXPECT_EQ(table.how, key == row.moved ? TableFound::Moved : TableFound::AsGiven)
          << foundText(table);
      EXPECT_EQ(table.start,
                key == row.moved ? std::optional(farAway) : givenStart(*table.table, game));
    }
  }
}

// A candidate counts only when its records decode: tutor row 0 is 0, Pokédex entry 0 has no
// height or weight, moves lie below the move count.
TEST(TableFinder, FurtherTablesCountOnlyWhereTheyDecode) {
  const struct {
    const char* name;
    TableKey key;
    std::int64_t wordAt;
    // Values are little-endian: 0x63 0x01 is move 355, the first number a count of 355 excludes,
    // and the 7 at byte 12 of the Pokédex entry is its height.
    std::vector<std::uint8_t> bytes; // at farAway, where the code word points
    const char* problem;
  } rows[] = {
      {"tutor bits with species 0 set",
       TableKey::TutorCompatibility,
       0x120C30,
       {1, 0},
       "species 0 has tutor bits 0x1"},
      {"a tutor list with a move past the count",
       TableKey::TutorMoves,
       0x120C30,
       {0x63, 0x01},
       "tutor 0 teaches 355"},
      {"a Pokédex whose entry 0 has a height",
       TableKey::PokedexEntries,
       0x88E34,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0},
       "entry 0 has height 7"},
      {"egg moves without a marker",
       TableKey::EggMoves,
       0x45C50,
       {1, 0, 0xFF, 0xFF},
       "no species marker"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FurtherTablesImage made;
    made.rom.image.set(farAway, row.bytes);
    // This takes away the word that named the real table. The given start is kept all the same,
    // since the bytes the word now names do not decode.
    made.rom.image.setPointer(row.wordAt, static_cast<std::uint32_t>(farAway));
    CountingSource source(made.rom.image.bytes);
    const Game game = made.game();
    const FoundTables found = findAll(source, game);
    const FoundTable& table = *found.find(row.key);
    EXPECT_EQ(table.how, TableFound::AsGiven);
    EXPECT_EQ(table.start, givenStart(*table.table, game));
    // A start that some word names stays listed even when it is rejected, together with the
    // reason. The null check guards the two lines that read it.
    const TableCandidate* word = table.candidateAt(farAway);
    ASSERT_NE(word, nullptr);
    EXPECT_FALSE(word->counts);
    EXPECT_NE(word->problem.find(row.problem), std::string::npos) << word->problem;
  }
}

// The further tables of every family decode where the fixture puts them, as a real game's do.
TEST(TableFinder, FurtherTablesOfEveryFamilyDecode) {
  for (const char* code : {"BPRE", "BPGE", "BPEE", "AXVE", "AXPD"}) {
    SCOPED_TRACE(code);
    // No table words are written and none are needed: tableProblem is handed the start directly,
    // so the smaller image is enough.
    SpeciesRom rom(TestTables{}, 0x40000, code);
    rom.writeNameTables();
    rom.writeExtraTables();
    CountingSource source(rom.image.bytes);
    Game game;
    game.header.gameCode = code;
    const std::pair<TableKey, std::int64_t> starts[] = {
        {TableKey::TutorMoves, rom.extras.tutorMoves},
        {TableKey::TutorCompatibility, rom.extras.tutorBits},
        {TableKey::EggMoves, rom.extras.eggMoves},
        {TableKey::PokedexEntries, rom.extras.pokedex}};
    // Of these codes the three that begin with B have tutor tables. For the two that begin with A
    // the answer has to be the message that the game has none.
    const bool tutors = code[0] == 'B';
    for (const auto& [key, start] : starts) {
      const SpeciesTable& table = speciesTable(key);
      const bool isTutor = key == TableKey::TutorMoves || key == TableKey::TutorCompatibility;
      EXPECT_EQ(tableProblem(source, table, game, start, 18),
                isTutor && !tutors ? "the game has no " + std::string(table.name) + " table" : "")
          << table.name;
    }
  }
}

// Ruby and Sapphire have no tutor tables: none is looked for, and info says so.
TEST(TableFinder, RubyHasNoTutorTables) {
  // The game is filled without tutor spans, and the egg moves and the Pokédex are given as a
  // control: the two absent tables must not disturb the others.
  SpeciesRom rom(TestTables{}, 0x40000, "AXVE");
  rom.writeNameTables();
  rom.writeExtraTables();
  CountingSource source(rom.image.bytes);
  Game game;
  game.header.gameCode = "AXVE";
  game.starts = {rom.tables.baseStats, rom.tables.evolutions, rom.tables.learnsetPointers,
                 rom.tables.tmHm};
  game.tables.eggMoves = TableSpan{rom.extras.eggMoves, rom.extras.eggMovesSize};
  game.tables.pokedexEntries = TableSpan{rom.extras.pokedex, rom.extras.pokedexSize};
  const FoundTables found = findAll(source, game);
  for (const TableKey key : {TableKey::TutorMoves, TableKey::TutorCompatibility}) {
    const FoundTable& table = *found.find(key);
    EXPECT_EQ(table.how, TableFound::NotGiven);
    // Zero bytes, so a table the game lacks takes up no room in the file.
    EXPECT_EQ(table.extent, 0);
    EXPECT_EQ(foundText(table), "none (the game has no such table)");
  }
  // 387 entries of 36 bytes, 13932 in all.
  EXPECT_EQ(found.find(TableKey::PokedexEntries)->extent, 387 * 36);
  EXPECT_EQ(found.find(TableKey::EggMoves)->how, TableFound::AsGiven);
}

} // namespace
} // namespace vendrel
