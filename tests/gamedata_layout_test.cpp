/*
 * Checks how the shape of a ROM's tables is detected and then used to find, read and edit them, on
 * clean images and on expanded ones with more species, moves, evolutions and machines.
 * detectLayout turns an image and its Game into a RomLayout. The finder takes that layout as an
 * option, and the record readers take it together with the starts from pointedStarts and
 * readerStarts. What they return is compared with the fixture functions that wrote the bytes. The
 * large images are built once and shared, so tests that change an image make their own.
 */
#include "gamedata/LayoutDetection.h"
#include "gamedata/LayoutLearnset.h"
#include "gamedata/LayoutRecords.h"
#include "gamedata/MoveTutors.h"
#include "gamedata/SpeciesRecords.h"
#include "gamedata/TableFinder.h"
#include "tests/fixture/RowName.h"
#include "tests/fixture/SpeciesRomExpanded.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

namespace vendrel {
namespace {

using namespace vendrel::testing;

// An image in memory that counts the bytes read from it.
class MemorySource : public RomSource {
public:
  // Keeps a reference and not a copy: the bytes must outlive the source, and a change made to the
  // image later is seen by the next read. The editing test below depends on that.
  explicit MemorySource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  void read(std::int64_t offset, std::span<std::uint8_t> out) override {
    // The bounds check comes first, so a failed read neither copies nor counts.
    if (!holds(offset, static_cast<std::int64_t>(out.size())))
      throw GameDataError("offset lies outside the file");
    std::memcpy(out.data(), bytes_.data() + offset, out.size());
    bytesRead += static_cast<std::int64_t>(out.size());
  }
  std::int64_t bytesRead = 0;

private:
  const std::vector<std::uint8_t>& bytes_;
};

// The game as the shipped data folder gives FireRed 1.0: the clean starts.
Game fireRedGame(const SpeciesRom& rom, const std::string& gameCode = "BPRE") {
  // The code is a parameter of its own, so the same bytes can be offered as another game. That
  // shows which findings depend on the code and which on the bytes.
  Game game;
  game.header.gameCode = gameCode;
  const TestTables& given = rom.tables;
  game.starts = {given.baseStats, given.evolutions, given.learnsetPointers, given.tmHm};
  game.tables.speciesNames = rom.names.speciesNames;
  game.tables.moveNames = rom.names.moveNames;
  game.tables.abilityNames = rom.names.abilityNames;
  game.tables.nationalDex = rom.names.nationalDex;
  // The list lies directly before the bit fields: 0x1E bytes are 15 moves of 2 bytes. The 0x338
  // bytes of bits are 824, which is 2 for each of 412 species.
  game.tables.tutorMoves = TableSpan{cleanTutorStart - 0x1E, 0x1E};
  game.tables.tutorCompatibility = TableSpan{cleanTutorStart, 0x338};
  return game;
}

// Each fixture is built once for the program: the expanded one is 32 MiB.
const ExpandedRom& expanded(const std::string& key, const std::function<ExpandedShape()>& shape,
                            const std::function<void(ExpandedRom&)>& change = {}) {
  // The key alone decides what is returned: shape and change run just the first time it is asked
  // for. Two images that differ in either need different keys, while tests that use the same key
  // share one image. References into a std::map stay valid when later images are added.
  static std::map<std::string, ExpandedRom> built;
  auto found = built.find(key);
  if (found == built.end()) {
    ExpandedRom made = expandedFireRed(shape());
    // The change is applied before the image enters the map, so nobody gets to see it half made.
    if (change)
      change(made);
    found = built.emplace(key, std::move(made)).first;
  }
  return found->second;
}

const ExpandedRom& expanded32() {
  return expanded("32 MiB", [] { return ExpandedShape{}; });
}

// A smaller expansion: a 16 MiB file with the marker, its tables from 0xC00000.
ExpandedShape markedShape(int learnsetBytes = 3) {
  // The counts differ from the clean game's 412 species, 355 moves and 5 evolutions, so a result
  // that fell back to the clean shape stands out. The file has exactly 16 MiB, which does not
  // count as larger, and so the marker alone decides.
  ExpandedShape shape;
  shape.fileSize = sixteenMiB;
  shape.newTables = 0xC00000;
  shape.species = 500;
  shape.moves = 400;
  shape.evolutions = 8;
  shape.learnsetBytes = learnsetBytes;
  return shape;
}

// Larger than 16 MiB by four bytes, without the marker.
ExpandedShape unmarkedShape() {
  // With the marker gone, the four extra bytes are the sole sign of an expansion. Together with
  // the shape above this pins the limit from both sides.
  ExpandedShape shape = markedShape();
  shape.fileSize = sixteenMiB + 4;
  shape.marker = false;
  return shape;
}

// One image read as one game, with the shape expected of it. A row may offer an image under a game
// code that is not its own.
struct DetectionRow {
  const char* what;
  // A function, so that listing the rows does not build the images. Each is made when its test
  // first asks for it.
  std::function<const SpeciesRom&()> image;
  std::string gameCode;
  bool expanded;
  // Compared in full, unlike the refusal, which has to appear only somewhere in the message. It is
  // empty for an image that is not expanded.
  const char* because;
  int species;
  int evolutions;
  // Where the format stays undecided the rows expect Words2, and learnsetFormatDecided tells that
  // value from a real finding.
  LearnsetFormat format;
  int tmHmRow;
  int tutorRow;
  int machines;
  const char* refusal; // "" for none
};

// The counterpart of expanded for images without an expanded shape. It has a map of its own, so
// keys need to be unique only within each of the two.
const SpeciesRom& keep(const std::string& key, const std::function<SpeciesRom()>& make) {
  static std::map<std::string, SpeciesRom> built;
  auto found = built.find(key);
  if (found == built.end())
    found = built.emplace(key, make()).first;
  return found->second;
}

// Built on the first call and kept, so the parameters can refer to it. The rows hold three kinds
// of case: shapes that are recognised, signs of an expansion under another game's code, and
// damaged tables that lead to a refusal or a lower count.
const std::vector<DetectionRow>& detectionRows() {
  using F = LearnsetFormat;
  static const std::vector<DetectionRow> rows = {
      {"Expanded32MiB", []() -> const SpeciesRom& { return expanded32().rom; }, "BPRE", true,
       "the file is larger than 16 MiB and the expansion marker at 0x51A", 1268, 16, F::Entries3,
       16, 16, 120, ""},
      {"CleanFireRed",
       []() -> const SpeciesRom& { return keep("clean", [] { return cleanFireRed(0x800000); }); },
       "BPRE", false, "", 412, 5, F::Words2, 8, 2, 58, ""},
      {"BulbasaurAtAnotherLevel16MiB",
       []() -> const SpeciesRom& {
         // The record of species 1 starts 40 bytes in, after five evolutions of 8 bytes, and the
         // value 2 bytes further is set to 22. The evolution count must still come out as 5, so it
         // may not depend on this value being the clean one.
         return keep("bulbasaur", [] {
           SpeciesRom rom = cleanFireRed(sixteenMiB);
           rom.image.setWord(rom.tables.evolutions + 40 + 2, 22);
           return rom;
         });
       },
       "BPRE", false, "", 412, 5, F::Words2, 8, 2, 58, ""},
      {"EightEvolutionsMoved16MiB",
       []() -> const SpeciesRom& { return keep("eight", eightEvolutionsFireRed); }, "BPRE", false,
       "", 412, 8, F::Words2, 8, 2, 58, ""},
      {"FourByteLearnsets",
       []() -> const SpeciesRom& { return expanded("four", [] { return markedShape(4); }).rom; },
       "BPRE", true, "the expansion marker at 0x51A", 500, 8, F::Entries4, 16, 16, 120, ""},
      {"MarkerOfAnotherGameIsNoExpansion",
       []() -> const SpeciesRom& { return expanded("four", [] { return markedShape(4); }).rom; },
       "BPGE", false, "", 412, 5, F::Words2, 8, 2, 58, ""},
      {"LargerThan16MiBWithoutMarker",
       []() -> const SpeciesRom& { return expanded("unmarked", unmarkedShape).rom; }, "BPRE", true,
       "the file is larger than 16 MiB", 500, 8, F::Entries3, 16, 16, 120, ""},
      {"LargerThan16MiBOfAnotherGameIsNoExpansion",
       []() -> const SpeciesRom& { return expanded("unmarked", unmarkedShape).rom; }, "BPGE", false,
       "", 412, 5, F::Words2, 8, 2, 58, ""},
      {"AmbiguousLearnsets",
       []() -> const SpeciesRom& {
         // Lists without entries hold nothing that tells the two widths apart, so detection has to
         // refuse instead of picking one.
         return expanded("ambiguous",
                         [] {
                           ExpandedShape shape = markedShape(4);
                           shape.emptyLearnsets = true;
                           return shape;
                         })
             .rom;
       },
       "BPRE", true, "the expansion marker at 0x51A", 500, 8, F::Words2, 16, 16, 120,
       "every learnset decodes as 2-byte words and 4-byte entries: the format is not guessed"},
      {"AmbiguousTwoAndThreeByteLearnsets",
       []() -> const SpeciesRom& {
         return expanded(
                    "ambiguous 2 and 3", [] { return markedShape(); },
                    [](ExpandedRom& made) {
                      // These four bytes end a list in both widths: as 3-byte entries 00 00 FF is
                      // the end marker at once, and as 2-byte words 0x0000 is followed by the end
                      // word 0xFFFF.
                      made.rom.image.set(0xB00000, {0x00, 0x00, 0xFF, 0xFF});
                      // Every species is pointed at them, because a single list that decodes in
                      // one width only would settle the question.
                      for (int id = 0; id < made.shape.species; ++id)
                        made.rom.image.setPointer(made.at.learnsetPointers + 4 * id, 0xB00000);
                    })
             .rom;
       },
       "BPRE", true, "the expansion marker at 0x51A", 500, 8, F::Words2, 16, 16, 120,
       "every learnset decodes as 2-byte words and 3-byte entries: the format is not guessed"},
      {"NoLearnsetFormat",
       []() -> const SpeciesRom& {
         return expanded(
                    "none", [] { return markedShape(); },
                    [](ExpandedRom& made) {
                      // 4096 zero bytes are more than 512 entries of even the widest format, 2048
                      // bytes, so the list never reaches an end. One species with such a list is
                      // enough to rule out a format.
                      made.rom.image.set(0xB00000, std::vector<std::uint8_t>(0x1000, 0));
                      made.rom.image.setPointer(made.at.learnsetPointers + 4 * 300, 0xB00000);
                    })
             .rom;
       },
       "BPRE", true, "the expansion marker at 0x51A", 500, 8, F::Words2, 16, 16, 120,
       "the learnsets decode in no format: 2-byte words (species 0"},
      {"LearnsetPointerCutsTheCount",
       []() -> const SpeciesRom& {
         return expanded(
                    "cut", [] { return markedShape(); },
                    [](ExpandedRom& made) {
                      // 0x1F00000 lies beyond the 16 MiB file. The count stops at the first
                      // species whose pointer leads nowhere, which leaves 450 species, numbers 0
                      // to 449.
                      made.rom.image.setPointer(made.at.learnsetPointers + 4 * 450, 0x1F00000);
                    })
             .rom;
       },
       "BPRE", true, "the expansion marker at 0x51A", 450, 8, F::Entries3, 16, 16, 120, ""},
      {"TmHmBitPastTheMoveList",
       []() -> const SpeciesRom& {
         return expanded(
                    "tmbit", [] { return markedShape(); },
                    [](ExpandedRom& made) {
                      // The last byte of the 16-byte row of species 7. 0x20 is bit 5, so the bit
                      // number is 15 * 8 + 5 = 125, while the 120 machines use bits 0 to 119.
                      made.rom.image.set(made.at.tmHm + 16 * 7 + 15, {0x20});
                    })
             .rom;
       },
       "BPRE", true, "the expansion marker at 0x51A", 500, 8, F::Entries3, 16, 16, 120,
       "the TM/HM row of species 7 sets bit 125, past the 120 machines"},
  };
  return rows;
}

class LayoutDetectionTest : public ::testing::TestWithParam<DetectionRow> {};

// Compares the whole detected shape with the row, then either the absence of refusals or the one
// refusal expected.
TEST_P(LayoutDetectionTest, FindsTheShapesOfTheTables) {
  const DetectionRow& row = GetParam();
  const SpeciesRom& rom = row.image();
  MemorySource source(rom.image.bytes);
  Game game = fireRedGame(rom, row.gameCode);
  const RomLayout layout = detectLayout(source, game);
  EXPECT_EQ(layout.expanded, row.expanded);
  EXPECT_EQ(layout.expandedBecause, row.because);
  EXPECT_EQ(layout.speciesCount, row.species);
  EXPECT_EQ(layout.evolutionsPerSpecies, row.evolutions);
  EXPECT_EQ(layout.learnsetFormat, row.format);
  EXPECT_EQ(layout.tmHmRowSize, row.tmHmRow);
  EXPECT_EQ(layout.tutorRowSize, row.tutorRow);
  EXPECT_EQ(layout.machineFlags(), row.machines);
  // In these images the hidden ability comes and goes with the expansion. Being clean asks for
  // more than not being expanded: the image with eight evolutions is neither.
  EXPECT_EQ(layout.hiddenAbility, row.expanded);
  EXPECT_EQ(layout.isClean(), !row.expanded && row.evolutions == 5);
  if (std::string(row.refusal).empty()) {
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(layout.refusals.empty()) << layout.refusals.front();
  } else {
    ASSERT_EQ(layout.refusals.size(), 1u);
    // A refusal about the TM/HM bits leaves the learnset format decided. One that speaks of
    // learnsets means it was not.
    EXPECT_EQ(layout.learnsetFormatDecided,
              layout.refusals.front().find("learnset") == std::string::npos);
    EXPECT_NE(layout.refusals.front().find(row.refusal), std::string::npos)
        << layout.refusals.front();
  }
}

INSTANTIATE_TEST_SUITE_P(Images, LayoutDetectionTest, ::testing::ValuesIn(detectionRows()),
                         RowNamed{});

// The machine list is checked at both ends, 0 and 119, which shows that it was read in full and
// from the expanded table.
TEST(LayoutDetection, ExpandedCountsTheMovesByTheirNames) {
  MemorySource source(expanded32().rom.image.bytes);
  const RomLayout layout = detectLayout(source, fireRedGame(expanded32().rom));
  EXPECT_EQ(layout.moveCount, 900);
  EXPECT_EQ(layout.tmMoves.front(), expandedTmMove(0, 900));
  EXPECT_EQ(layout.tmMoves.back(), expandedTmMove(119, 900));
  // The exact wording is part of the check, so a change to layoutText has to be repeated here.
  EXPECT_EQ(layoutText(layout),
            "expanded (the file is larger than 16 MiB and the expansion marker at 0x51A): 1268 "
            "species, 16 evolutions per species, learnsets in 3-byte entries, TM/HM rows of 16 "
            "bytes (120 machines), tutor rows of 16 bytes, a hidden ability");
}

// Detection on a clean image has to settle on a few samples. The base stats alone are 412 * 28 =
// 11536 bytes, so a limit of 200 rules out walking over any such table.
TEST(LayoutDetection, CleanImageCostsAFewReads) {
  const SpeciesRom& rom = keep("clean", [] { return cleanFireRed(0x800000); });
  MemorySource source(rom.image.bytes);
  const RomLayout layout = detectLayout(source, fireRedGame(rom));
  EXPECT_TRUE(layout.isClean());
  EXPECT_LT(source.bytesRead, 200);
}

// The starts are read from the pointer words in the code and the header, without the finder and
// its checks. Each is compared with the place where the fixture put the new table.
TEST(LayoutDetection, PointedStartsFollowTheGamesWords) {
  const ExpandedRom& made = expanded32();
  MemorySource source(made.rom.image.bytes);
  const LayoutStarts starts = pointedStarts(source, fireRedGame(made.rom));
  EXPECT_EQ(starts.speciesNames, made.at.speciesNames);
  EXPECT_EQ(starts.moveNames, made.at.moveNames);
  EXPECT_EQ(starts.baseStats, made.at.baseStats);
  EXPECT_EQ(starts.evolutions, made.at.evolutions);
  EXPECT_EQ(starts.learnsetPointers, made.at.learnsetPointers);
  EXPECT_EQ(starts.tmHm, made.at.tmHm);
  EXPECT_EQ(starts.tutor, made.at.tutor);
  EXPECT_EQ(starts.tmMoves, made.at.tmMoves);
  // Another game than FireRed 1.0 has no known code words: the data folder's starts.
  const LayoutStarts other = pointedStarts(source, fireRedGame(made.rom, "BPEE"));
  // The same image under another code: the evolutions fall back to the given start, the base stats
  // still follow their header word, and the machine list, which the Game does not give, has no
  // start.
  EXPECT_EQ(other.evolutions, made.rom.tables.evolutions);
  EXPECT_EQ(other.baseStats, made.at.baseStats); // the header word
  EXPECT_EQ(other.tmMoves, std::nullopt);
}

// Checks the arithmetic of table sizes on its own: the number of records and the width of a record
// both come from the layout.
TEST(LayoutRecords, TablesTakeTheBytesOfTheLayout) {
  MemorySource source(expanded32().rom.image.bytes);
  const RomLayout layout = detectLayout(source, fireRedGame(expanded32().rom));
  const RomLayout clean = cleanLayout("BPRE");
  struct Row {
    TableKey key;
    std::int64_t expanded;
  };
  // An evolution record is 16 entries of 8 bytes, 128 in all. The ability names keep their 78
  // records in the expansion, and the national dex has one record fewer than there are species.
  for (const Row& row : std::vector<Row>{{TableKey::BaseStats, 1268 * 28},
                                         {TableKey::Evolutions, 1268 * 128},
                                         {TableKey::LearnsetPointers, 1268 * 4},
                                         {TableKey::TmHm, 1268 * 16},
                                         {TableKey::SpeciesNames, 1268 * 11},
                                         {TableKey::MoveNames, 900 * 13},
                                         {TableKey::AbilityNames, 78 * 13},
                                         {TableKey::NationalDex, 1267 * 2}}) {
    const SpeciesTable& table = speciesTable(row.key);
    EXPECT_EQ(layoutExtent(table, layout), row.expanded) << table.name;
    // With the clean layout the result has to equal the size the table's own entry states, so the
    // two ways of computing it cannot drift apart.
    EXPECT_EQ(layoutExtent(table, clean), table.extent()) << table.name;
  }
}

TEST(LayoutFinder, FindsTheExpandedTablesWhereTheGamesWordsPoint) {
  const ExpandedRom& made = expanded32();
  MemorySource source(made.rom.image.bytes);
  const Game game = fireRedGame(made.rom);
  const RomLayout layout = detectLayout(source, game);
  FinderOptions options;
  options.typeCount = 18;
  // Only the address is handed over, so the layout has to outlive each findTables call that uses
  // these options.
  options.layout = &layout;
  const FoundTables found = findTables(source, game, options);
  struct Row {
    TableKey key;
    TableFound how;
    std::int64_t start, extent;
  };
  // The ability names are the one table listed here that the expansion leaves in place. They guard
  // against a finder that reports everything as moved.
  for (const Row& row : std::vector<Row>{
           {TableKey::BaseStats, TableFound::Moved, made.at.baseStats, 1268 * 28},
           {TableKey::Evolutions, TableFound::Moved, made.at.evolutions, 1268 * 128},
           {TableKey::LearnsetPointers, TableFound::Moved, made.at.learnsetPointers, 1268 * 4},
           {TableKey::TmHm, TableFound::Moved, made.at.tmHm, 1268 * 16},
           {TableKey::SpeciesNames, TableFound::Moved, made.at.speciesNames, 1268 * 11},
           {TableKey::MoveNames, TableFound::Moved, made.at.moveNames, 900 * 13},
           {TableKey::AbilityNames, TableFound::AsGiven, made.rom.names.abilityNames, 78 * 13},
           {TableKey::TutorCompatibility, TableFound::Moved, made.at.tutor, 1268 * 16}}) {
    const FoundTable* table = found.find(row.key);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->how, row.how) << table->table->name << ": " << foundText(*table);
    EXPECT_EQ(table->start, row.start) << table->table->name;
    EXPECT_EQ(table->extent, row.extent) << table->table->name;
  }
  EXPECT_TRUE(found.refusals().empty());

  // Checked as the clean games' lists, the 3-byte learnsets decode nowhere: the stale table
  // would be read.
  options.layout = nullptr;
  const FoundTables clean = findTables(source, game, options);
  EXPECT_NE(clean.find(TableKey::LearnsetPointers)->start, made.at.learnsetPointers);
}

// The smaller expansions (500 species, 3- and 4-byte learnsets, 8 evolutions) are found where
// their words point too: every evolution leads to a species of the layout, so the new tables
// decode and the stale clean ones are not taken.
TEST(LayoutFinder, FindsTheSmallerExpansionsWhereTheGamesWordsPoint) {
  for (const int learnsetBytes : {3, 4}) {
    SCOPED_TRACE(std::to_string(learnsetBytes) + "-byte learnsets");
    // The key "four" is shared with the detection rows, which use the same shape. The 3-byte image
    // gets a key of its own.
    const ExpandedRom& made = expanded(learnsetBytes == 4 ? "four" : "marked",
                                       [=] { return markedShape(learnsetBytes); });
    MemorySource source(made.rom.image.bytes);
    const Game game = fireRedGame(made.rom);
    const RomLayout layout = detectLayout(source, game);
    // Stops here if the format was refused, because the expected starts hold only for learnsets
    // checked in their true format.
    ASSERT_TRUE(layout.refusals.empty()) << layout.refusals.front();
    FinderOptions options;
    options.typeCount = 18;
    options.layout = &layout;
    const FoundTables found = findTables(source, game, options);
    const std::pair<TableKey, std::int64_t> rows[] = {
        {TableKey::BaseStats, made.at.baseStats},
        {TableKey::Evolutions, made.at.evolutions},
        {TableKey::LearnsetPointers, made.at.learnsetPointers},
        {TableKey::TmHm, made.at.tmHm}};
    for (const auto& [key, start] : rows) {
      const FoundTable* table = found.find(key);
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(table->how, TableFound::Moved) << foundText(*table);
      EXPECT_EQ(table->start, start) << foundText(*table);
    }
    // Reads through the pointer words and not through the finder's result, so the record is an
    // independent look at the same table.
    const LayoutSpecies eevee =
        readLayoutSpecies(source, layout, readerStarts(pointedStarts(source, game), game), 133);
    // All eight slots are checked, also those past the clean game's five, against the 500 species
    // of this shape.
    for (int slot = 0; slot < 8; ++slot)
      EXPECT_LT(layoutEvolutionValue(eevee, slot, evolutionFields[2]), 500u) << slot;
  }
}

// The tutor rows in the layout's width, where the finder places them: an expansion's 16 bytes
// per species (one tutor per bit, no list known), every species' row as the image holds it; an
// edit of a bit past the clean game's 16 changes exactly its one byte.
TEST(LayoutTutors, ReadAndEditedInTheLayoutsRowWidth) {
  const ExpandedRom& made = expanded32();
  MemorySource source(made.rom.image.bytes);
  const Game given = fireRedGame(made.rom);
  const RomLayout layout = detectLayout(source, given);
  FinderOptions options;
  options.typeCount = 18;
  options.layout = &layout;
  // The given game still names the clean tutor table. withFoundStarts puts in the start the finder
  // reports, and readTutors and the edit below use that one.
  const Game game = withFoundStarts(given, findTables(source, given, options));
  const std::optional<TutorTables> tutors = readTutors(source, game, &layout);
  ASSERT_TRUE(tutors);
  EXPECT_EQ(tutors->bitsStart, made.at.tutor);
  EXPECT_EQ(tutors->bitsSize, 16);
  EXPECT_EQ(tutors->speciesCount, 1268);
  EXPECT_EQ(tutors->tutorCount(), 128);
  // The layout gives the width of a row but no list of moves. The tutors are therefore counted by
  // bits, 16 * 8 = 128, and the moves stay unknown.
  EXPECT_FALSE(tutors->movesKnown);
  for (int id = 0; id < 1268; ++id) {
    const std::vector<std::uint8_t> expected = expandedTutor(id, 16);
    const std::span<const std::uint8_t> row = tutors->row(id);
    ASSERT_TRUE(std::equal(row.begin(), row.end(), expected.begin(), expected.end())) << id;
  }

  TutorEdit edit{1, {}, {}};
  // An edit carries the full set of flags for the species, so the present ones are copied first.
  // Flags left out or cleared here would turn into further changes.
  for (int tutor = 0; tutor < 128; ++tutor)
    edit.tutors.push_back(tutors->teaches(1, tutor));
  edit.tutors[99] = !edit.tutors[99];
  const TablePlan plan = planTutorEdits(game, *tutors, {edit});
  ASSERT_TRUE(plan.problems.empty()) << plan.problems.front();
  ASSERT_EQ(plan.bytes.size(), 1u);
  // Species 1 starts 16 bytes in, and tutor 99 sits in byte 99 / 8 = 12 of the row, so the one
  // changed byte is 28 bytes from the start of the table.
  EXPECT_EQ(plan.bytes[0].offset, made.at.tutor + 16 + 99 / 8);
  // The shift binds tighter than the exclusive or, so this flips bit 99 % 8 = 3 of the old byte,
  // the value 8. The other seven tutors in the byte keep their flags.
  EXPECT_EQ(plan.bytes[0].value, expandedTutor(1, 16)[99 / 8] ^ 1 << 99 % 8);

  // Rows of another width than 2, 4 and 16 bytes are not read.
  for (const int width : {3, 8, 32}) {
    // Changed in a copy, so the layout the other checks rely on keeps its width of 16.
    RomLayout other = layout;
    other.tutorRowSize = width;
    try {
      readTutors(source, game, &other);
      // Reached only when no exception came. Without this line a width that is silently accepted
      // would pass the test.
      ADD_FAILURE() << width << "-byte rows were read";
    } catch (const GameDataError& error) {
      EXPECT_EQ(std::string(error.what()),
                "tutor rows of " + std::to_string(width) + " bytes are not read (2, 4 or 16)");
    }
  }
}

// An image that is not expanded in any other way: just the evolution table was moved and widened
// from five to eight entries.
TEST(LayoutFinder, FindsTheMovedEightEvolutionTable) {
  const SpeciesRom& rom = keep("eight", eightEvolutionsFireRed);
  MemorySource source(rom.image.bytes);
  const Game game = fireRedGame(rom);
  const RomLayout layout = detectLayout(source, game);
  FinderOptions options;
  options.typeCount = 18;
  options.layout = &layout;
  const TableKey evolutionsOnly[] = {TableKey::Evolutions};
  options.tables = evolutionsOnly;
  const FoundTables found = findTables(source, game, options);
  // One table was asked for, so the first result is that table.
  const FoundTable& evolutions = found.tables.front();
  EXPECT_EQ(evolutions.how, TableFound::Moved);
  EXPECT_EQ(evolutions.start, eightEvolutionsAt);
  // Eight entries of 8 bytes make a record of 64, where the clean one has 40.
  EXPECT_EQ(evolutions.extent, 412 * 64);
  const LayoutSpecies eevee =
      readLayoutSpecies(source, layout, readerStarts(pointedStarts(source, game), game), 133);
  // Slot 7 is the last of the eight and does not exist in the clean layout, so reading it back
  // proves that the wider record is used.
  EXPECT_EQ(layoutEvolutionValue(eevee, 7, evolutionFields[2]), 141u);
  EXPECT_EQ(layoutEvolutionValue(eevee, 7, evolutionFields[3]), 1u);
}

// The rows accept TM/HM widths of 8 and 16, tutor widths of 0, 2, 4 and 16, and 5, 8 or 16
// evolutions. A tutor width of 0 stands for a game without tutors.
TEST(LayoutDetection, RowSizesOutsideTheKnownOnesAreRefused) {
  struct Row {
    int tmHm, tutor, evolutions;
    std::size_t problems;
  };
  for (const Row& row : std::vector<Row>{{8, 2, 5, 0},
                                         {16, 16, 16, 0},
                                         {8, 4, 8, 0},
                                         {8, 0, 5, 0},
                                         {12, 2, 5, 1},
                                         {8, 3, 5, 1},
                                         {16, 8, 5, 1},
                                         {8, 2, 6, 1},
                                         {4, 32, 7, 3}}) {
    RomLayout layout;
    layout.tmHmRowSize = row.tmHm;
    layout.tutorRowSize = row.tutor;
    layout.evolutionsPerSpecies = row.evolutions;
    // Each size is judged separately and adds its own problem, so the last row, which has three
    // unknown sizes, reports three.
    EXPECT_EQ(rowSizeProblems(layout).size(), row.problems)
        << row.tmHm << " " << row.tutor << " " << row.evolutions;
  }
}

// Reads a single species with a source that ends with the call, so the returned record has to own
// its bytes. It looks up the starts anew each time, which is why the loop over all species below
// does not use it.
LayoutSpecies readExpanded(const ExpandedRom& made, const RomLayout& layout, int id) {
  MemorySource source(made.rom.image.bytes);
  const Game game = fireRedGame(made.rom);
  return readLayoutSpecies(source, layout, readerStarts(pointedStarts(source, game), game), id);
}

// Turns the fixture's pairs of move and level into the type the readers return, keeping the order,
// because the comparisons are by position.
std::vector<LearnsetEntry>
entriesOf(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& list) {
  std::vector<LearnsetEntry> entries;
  for (const auto& [move, level] : list)
    entries.push_back({move, level});
  return entries;
}

// Goes through all 1268 species, so an error in a record width shows up: a stride that is off by a
// little still reads species 0 correctly.
TEST(LayoutRecords, ReadEverySpeciesOfTheExpandedImageWhereTheGameReadsIt) {
  const ExpandedRom& made = expanded32();
  MemorySource source(made.rom.image.bytes);
  const Game game = fireRedGame(made.rom);
  const RomLayout layout = detectLayout(source, game);
  const LayoutTableStarts starts = readerStarts(pointedStarts(source, game), game);
  for (int id = 0; id < layout.speciesCount; ++id) {
    const LayoutSpecies species = readLayoutSpecies(source, layout, starts, id);
    // A part that could not be read is listed in unreadable. This has to hold before the optionals
    // below are dereferenced.
    ASSERT_TRUE(species.unreadable.empty()) << id << ": " << species.unreadable.front();
    EXPECT_EQ(*species.baseStats, expandedBaseStats(id)) << id;
    EXPECT_EQ(*species.evolutions, expandedEvolutions(id, 16)) << id;
    EXPECT_EQ(*species.tmHm, expandedTmHm(id, 16, 120)) << id;
    EXPECT_EQ(*species.tutor, expandedTutor(id, 16)) << id;
    EXPECT_EQ(species.learnset, entriesOf(expandedLearnset(id, 900))) << id;
  }
  const LayoutSpecies pikachu = readLayoutSpecies(source, layout, starts, 25);
  EXPECT_EQ((*pikachu.baseStats)[0], pikachuExpandedHp);
  // The old table is still in the file with its old value. Reading the new value above therefore
  // proves which of the two tables was used.
  EXPECT_EQ(made.rom.image.at(made.rom.tables.baseStats + 28 * 25), 35); // the stale copy
}

TEST(LayoutRecords, NewFieldsDecodeFromTheirBytes) {
  const ExpandedRom& made = expanded32();
  MemorySource source(made.rom.image.bytes);
  const RomLayout layout = detectLayout(source, fireRedGame(made.rom));
  const std::vector<Field> baseFields = baseStatsFieldsOf(layout);
  // The layout's own field list is used, and position 30 is where it places the hidden ability.
  // The editing test below uses the same position and finds the value in byte 0x1A of the record.
  const Field& hidden = baseFields[30];
  EXPECT_EQ(hidden.key, "ability3");
  EXPECT_EQ(hidden.caption, "Hidden ability");
  EXPECT_EQ(hidden.coding, Coding::Ability);
  const LayoutSpecies venusaur = readExpanded(made, layout, 3);
  EXPECT_EQ(decodeField(hidden, *venusaur.baseStats), 10u);

  const LayoutSpecies eevee = readExpanded(made, layout, 133);
  EXPECT_EQ(layoutEvolutionValue(eevee, 7, evolutionFields[2]),
            static_cast<std::uint32_t>(expandedEeveeTarget + 2));
  EXPECT_EQ(layoutEvolutionValue(eevee, 7, evolutionFields[3]), 2u);
  const LayoutSpecies last = readExpanded(made, layout, 1200);
  // Slot 15 is the last of the sixteen, in a species number the clean game does not reach, so both
  // widened dimensions are tested at once.
  EXPECT_EQ(layoutEvolutionValue(last, 15, evolutionFields[1]), 35u);
  EXPECT_EQ(layoutEvolutionValue(last, 15, evolutionFields[3]), 15u);

  const std::vector<Field> machines = tmHmFieldsOf(layout);
  ASSERT_EQ(machines.size(), 120u);
  EXPECT_EQ(machines.front().key, "TM001");
  EXPECT_EQ(machines.back().key, "TM120");
  // TM120 is bit 119 of the row: byte 119 / 8 = 14, bit 119 % 8 = 7. The last byte of the 16 is
  // left without a machine.
  EXPECT_EQ(machines.back().offset, 14);
  EXPECT_EQ(machines.back().firstBit, 7);
  // The fixture sets each third machine. As 1200 is divisible by 3, this species has machines 0,
  // 3, 6 and so on.
  for (int machine = 0; machine < 120; ++machine)
    EXPECT_EQ(decodeField(machines[static_cast<std::size_t>(machine)], *last.tmHm),
              (1200 + machine) % 3 == 0 ? 1u : 0u);
  EXPECT_EQ(tutorFieldsOf(layout).size(), 128u);
  EXPECT_EQ(tutorFieldsOf(layout)[127].key, "tutor128");
}

// With the clean layout the lists built at run time have to match the fixed ones, so code that
// takes its fields from the layout handles the clean games as before.
TEST(LayoutRecords, TheCleanLayoutKeepsTheCleanFieldTables) {
  const RomLayout clean = cleanLayout("BPRE");
  const std::vector<Field> base = baseStatsFieldsOf(clean);
  ASSERT_EQ(base.size(), baseStatsFields.size());
  for (std::size_t i = 0; i < base.size(); ++i)
    EXPECT_EQ(base[i].key, baseStatsFields[i].key);
  const std::vector<Field> machines = tmHmFieldsOf(clean);
  ASSERT_EQ(machines.size(), tmHmFields().size());
  // 58 machines leave 6 of the 64 bits over, and the clean list keeps those as one last field.
  EXPECT_EQ(machines.back().key, "bits58To63");
  // Eight tutors per byte: 2 bytes give 16 fields, 4 bytes give 32, and a game without tutor
  // tables gives none.
  EXPECT_EQ(tutorFieldsOf(clean).size(), 16u);
  EXPECT_EQ(tutorFieldsOf(cleanLayout("BPEE")).size(), 32u);
  EXPECT_TRUE(tutorFieldsOf(cleanLayout("AXVE")).empty());
}

TEST(LayoutRecords, TheCleanLayoutReadsWhatTheCleanReaderReads) {
  // A fresh image and not the shared one, because a learnset is written into it.
  SpeciesRom rom = cleanFireRed(0x800000);
  // Repoints species 1 to a list of its own. Its last word has level 127, the most that the 7
  // level bits of a word can hold, and move 300, which needs the ninth move bit.
  rom.image.setLearnset(rom.tables.learnsetPointers + 4 * 1, 0x310000,
                        {word(1, 33), word(4, 45), word(127, 300)});
  MemorySource source(rom.image.bytes);
  const Game game = fireRedGame(rom);
  const RomLayout layout = detectLayout(source, game);
  const LayoutTableStarts starts = readerStarts(pointedStarts(source, game), game);
  // Includes both ends of the table, 0 and 411.
  for (const int id : {0, 1, 2, 25, 411}) {
    // The two readers also get their starts in different ways, one from the data folder and one
    // from the pointer words, and on a clean image these have to agree.
    const SpeciesRecord clean = readSpecies(source, game.starts, id);
    const LayoutSpecies read = readLayoutSpecies(source, layout, starts, id);
    EXPECT_TRUE(std::equal(clean.baseStats->begin(), clean.baseStats->end(),
                           read.baseStats->begin(), read.baseStats->end()));
    EXPECT_TRUE(std::equal(clean.evolutions->begin(), clean.evolutions->end(),
                           read.evolutions->begin(), read.evolutions->end()));
    EXPECT_TRUE(
        std::equal(clean.tmHm->begin(), clean.tmHm->end(), read.tmHm->begin(), read.tmHm->end()));
    ASSERT_EQ(clean.learnset.size(), read.learnset.size());
    for (std::size_t i = 0; i < clean.learnset.size(); ++i) {
      EXPECT_EQ(learnsetMove(clean.learnset[i]), read.learnset[i].move);
      EXPECT_EQ(learnsetLevel(clean.learnset[i]), read.learnset[i].level);
    }
    EXPECT_EQ(read.tutor->size(), 2u);
  }
}

TEST(LayoutRecords, EditsOfTheNewFieldsLandWhereTheGameReadsThem) {
  // An image of its own, as the test writes to it. The copy of the bytes below is the state to
  // compare with at the end.
  ExpandedRom made = expandedFireRed(markedShape());
  const std::vector<std::uint8_t> before = made.rom.image.bytes;
  MemorySource source(made.rom.image.bytes);
  const Game game = fireRedGame(made.rom);
  const RomLayout layout = detectLayout(source, game);
  const LayoutTableStarts starts = readerStarts(pointedStarts(source, game), game);
  LayoutSpecies bulbasaur = readLayoutSpecies(source, layout, starts, 1);

  // Each edit follows the same path: copy the record that was read, encode into the copy, and
  // write it back at the offset the layout gives. The image is not changed until that last step.
  std::vector<std::uint8_t> base = *bulbasaur.baseStats;
  ASSERT_TRUE(encodeField(baseStatsFieldsOf(layout)[30], 77, base));
  made.rom.image.set(layoutBaseStatsOffset(starts, 1), base);
  std::vector<std::uint8_t> evolutions = *bulbasaur.evolutions;
  ASSERT_TRUE(encodeEvolutionField(evolutions, 7, evolutionFields[3], 0x1234));
  EXPECT_FALSE(encodeEvolutionField(evolutions, 8, evolutionFields[3], 1)); // past 8 entries
  made.rom.image.set(layoutEvolutionOffset(layout, starts, 1, 0), evolutions);
  std::vector<std::uint8_t> machines = *bulbasaur.tmHm;
  ASSERT_TRUE(encodeField(tmHmFieldsOf(layout)[119], 1, machines));
  made.rom.image.set(layoutTmHmOffset(layout, starts, 1), machines);
  std::string why;
  // The edges of this shape: move 399 is the last of 400, and 100 is the highest level a 3-byte
  // entry may have.
  const std::vector<LearnsetEntry> list = {{399, 1}, {5, 100}};
  // Succeeds because the new list is no longer than the one in the image. The bytes then go to the
  // place where that list already stands, and the pointer stays as it is.
  const auto bytes = encodeLearnsetInPlace(layout, bulbasaur, list, why);
  ASSERT_TRUE(bytes) << why;
  made.rom.image.set(made.learnsetStarts[1], *bytes);

  const LayoutSpecies after = readLayoutSpecies(source, layout, starts, 1);
  EXPECT_EQ((*after.baseStats)[0x1A], 77);
  EXPECT_EQ(layoutEvolutionValue(after, 7, evolutionFields[3]), 0x1234u);
  EXPECT_EQ(decodeField(tmHmFieldsOf(layout)[119], *after.tmHm), 1u);
  EXPECT_EQ(after.learnset, list);
  // Only the bytes of those records changed; the stale clean tables hold what they held.
  std::size_t changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i)
    changed += before[i] != made.rom.image.bytes[i] ? 1 : 0;
  // The new list is two entries and an end marker of 3 bytes each, 9 bytes. With one byte for the
  // ability, two for the evolution and one for the machine that makes 13, so a record written to a
  // second place would exceed the limit.
  EXPECT_LE(changed, 16u);
  EXPECT_TRUE(std::equal(before.begin() + made.rom.tables.evolutions,
                         before.begin() + made.rom.tables.evolutions + 412 * 40,
                         made.rom.image.bytes.begin() + made.rom.tables.evolutions));
  // The edited image still has to be recognised without a refusal. Setting a machine bit past 119,
  // for instance, would have brought one up.
  EXPECT_TRUE(detectLayout(source, game).refusals.empty());
}

TEST(LayoutLearnset, EveryFormatRoundTrips) {
  // Move 354 is the highest below the count of 355. Levels 0 and 100 are the ends of the range
  // that the three formats have in common.
  const std::vector<LearnsetEntry> list = {{1, 1}, {354, 100}, {33, 0}, {200, 50}};
  for (const LearnsetFormat format :
       {LearnsetFormat::Words2, LearnsetFormat::Entries3, LearnsetFormat::Entries4}) {
    std::string why;
    const auto bytes = encodeLearnset(list, format, 355, why);
    ASSERT_TRUE(bytes) << why;
    // Four entries and an end marker of the same width: 10, 15 and 20 bytes.
    EXPECT_EQ(bytes->size(), 5u * static_cast<std::size_t>(learnsetEntryBytes(format)));
    const DecodedLearnset read = decodeLearnset(*bytes, format, 355);
    EXPECT_TRUE(read.ended);
    EXPECT_EQ(read.entries, list);
  }
}

TEST(LayoutLearnset, EncodingRefusesWhatWouldNotReadBack) {
  struct Row {
    LearnsetFormat format;
    LearnsetEntry entry;
    const char* why;
  };
  using F = LearnsetFormat;
  // The limit depends on the format: a 2-byte word has 7 bits for the level and stops at 127,
  // while the wider entries stop at 100. Entries are counted from 1 in the messages.
  for (const Row& row : std::vector<Row>{
           {F::Entries3, {5, 101}, "entry 1: level 101 is past 100"},
           {F::Entries4, {5, 255}, "entry 1: level 255 is past 100"},
           {F::Entries3, {355, 1}, "entry 1: move 355 is not below the move count 355"},
           {F::Words2, {5, 128}, "entry 1: level 128 is past 127"},
       }) {
    std::string why;
    EXPECT_FALSE(encodeLearnset(std::vector<LearnsetEntry>{row.entry}, row.format, 355, why));
    EXPECT_EQ(why, row.why);
  }
  std::string why;
  // The move count is raised to 600 so that move 511 passes the check against it. Level 127 times
  // 512 plus 511 is 0xFFFF, the end marker itself, so the list would read back as empty.
  EXPECT_FALSE(encodeLearnset(std::vector<LearnsetEntry>{{511, 127}}, F::Words2, 600, why));
  EXPECT_EQ(why, "entry 1: level 127 with move 511 reads as the end marker");
  // One entry more than the 512 the decoder goes through before it gives up.
  EXPECT_FALSE(encodeLearnset(std::vector<LearnsetEntry>(513, {1, 1}), F::Entries3, 355, why));
}

TEST(LayoutLearnset, DecodingNeedsAnEndWithin512Entries) {
  // 513 entries without an end, followed by the marker. The decoder has to stop at its limit
  // although a marker does come right after.
  std::vector<std::uint8_t> bytes(3 * 513, 0x01);
  bytes.insert(bytes.end(), {0x00, 0x00, 0xFF});
  EXPECT_EQ(decodeLearnset(bytes, LearnsetFormat::Entries3).problem,
            "no end marker within 512 entries");
  // Dropping one entry leaves exactly 512 before the marker, the longest list that is accepted.
  bytes.erase(bytes.begin(), bytes.begin() + 3);
  EXPECT_TRUE(decodeLearnset(bytes, LearnsetFormat::Entries3).ended);
  // One complete entry and then nothing: running out of bytes is reported differently from running
  // past the limit.
  EXPECT_EQ(
      decodeLearnset(std::vector<std::uint8_t>{0x01, 0x00, 0x05}, LearnsetFormat::Entries3).problem,
      "it runs to the end of the file unended");
}

TEST(LayoutRecords, GrowingALearnsetInPlaceIsRefused) {
  const ExpandedRom& made = expanded32();
  MemorySource source(made.rom.image.bytes);
  const RomLayout layout = detectLayout(source, fireRedGame(made.rom));
  // This species has nothing but an end marker in the image, so even a single entry does not fit.
  const LayoutSpecies species = readExpanded(made, layout, 7); // no entries
  ASSERT_TRUE(species.learnset.empty());
  std::string why;
  // Refusing protects the bytes behind the list, which may belong to another species. The caller
  // gets no bytes to write, only the reason.
  EXPECT_FALSE(encodeLearnsetInPlace(layout, species, std::vector<LearnsetEntry>{{1, 1}}, why));
  EXPECT_EQ(why, "the learnset of species 7 grows from 0 to 1 entries: it needs new space");
}

} // namespace
} // namespace vendrel
