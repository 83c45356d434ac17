/*
 * Checks that the structure search finds a game's data tables in a cartridge image from the
 * image's content. The tests on fixture releases share one path: shippedLayout turns a release's
 * shipped files into table starts, releaseImage builds an image with tables at those starts, the
 * test may move, damage or copy tables, and search must report the expected starts or a reason for
 * finding none. onlyStart reduces a result to one start per table, and foundStarts and
 * foundNameTables gather those for comparison. Further tests cover random data, the byte pattern
 * scan, the text form of offsets and the reading of a whole image file.
 */
#include "gamedata/GameOffsets.h"
#include "gamedata/ListFiles.h"
#include "gamedata/PatternScan.h"
#include "gamedata/StructureSearch.h"
#include "gamedata/TablesFile.h"
#include "numtext/NumberText.h"
#include "tests/fixture/SpeciesRomRelease.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace vendrel {
namespace {

using testing::ReleaseLayout;
using testing::RomImage;

const std::filesystem::path shippedInis = VENDREL_SHIPPED_INIS;

// Copies the bytes one by one into the string, so the "\r\n" line ends take part in the
// comparisons with generated text.
std::string fileText(const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = testing::readFileBytes(file);
  return {bytes.begin(), bytes.end()};
}

// The second argument is the number of types, taken from the length of the shipped list.
StructureSearch search(const RomImage& image) {
  return searchStructures(image.bytes, readListFile(shippedInis / "types.ini").size());
}

// The one start of a table, when the search found exactly one.
std::int64_t onlyStart(const StructureSearch& found, TableKey key) {
  const TableSearch& search = found[key];
  // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and cannot stand
  // in a function that returns one. After the recorded failure the caller goes on with -1 if
  // nothing was found, or with the first of several starts.
  EXPECT_EQ(search.starts.size(), 1u) << search.table->name << ": " << search.notFound;
  return search.starts.empty() ? -1 : search.starts.front();
}

// The braces fill the struct by position, so this order must stay that of its members: base stats,
// evolutions, learnset pointers, TM/HM.
TableStarts foundStarts(const StructureSearch& found) {
  return {onlyStart(found, TableKey::BaseStats), onlyStart(found, TableKey::Evolutions),
          onlyStart(found, TableKey::LearnsetPointers), onlyStart(found, TableKey::TmHm)};
}

// Sets only the four tables the search is asked for here; the other members stay empty and so add
// no lines to the text made from the result.
GameTables foundNameTables(const StructureSearch& found) {
  GameTables tables;
  tables.speciesNames = onlyStart(found, TableKey::SpeciesNames);
  tables.moveNames = onlyStart(found, TableKey::MoveNames);
  tables.abilityNames = onlyStart(found, TableKey::AbilityNames);
  tables.nationalDex = onlyStart(found, TableKey::NationalDex);
  return tables;
}

// A release's layout as its shipped offsets and tables files give it.
ReleaseLayout shippedLayout(const std::string& name) {
  ReleaseLayout layout;
  // "AXPD_rev1" gives the code "AXPD" and version 1, "AXPD" alone gives version 0. Only the last
  // character is read, so a revision must have a single digit.
  layout.gameCode = name.substr(0, 4);
  layout.version = name.size() > 4 ? static_cast<std::uint8_t>(name.back() - '0') : 0;
  const GameOffsets offsets = readGameOffsets(shippedInis / (name + ".ini"));
  // The two arrays run in parallel with offsetsFileSteps: entry i of each must mean the same
  // table. The file's numbers lie a fixed step past the table's start, so the step is taken off:
  // &H25479F less 27 is 0x254784 for base stats.
  const std::string* const fields[] = {&offsets.bases.baseStats, &offsets.bases.evolutions,
                                       &offsets.bases.learnsetPointers, &offsets.bases.tmHm};
  std::int64_t* const starts[] = {&layout.tables.baseStats, &layout.tables.evolutions,
                                  &layout.tables.learnsetPointers, &layout.tables.tmHm};
  for (std::size_t i = 0; i < 4; ++i)
    *starts[i] = textToWholeNumber(*fields[i]) - offsetsFileSteps[i];
  // The offsets file's four fields give no start for the learnset words themselves, so they get a
  // fixed place in the image.
  layout.tables.learnsets = 0x100000;
  const GameTables tables = readGameTables(shippedInis / "tables" / (name + ".ini"));
  // The tables file must give all of the values dereferenced from here on; the shipped files are
  // tested for that in gamedata_test.cpp.
  layout.names.speciesNames = *tables.speciesNames;
  layout.names.moveNames = *tables.moveNames;
  layout.names.abilityNames = *tables.abilityNames;
  layout.names.nationalDex = *tables.nationalDex;
  layout.names.items = *tables.items;
  layout.names.itemCount = static_cast<int>(*tables.itemCount);
  return layout;
}

// The tables file of the name tables and the dex: the first four lines of the shipped one.
std::string firstLines(const std::string& text, int lines) {
  // After each round end stands just behind a line feed, so the result keeps its last line end,
  // which the comparison needs. The text must hold at least as many line feeds as lines are asked
  // for.
  std::size_t end = 0;
  for (int line = 0; line < lines; ++line)
    end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

const char* const releases[] = {"AXPD", "AXPD_rev1", "AXPE",      "AXPE_rev1", "AXPE_rev2",
                                "AXVD", "AXVD_rev1", "AXVE",      "AXVE_rev1", "AXVE_rev2",
                                "BPEE", "BPGE",      "BPGE_rev1", "BPRE",      "BPRE_rev1"};

// A round trip: the shipped numbers place the tables, the search finds them again, and the found
// starts written as file text must equal the shipped files.
TEST(StructureSearch, FindsEveryShippedReleaseAtItsShippedStarts) {
  for (const char* release : releases) {
    SCOPED_TRACE(release);
    const StructureSearch found = search(testing::releaseImage(shippedLayout(release)));
    // offsetsFileLine gives the line without its end. As the whole file is compared, a shipped
    // offsets file holds this one line and nothing after it.
    EXPECT_EQ(offsetsFileLine(foundStarts(found)) + "\r\n",
              fileText(shippedInis / (std::string(release) + ".ini")));
    EXPECT_EQ(tablesFileText(foundNameTables(found)),
              firstLines(fileText(shippedInis / "tables" / (std::string(release) + ".ini")), 4));
  }
}

// Moves every searched table away from its shipped place and changes the game code, so a search
// that leaned on known offsets or known codes would fail. The shifts are multiples of four, which
// keeps the alignment of each start.
TEST(StructureSearch, FindsLayoutsMovedUnderOtherGameCodes) {
  struct Case {
    const char* name;
    const char* layoutOf;
    const char* gameCode;
    std::int64_t shift; // added to every start
    int nameSize;
  };
  const Case cases[] = {
      {"French-like FireRed", "BPRE", "BPRF", 0x1A34, 11},
      {"Italian-like Emerald", "BPEE", "BPEI", -0x2F0, 11},
      {"Spanish-like Ruby", "AXVE", "AXVS", 0x10004, 11},
      {"Japanese-like FireRed", "BPRE", "BPRJ", -0x40000, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseLayout layout = shippedLayout(c.layoutOf);
    layout.gameCode = c.gameCode;
    layout.nameSize = c.nameSize;
    for (std::int64_t* start :
         {&layout.tables.baseStats, &layout.tables.evolutions, &layout.tables.learnsetPointers,
          &layout.tables.tmHm, &layout.names.speciesNames, &layout.names.moveNames,
          &layout.names.abilityNames, &layout.names.nationalDex, &layout.names.items})
      *start += c.shift;
    const StructureSearch found = search(testing::releaseImage(layout));
    // Each foundStarts call looks at all four tables, so one missing table is reported once per
    // call here, four times in all.
    EXPECT_EQ(foundStarts(found).baseStats, layout.tables.baseStats);
    EXPECT_EQ(foundStarts(found).evolutions, layout.tables.evolutions);
    EXPECT_EQ(foundStarts(found).learnsetPointers, layout.tables.learnsetPointers);
    EXPECT_EQ(foundStarts(found).tmHm, layout.tables.tmHm);
    EXPECT_EQ(onlyStart(found, TableKey::NationalDex), layout.names.nationalDex);
    if (c.nameSize == 11) {
      EXPECT_EQ(onlyStart(found, TableKey::SpeciesNames), layout.names.speciesNames);
      EXPECT_EQ(onlyStart(found, TableKey::MoveNames), layout.names.moveNames);
      EXPECT_EQ(onlyStart(found, TableKey::AbilityNames), layout.names.abilityNames);
    } else {
      // With names of 6 bytes the search must give no start rather than a wrong one, and its
      // message must tell the reader why. The tables checked above do not depend on the name size.
      const TableSearch& names = found[TableKey::SpeciesNames];
      EXPECT_TRUE(names.starts.empty());
      EXPECT_NE(names.notFound.find("the Japanese releases use 6-byte names"), std::string::npos)
          << names.notFound;
    }
  }
}

// Reads a little-endian word: the bytes 84 47 25 08 give 0x08254784. The top byte is cast before
// the shift because it would otherwise be shifted as an int, where 0x80 and above reach the sign
// bit. The caller keeps offset + 3 inside the image.
std::uint32_t dwordAt(const RomImage& image, std::int64_t offset) {
  const auto at = static_cast<std::size_t>(offset);
  return image.bytes[at] | image.bytes[at + 1] << 8 | image.bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(image.bytes[at + 3]) << 24;
}

TEST(StructureSearch, FindsATmHmTableWhoseFirstRowsAHackChanged) {
  const ReleaseLayout layout = shippedLayout("BPRE");
  RomImage image = testing::releaseImage(layout);
  // A row takes 8 bytes per species, so + 8 is the row of species 1.
  image.set(layout.tables.tmHm + 8, {0x01, 0, 0, 0, 0, 0, 0, 0}); // species 1 learns TM01 only
  // The shape alone also fits tables of small numbers nearby (the dex tables): of the starts
  // found, only the table's own is named by the game's words.
  const std::vector<std::int64_t> starts = search(image)[TableKey::TmHm].starts;
  std::vector<std::int64_t> named;
  std::copy_if(starts.begin(), starts.end(), std::back_inserter(named),
               [&](std::int64_t start) { return testing::namingWords(image, start) > 0; });
  // Equality with a one-element list checks two things: the table's own start was found in spite
  // of the changed row, and no other found start is named.
  EXPECT_EQ(named, std::vector<std::int64_t>{layout.tables.tmHm});
}

TEST(StructureSearch, KeepsAStaleCopyBesideTheLiveTableForTheWordsToDecide) {
  const ReleaseLayout layout = shippedLayout("BPRE");
  RomImage image = testing::releaseImage(layout);
  // A hack copied the base stats and the evolutions to free space and pointed the code there;
  // the old tables stay behind, with other values in the copy.
  const std::int64_t olds[] = {layout.tables.baseStats, layout.tables.evolutions};
  // Room enough for both: the base stats take 412 * 28 = 11536 bytes and end at 0x7E2D10, before
  // the evolutions' copy begins.
  const std::int64_t copies[] = {0x7E0000, 0x7F0000};
  const std::int64_t sizes[] = {412 * 28, 412 * 40};
  for (std::size_t i = 0; i < 2; ++i) {
    std::copy_n(image.bytes.begin() + olds[i], sizes[i], image.bytes.begin() + copies[i]);
    // Visits the aligned words only, and stops while four whole bytes remain for dwordAt.
    for (std::int64_t at = 0; at + 4 <= static_cast<std::int64_t>(image.bytes.size()); at += 4) {
      // A pointer holds the cartridge address, 0x08000000 plus the offset in the file. Only words
      // equal to the table's start are redirected.
      if (dwordAt(image, at) == 0x08000000 + olds[i])
        image.setPointer(at, static_cast<std::uint32_t>(copies[i]));
    }
  }
  image.set(copies[0] + 28 * 25, {45}); // species 25's HP in the copy
  const StructureSearch found = search(image);
  const TableKey tables[] = {TableKey::BaseStats, TableKey::Evolutions};
  for (std::size_t i = 0; i < 2; ++i) {
    const TableSearch& table = found[tables[i]];
    SCOPED_TRACE(table.table->name);
    // Both tables have a valid shape, so the search must report both, lower offset first, and
    // leave the choice to its caller.
    EXPECT_EQ(table.starts, (std::vector<std::int64_t>{olds[i], copies[i]}));
    // The words of the game name only the copy.
    EXPECT_EQ(testing::namingWords(image, olds[i]), 0);
    // All three words that named the old table were redirected by the loop above, hence 0 there
    // and 3 here.
    EXPECT_EQ(testing::namingWords(image, copies[i]), 3);
  }
}

// The sizes run from an empty image over ones too short for any table to a full megabyte.
TEST(StructureSearch, FindsNothingInRandomData) {
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{33}, std::size_t{0x100000}}) {
    RomImage image(size);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(25);
    for (std::uint8_t& byte : image.bytes)
      byte = static_cast<std::uint8_t>(random());
    const StructureSearch found = search(image);
    for (const TableSearch& table : found.tables) {
      SCOPED_TRACE(std::string(table.table->name) + " in " + std::to_string(size) + " bytes");
      EXPECT_TRUE(table.starts.empty());
      // Random bytes must not even yield a refused candidate, yet the reason for finding nothing
      // must still be given.
      EXPECT_TRUE(table.rejected.empty());
      EXPECT_FALSE(table.notFound.empty());
    }
  }
}

TEST(StructureSearch, RejectsTablesCutByTheEndOfTheFile) {
  struct Case {
    TableKey table;
    std::int64_t extent;     // bytes of the whole table
    std::int64_t recordSize; // the last record is cut off
  };
  const Case cases[] = {
      {TableKey::BaseStats, 412 * 28, 28},      {TableKey::Evolutions, 412 * 40, 40},
      {TableKey::LearnsetPointers, 412 * 4, 4}, {TableKey::TmHm, 412 * 8, 8},
      {TableKey::SpeciesNames, 412 * 11, 11},   {TableKey::NationalDex, 411 * 2, 2},
  };
  // The image is built 0x10000 bytes longer than this and cut afterwards, so the fixture can write
  // the whole table first.
  constexpr std::int64_t end = 0x400000;
  for (const Case& c : cases) {
    ReleaseLayout layout = shippedLayout("BPRE");
    layout.size = end + 0x10000;
    // Puts all records but the last before the cut. For base stats the start is 0x400000 - 11536 +
    // 28 = 0x3FD30C, where 411 records of 28 bytes reach exactly to the end.
    const std::int64_t start = end - c.extent + c.recordSize;
    // Indexed by the value of the TableKey, so the order must follow that enumeration. The two
    // null places belong to keys no case uses; a new case for one of them needs its pointer here
    // first.
    std::int64_t* const starts[] = {&layout.tables.baseStats,
                                    &layout.tables.evolutions,
                                    &layout.tables.learnsetPointers,
                                    &layout.tables.tmHm,
                                    &layout.names.speciesNames,
                                    nullptr,
                                    nullptr,
                                    &layout.names.nationalDex};
    *starts[static_cast<std::size_t>(c.table)] = start;
    RomImage image = testing::releaseImage(layout);
    image.bytes.resize(static_cast<std::size_t>(end));
    const StructureSearch found = search(image);
    const TableSearch& table = found[c.table];
    SCOPED_TRACE(table.table->name);
    EXPECT_TRUE(table.starts.empty());
    // Among the starts refused (a pointer array also matches one entry early or late).
    EXPECT_TRUE(std::any_of(table.rejected.begin(), table.rejected.end(),
                            [&](const RejectedStart& r) { return r.start == start; }));
    EXPECT_FALSE(table.notFound.empty());
  }
}

TEST(PatternScan, FindsPatternsAtEveryPlaceOfTheImageAndKeepsTheAskedNumber) {
  // Starts around the sixteen-byte steps of the scan and at the very end of the image.
  const std::vector<std::uint8_t> pattern = {0x21, 0x02, 0x2D, 0x31};
  for (const std::size_t size :
       {std::size_t{4}, std::size_t{17}, std::size_t{40}, std::size_t{67}}) {
    for (std::size_t start = 0; start + pattern.size() <= size; ++start) {
      // The filler is the pattern's own first byte, so each place looks like the beginning of a
      // match and only the full comparison can tell them apart.
      std::vector<std::uint8_t> image(size, 0x21);
      std::copy(pattern.begin(), pattern.end(), image.begin() + static_cast<std::ptrdiff_t>(start));
      // The third value is the step between allowed starts: 1 accepts any start, 2 only even ones,
      // which is why the second pattern misses at odd starts. The fourth is the number of hits to
      // keep.
      const BytePattern patterns[] = {{pattern, 2, 1, 8}, {pattern, 0, 2, 8}};
      const std::vector<PatternHits> hits = findPatterns(image, patterns);
      EXPECT_EQ(hits[0].starts, std::vector<std::int64_t>{static_cast<std::int64_t>(start)})
          << size << " " << start;
      EXPECT_EQ(hits[1].starts.size(), start % 2 == 0 ? 1u : 0u) << size << " " << start;
    }
  }
  // Matches may overlap: 100 equal bytes hold the two-byte pattern at 99 starts. Five are asked
  // for, so 0 to 4 are kept and more reports that others were left out.
  const std::vector<std::uint8_t> repeated(100, 0xAC);
  const std::uint8_t twoMarks[] = {0xAC, 0xAC};
  const BytePattern patterns[] = {{twoMarks, 0, 1, 5}};
  const PatternHits hits = findPatterns(repeated, patterns)[0];
  EXPECT_EQ(hits.starts, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(hits.more);
}

TEST(StructureSearch, WritesNumbersAsTheDataFilesDo) {
  // Each number is the start plus its table's step of 27, 40, 4 or 8: 0x259754 + 40 = 0x25977C.
  EXPECT_EQ(offsetsFileLine({0x254784, 0x259754, 0x25D7B4, 0x252BC8}),
            "&H25479F,&H25977C,&H25D7B8,&H252BD0");
  GameTables tables;
  tables.speciesNames = 0x245EE0;
  tables.nationalDex = 0x251FEE;
  EXPECT_EQ(tablesFileText(tables), "species_names=&H245EE0\r\nnational_dex=&H251FEE\r\n");
}

TEST(StructureSearch, ReadsTheWholeImageAndRefusesOneLargerThanACartridge) {
  testing::TempFolder folder;
  RomImage image(0x500003);
  // Marks the very last byte of an image of uneven size, so a read that stops at a block boundary
  // or drops the tail shows up.
  image.bytes[0x500002] = 0x5A;
  FileRomSource rom(image.writeTo(folder / "rom.gba"));
  EXPECT_EQ(readWholeImage(rom), image.bytes);
  image.writeTo(folder / "big.gba");
  // Grows the file on disk to one byte over the limit, without holding such an image in memory.
  std::filesystem::resize_file(folder / "big.gba", largestImage + 1);
  FileRomSource big(folder / "big.gba");
  EXPECT_THROW(readWholeImage(big), GameDataError);
}

} // namespace
} // namespace vendrel
