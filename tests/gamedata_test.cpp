// The games' species data without the window: record layouts walked by decoder and encoder,
// species read from a fixture ROM, names in the games' characters, game identification and the
// shipped tables files.

#include "gamedata/CharacterTable.h"
#include "gamedata/GameIdentity.h"
#include "gamedata/GameNames.h"
#include "gamedata/GameOffsets.h"
#include "gamedata/HexText.h"
#include "gamedata/NameList.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/SpeciesRecords.h"
#include "gamedata/TablesFile.h"
#include "numtext/NumberText.h"
#include "tests/fixture/SpeciesRom.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace vendrel {
namespace {

using namespace vendrel::testing;

// Every bit of a record belongs to exactly one field, so nothing of it is lost or read twice.
template <std::size_t N> void expectEveryBitOnce(std::span<const Field> fields) {
  // Counts for each bit of an N-byte record how many fields claim it. The fields must lie within N
  // bytes, since the count is indexed without a check.
  std::array<int, N * 8> owners{};
  for (const Field& field : fields) {
    ASSERT_TRUE(field.size == 1 || field.size == 2) << field.key;
    // A field may not reach past its one or two bytes; otherwise it would be counted in a
    // neighbour's bits below.
    ASSERT_LE(field.firstBit + field.bits, 8 * field.size) << field.key;
    // Bits are numbered from the low bit of the first byte, as in a little-endian word: bit 12 of
    // a two-byte field at offset 10 is 8 * 10 + 12 = 92, which is bit 4 of byte 11.
    for (int bit = 0; bit < field.bits; ++bit)
      ++owners[static_cast<std::size_t>(8 * field.offset + field.firstBit + bit)];
  }
  // A count of 0 is a bit that decoding would lose, 2 or more a bit that two fields would both
  // write.
  for (std::size_t bit = 0; bit < owners.size(); ++bit)
    EXPECT_EQ(owners[bit], 1) << "bit " << bit % 8 << " of byte " << bit / 8;
}

TEST(RecordLayout, EveryBitOfEachRecordBelongsToOneField) {
  // The sizes are those of single records: 28 bytes of base stats, 8 for one evolution (a species
  // has five, 40 bytes), 2 for a learnset word and 8 for the TM/HM bits.
  expectEveryBitOnce<28>(baseStatsFields);
  expectEveryBitOnce<8>(evolutionFields);
  expectEveryBitOnce<2>(learnsetWordFields);
  expectEveryBitOnce<8>(tmHmFields());
  // insert reports false in second for a key already there. Keys must be unique because values are
  // looked up by them, as in the expected map further down.
  std::set<std::string_view> keys;
  for (const Field& field : baseStatsFields)
    EXPECT_TRUE(keys.insert(field.key).second) << field.key;
}

// Encoding each field's decoded value into a zeroed record rebuilds the record, for records
// whose every bit is set and for a mixed pattern.
TEST(RecordLayout, EncodingTheDecodedFieldsRebuildsTheRecord) {
  // 0xA5 and 0x5A are complements, so between them each bit is checked once set and once clear.
  for (const std::uint8_t fill : {std::uint8_t{0xFF}, std::uint8_t{0xA5}, std::uint8_t{0x5A}}) {
    std::array<std::uint8_t, 28> record{};
    record.fill(fill);
    // Starts as zeros, so a bit that no field carries over stays clear and breaks the comparison.
    std::array<std::uint8_t, 28> rebuilt{};
    for (const Field& field : baseStatsFields)
      ASSERT_TRUE(encodeField(field, decodeField(field, record), rebuilt)) << field.key;
    EXPECT_EQ(rebuilt, record);
  }
  // Field 10 is the first EV yield, the two low bits of byte 10. The value 4 needs three bits and
  // must be refused with the byte untouched; 0 clears just those two bits, 0xFF to 0xFC.
  std::array<std::uint8_t, 28> record{};
  record[10] = 0xFF;
  EXPECT_FALSE(encodeField(baseStatsFields[10], 4, record)) << "an EV yield is 0-3";
  EXPECT_EQ(record[10], 0xFF);
  EXPECT_TRUE(encodeField(baseStatsFields[10], 0, record));
  EXPECT_EQ(record[10], 0xFC) << "only the field's bits change";
}

// A species whose fields hold differing values, including the bits without a game meaning, so that
// swapped or shifted fields show up in the decoding test.
FullSpecies knownSpecies() {
  FullSpecies species;
  species.baseStats = {45,   49,   50,   51,   65, 66, 12, 3,  190, 64, // stats .. base exp.
                       0x1B, 0xF9, 0x5A, 0x01, // EV word 0xF91B; item 1 = 0x015A
                       0xFF, 0x00,             // item 2 = 255
                       31,   20,   70,   3,    1,  7,  65, 34, 30,
                       0x83, // body colour 3, flip bit set
                       0xAB, 0xCD};
  // Each evolution is four little-endian words. The first reads method 7, parameter 94, target
  // 0x011A = 282 and a last word of 0x3412, which is filled to show that it is decoded too.
  species.evolutions = {7, 0, 94, 0, 0x1A, 0x01, 0x12, 0x34, // Item, Moon Stone, to 282
                        4, 0, 16, 0, 2,    0,    0,    0};
  // Bit 0 is TM01, so 0x21 sets machines 1 and 6. The last byte covers bits 56 to 63: 0xFE leaves
  // bit 56 clear, sets bit 57 for HM08 and the six bits after it.
  species.tmHm = {0x21, 0, 0, 0, 0, 0, 0, 0xFE}; // TM01, TM06; HM08 and bits 58-63 set
  return species;
}

// Goes the whole way from bytes in an image through a file on disk to decoded values, so it covers
// the reading of the tables as well as the field layouts.
TEST(SpeciesRecords, EveryFieldOfAKnownRecordDecodes) {
  SpeciesRom rom;
  rom.place(25, knownSpecies());
  TempFolder folder;
  FileRomSource source(rom.image.writeTo(folder / "rom.gba"));
  const TableStarts starts{rom.tables.baseStats, rom.tables.evolutions, rom.tables.learnsetPointers,
                           rom.tables.tmHm};
  const SpeciesRecord species = readSpecies(source, starts, 25);
  // The streamed message is evaluated only when the check fails, that is when the list has an
  // entry, so front is never called on an empty list.
  ASSERT_TRUE(species.unreadable.empty()) << species.unreadable.front();

  // The EV word 0xF91B splits from the low end into pairs of bits: 3, 2, 1, 0, 1, 2, leaving 0xF
  // on top. Byte 25, 0x83, splits into the colour 3 in its low seven bits and the flip bit above
  // them.
  const std::map<std::string_view, std::uint32_t> expected = {
      {"hp", 45},
      {"attack", 49},
      {"defense", 50},
      {"speed", 51},
      {"spAttack", 65},
      {"spDefense", 66},
      {"type1", 12},
      {"type2", 3},
      {"catchRate", 190},
      {"baseExperience", 64},
      {"evHp", 3},
      {"evAttack", 2},
      {"evDefense", 1},
      {"evSpeed", 0},
      {"evSpAttack", 1},
      {"evSpDefense", 2},
      {"evBits12To15", 0xF},
      {"item1", 0x15A},
      {"item2", 255},
      {"genderRatio", 31},
      {"eggCycles", 20},
      {"friendship", 70},
      {"growthRate", 3},
      {"eggGroup1", 1},
      {"eggGroup2", 7},
      {"ability1", 65},
      {"ability2", 34},
      {"safariFleeRate", 30},
      {"bodyColour", 3},
      {"flip", 1},
      {"byte26", 0xAB},
      {"byte27", 0xCD},
  };
  // Equal counts together with the lookup of each key below mean that no field goes unchecked and
  // no expected value is left over. A field missing from the map would make at throw.
  ASSERT_EQ(expected.size(), baseStatsFields.size());
  for (const Field& field : baseStatsFields)
    EXPECT_EQ(baseStatsValue(species, field), expected.at(field.key)) << field.key;

  EXPECT_EQ(evolutionValue(species, 0, evolutionFields[0]), 7u);
  EXPECT_EQ(evolutionValue(species, 0, evolutionFields[1]), 94u);
  EXPECT_EQ(evolutionValue(species, 0, evolutionFields[2]), 282u);
  EXPECT_EQ(evolutionValue(species, 0, evolutionFields[3]), 0x3412u);
  EXPECT_EQ(evolutionValue(species, 1, evolutionFields[0]), 4u);
  EXPECT_EQ(evolutionValue(species, 1, evolutionFields[2]), 2u);
  // The last of the five slots, which knownSpecies leaves empty, reads as method 0.
  EXPECT_EQ(evolutionValue(species, 4, evolutionFields[0]), 0u);

  // Collecting the set flags and comparing the whole set also proves the other machines unset.
  std::set<std::string_view> compatible;
  for (const Field& field : tmHmFields())
    if (field.coding == Coding::Flag && tmHmValue(species, field) == 1)
      compatible.insert(field.key);
  EXPECT_EQ(compatible, (std::set<std::string_view>{"TM01", "TM06", "HM08"}));
  // The field after the machine flags holds the bits that stand for no machine. All six are set,
  // which gives 0x3F.
  EXPECT_EQ(tmHmValue(species, tmHmFields()[machineCount]), 0x3Fu) << "bits 58-63";
}

TEST(SpeciesRecords, LearnsetsOfOneAndOfTwentyWordsAndBadPointers) {
  SpeciesRom rom;
  FullSpecies one;
  // A learnset word keeps the level above bit 9 and the move in the low nine bits, so this is move
  // 33 at level 1.
  one.learnset = {1 << 9 | 33};
  rom.place(1, one);
  FullSpecies twenty;
  // Levels rise from 5 to 100 and moves from 100 to 119. The last word, 100 << 9 | 119 = 51319,
  // still fits in 16 bits.
  for (std::uint16_t i = 0; i < 20; ++i)
    twenty.learnset.push_back(static_cast<std::uint16_t>((i + 1) * 5 << 9 | (100 + i)));
  rom.place(2, twenty);
  // Species 3 to 5 each get a different kind of bad pointer. This one lies below 0x08000000, where
  // cartridge addresses begin.
  rom.image.set(rom.tables.learnsetPointers + 4 * 3, {0x00, 0x00, 0x10, 0x07}); // 0x07100000
  rom.image.setPointer(rom.tables.learnsetPointers + 4 * 4, 0x3FFFFE); // past the file's end
  // A learnset that runs into the end of the file without an end marker.
  rom.image.setPointer(rom.tables.learnsetPointers + 4 * 5, 0x3FFFC);
  // The two words 0x0201 and 0x0403 fill the file's last four bytes, so the reader meets the end
  // of the file before any end marker.
  rom.image.set(0x3FFFC, {1, 2, 3, 4});
  TempFolder folder;
  FileRomSource source(rom.image.writeTo(folder / "rom.gba"));
  const TableStarts starts{rom.tables.baseStats, rom.tables.evolutions, rom.tables.learnsetPointers,
                           rom.tables.tmHm};

  const SpeciesRecord first = readSpecies(source, starts, 1);
  ASSERT_TRUE(first.learnsetRead);
  // The end marker is not part of the learnset: one stored move gives a list of one.
  ASSERT_EQ(first.learnset.size(), 1u);
  EXPECT_EQ(learnsetLevel(first.learnset[0]), 1u);
  EXPECT_EQ(learnsetMove(first.learnset[0]), 33u);
  EXPECT_EQ(first.learnsetOffset(), rom.learnsetStart(1));

  const SpeciesRecord second = readSpecies(source, starts, 2);
  ASSERT_TRUE(second.learnsetRead);
  EXPECT_EQ(second.learnset, twenty.learnset);
  EXPECT_EQ(learnsetLevel(second.learnset[19]), 100u);
  EXPECT_EQ(learnsetMove(second.learnset[19]), 119u);

  struct Bad {
    int id;
    const char* reason;
  };
  // A bad learnset must cost only the learnset: exactly one complaint is recorded, with the
  // fitting reason, and the base stats of the same species are still read.
  for (const Bad bad : {Bad{3, "is no cartridge address"}, Bad{4, "lies outside the file"},
                        Bad{5, "runs to the end of the file unended"}}) {
    const SpeciesRecord species = readSpecies(source, starts, bad.id);
    EXPECT_FALSE(species.learnsetRead) << bad.id;
    ASSERT_EQ(species.unreadable.size(), 1u) << bad.id;
    EXPECT_NE(species.unreadable[0].find(bad.reason), std::string::npos) << species.unreadable[0];
    EXPECT_TRUE(species.baseStats.has_value());
  }
}

// Offsets as messages and info write them: upper-case digits, padded to the digits asked for.
TEST(HexText, UpperCaseDigitsPaddedToTheWidth) {
  // The digits are a minimum, not a limit: 0xABCDEF keeps its six digits when two are asked for. A
  // negative value shows as its 64-bit two's complement, sixteen F digits for -1.
  const struct {
    std::int64_t value;
    int digits;
    const char* text;
  } cases[] = {{0, 1, "0x0"},
               {0x1BC, 1, "0x1BC"},
               {0xFF, 8, "0x000000FF"},
               {0xABCDEF, 2, "0xABCDEF"},
               {0x08000000, 8, "0x08000000"},
               {-1, 1, "0xFFFFFFFFFFFFFFFF"}};
  for (const auto& row : cases)
    EXPECT_EQ(hexText(row.value, row.digits), row.text);
}

// The tables read in a block each give every species what its own reads give: whole tables,
// learnsets good and bad, and a file that ends inside a table.
TEST(SpeciesRecords, ARangeReadsAsEachSpeciesAlone) {
  SpeciesRom rom;
  // The values depend on the species number, so a block read that is off by a record gives other
  // values than the single read. Learnset lengths run from 0 to 4, so empty ones are covered.
  for (int id = 0; id <= lastSpecies; ++id) {
    FullSpecies species;
    species.baseStats[0] = static_cast<std::uint8_t>(id);
    species.evolutions[4] = static_cast<std::uint8_t>(id % 7);
    species.tmHm[3] = static_cast<std::uint8_t>(id * 3);
    species.learnset.assign(static_cast<std::size_t>(id % 5), static_cast<std::uint16_t>(id));
    rom.place(id, species);
  }
  rom.image.set(rom.tables.learnsetPointers + 4 * 9, {0x00, 0x00, 0x10, 0x07}); // no address
  rom.image.setPointer(rom.tables.learnsetPointers + 4 * 10, 0x3FFFFE);         // past the end
  const TableStarts starts{rom.tables.baseStats, rom.tables.evolutions, rom.tables.learnsetPointers,
                           rom.tables.tmHm};
  // The end of whichever table lies last in the file. Stopping 100 bytes earlier cuts into that
  // table, so some species have records that are partly or wholly missing.
  const std::int64_t lastTableEnd =
      std::max({rom.tables.baseStats + 28 * 412, rom.tables.evolutions + 40 * 412,
                rom.tables.learnsetPointers + 4 * 412, rom.tables.tmHm + 8 * 412});
  TempFolder folder;
  for (const std::int64_t size :
       {static_cast<std::int64_t>(rom.image.bytes.size()), lastTableEnd - 100}) {
    SCOPED_TRACE(size);
    // The same image is cut down in place, so the sizes must go from larger to smaller: growing it
    // again would bring back zeros, not the lost bytes.
    rom.image.bytes.resize(static_cast<std::size_t>(size));
    FileRomSource source(rom.image.writeTo(folder / "rom.gba"));
    // Both bounds are included, so 0 to lastSpecies gives speciesCount records, and 25 to 25 below
    // gives one.
    const std::vector<SpeciesRecord> range = readSpeciesRange(source, starts, 0, lastSpecies);
    ASSERT_EQ(range.size(), static_cast<std::size_t>(speciesCount));
    for (int id = 0; id <= lastSpecies; ++id)
      EXPECT_EQ(range[static_cast<std::size_t>(id)], readSpecies(source, starts, id)) << id;
    EXPECT_EQ(readSpeciesRange(source, starts, 25, 25).front(), readSpecies(source, starts, 25));
  }
}

TEST(SpeciesRecords, TheCheckNamesTypesGrowthRatesTargetsAndUnreadableRecords) {
  SpeciesRom rom;
  FullSpecies odd;
  // Valid types are numbered from 0 to 17, so 18 is the smallest number to be refused.
  odd.baseStats[6] = 18;   // one past the 18 types
  odd.baseStats[19] = 6;   // growth rate
  // The target is the word at offset 4 of the evolution: 156 + 1 * 256 = 412, one past the last
  // species.
  odd.evolutions[4] = 156; // target 412
  odd.evolutions[5] = 1;
  rom.place(7, odd);
  TempFolder folder;
  FileRomSource source(rom.image.writeTo(folder / "rom.gba"));
  const TableStarts starts{rom.tables.baseStats, rom.tables.evolutions, rom.tables.learnsetPointers,
                           rom.tables.tmHm};
  // Species 6 was not touched, and it shows that the fixture's default data raises no complaint of
  // its own.
  EXPECT_TRUE(speciesDataProblems(readSpecies(source, starts, 6), 18).empty());
  const std::vector<std::string> problems = speciesDataProblems(readSpecies(source, starts, 7), 18);
  // An ASSERT, because the lines below index the list. In the messages the type's label comes
  // before its value, so "Type 1 18" is the field Type 1 with the value 18, and evolutions are
  // counted from 1.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "Type 1 18 is not below the type count 18");
  EXPECT_EQ(problems[1], "growth rate 6 is not below 6");
  EXPECT_EQ(problems[2], "evolution 1 leads to species 412, past 411");

  // The file ends at 0x40000, only 16 bytes after this start, too few for a record of 28. The
  // other tables keep their right starts, so the base stats alone are cut.
  const TableStarts pastTheEnd{0x3FFF0, starts.evolutions, starts.learnsetPointers, starts.tmHm};
  const SpeciesRecord cut = readSpecies(source, pastTheEnd, 0);
  EXPECT_FALSE(cut.baseStats.has_value());
  EXPECT_EQ(speciesDataProblems(cut, 18).front(),
            "base-stats record at 0x3FFF0 lies outside the file");
}

TEST(CharacterTable, DecodesNamesAsTheGamesShowThem) {
  struct Row {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* text;
    bool ended;
    int unknown;
  };
  const std::vector<Row> rows = {
      {"letters and digits", {0xC8, 0xC3, 0xCE, 0xD9, 0xE2, 0xA3, 0xFF, 0xC1}, "NITen2", true, 0},
      {"female sign", {0xC8, 0xC3, 0xBE, 0xC9, 0xCC, 0xBB, 0xC8, 0xB6, 0xFF}, "NIDORAN♀", true, 0},
      {"male sign", {0xC8, 0xB5, 0xFF}, "N♂", true, 0},
      {"e acute",
       {0xCA, 0xC9, 0xC5, 0x1B, 0x00, 0xBC, 0xBB, 0xC6, 0xC6, 0xFF},
       "POKé BALL",
       true,
       0},
      {"German letters", {0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0x15, 0xFF}, "ÄÖÜäöüß", true, 0},
      {"punctuation", {0xCE, 0xAE, 0xAD, 0xB4, 0xB8, 0xAB, 0xAC, 0xFF}, "T-.’,!?", true, 0},
      {"unknown byte", {0xBB, 0x40, 0xBC, 0xFF}, "A\\x40B", true, 1},
      {"no end", {0xBB, 0xBC}, "AB", false, 0},
      {"empty", {0xFF, 0xBB}, "", true, 0},
  };
  // Each row is checked in both directions. A byte without a character becomes four characters of
  // text, a backslash, x and two hex digits, and is counted; encoding turns these back into the
  // one byte.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const GameText decoded = decodeGameText(row.bytes);
    EXPECT_EQ(decoded.text, row.text);
    EXPECT_EQ(decoded.ended, row.ended);
    EXPECT_EQ(decoded.unknownBytes, row.unknown);
    // The same table encodes the text back into the bytes before the end.
    const auto encoded = encodeGameText(decoded.text);
    // An ASSERT, since the optional is dereferenced below.
    ASSERT_TRUE(encoded.has_value());
    std::vector<std::uint8_t> stored(row.bytes.begin(), row.bytes.end());
    // Bytes after the end byte are neither shown nor encoded again. Where a row has no end byte,
    // find returns the end of the list and all of its bytes are compared.
    const auto end = std::find(stored.begin(), stored.end(), 0xFF);
    EXPECT_EQ(*encoded, std::vector<std::uint8_t>(stored.begin(), end));
  }
  // A character the table lacks makes the whole encoding fail instead of being dropped or
  // replaced.
  EXPECT_FALSE(encodeGameText("Ω").has_value());
}

// Each test gets a new object of this class and so its own folder; files written by one test do
// not reach the next.
class GameIdentityTest : public ::testing::Test {
protected:
  TempFolder folder;
  // Must stay declared after folder: members are initialized in order of declaration, and this one
  // reads folder.
  std::filesystem::path inis = folder / "inis";
};

TEST_F(GameIdentityTest, StartsAreTheOffsetsFileNumbersLessTheStepToSpeciesOne) {
  SpeciesRom rom;
  writeCliInis(inis, rom.tables, &rom.names);
  FileRomSource source(rom.image.writeTo(folder / "rom.gba"));
  const Game game = identifyGame(source, inis);
  EXPECT_EQ(game.header.gameCode, "TEST");
  // The length is given because the title field is 12 bytes and ends in a zero here; without it
  // the string would stop after 11 characters.
  EXPECT_EQ(game.header.title, std::string("VENDRELTEST\0", 12));
  EXPECT_EQ(game.offsetsFile, inis / "TEST.ini");
  EXPECT_EQ(game.tablesFile, inis / "tables" / "TEST.ini");
  // The offsets file holds the numbers with their steps added, so equality with the fixture's
  // starts shows that the steps were taken off again.
  EXPECT_EQ(game.starts.baseStats, rom.tables.baseStats);
  EXPECT_EQ(game.starts.evolutions, rom.tables.evolutions);
  EXPECT_EQ(game.starts.learnsetPointers, rom.tables.learnsetPointers);
  EXPECT_EQ(game.starts.tmHm, rom.tables.tmHm);
  EXPECT_EQ(game.tables.speciesNames, rom.names.speciesNames);
  EXPECT_EQ(game.tables.itemCount, rom.names.itemCount);
  // The complement check of the header.
  unsigned sum = 0x19;
  // The header's check byte is the negated sum of the 29 bytes from 0xA0 to 0xBC and 0x19, cut to
  // 8 bits. A sum ending in 0x30 gives 0xD0. The sum is unsigned, so the negation wraps around in
  // a defined way.
  for (int offset = 0xA0; offset <= 0xBC; ++offset)
    sum += rom.image.at(offset);
  EXPECT_EQ(game.header.expectedComplement, static_cast<std::uint8_t>(-sum));
}

TEST_F(GameIdentityTest, RefusesAsLoadRomDoes) {
  struct Row {
    const char* name;
    std::string code;
    std::uint8_t version;
    std::string reason;
  };
  copyShippedInis(inis);
  // A line with two numbers instead of four: the file is found, but its record is incomplete.
  writeTextFile(inis / "BAD1.ini", "&H10,&H20\r\n");
  writeTextFile(inis / "TEST.ini", TestTables{}.offsetsFileText());
  std::filesystem::create_directories(inis / "tables");
  // TEST has a complete offsets file, so identification gets as far as the tables file, whose
  // second line names an unknown table. The message must give the file and that line.
  writeTextFile(inis / "tables" / "TEST.ini", "species_names=&H100\r\nspecies=1\r\n");
  // The reasons are parts of the expected messages. Revision 2 of BPRE is refused because the
  // shipped files stop at its revision 1; a known code alone is not enough. The code with a slash
  // and dots gets a message with the placeholder "<code>.ini" instead of a file name.
  const std::vector<Row> rows = {
      {"unknown code", "ZZZZ", 0,
       "has the game code \"ZZZZ\", for which the data folder holds no \"ZZZZ.ini\""},
      {"code of no letters", "B/..", 0, "no \"<code>.ini\""},
      {"missing revision", "BPRE", 2, "is revision 2 of game \"BPRE\""},
      {"incomplete offsets", "BAD1", 0, "is incomplete (a record needs four fields)"},
      {"bad tables file", "TEST", 0,
       "tables file \"" + (inis / "tables" / "TEST.ini").string() +
           "\" line 2: \"species\" is not a known table"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RomImage image(0x1000, row.code);
    // The byte at 0xBC of the header holds the revision.
    image.bytes[0xBC] = row.version;
    FileRomSource source(image.writeTo(folder / "rom.gba"));
    // Written out with try instead of EXPECT_THROW, because the text of the error is checked too.
    // ADD_FAILURE records the case where no error came.
    try {
      identifyGame(source, inis);
      ADD_FAILURE() << "identified";
    } catch (const GameDataError& error) {
      EXPECT_NE(std::string(error.what()).find(row.reason), std::string::npos) << error.what();
    }
  }
  // The cartridge header takes 0xC0 bytes, so this file is one byte too short to hold it.
  RomImage tooShort(0xBF);
  FileRomSource source(tooShort.writeTo(folder / "short.gba"));
  EXPECT_THROW(identifyGame(source, inis), GameDataError);
}

TEST_F(GameIdentityTest, ATablesFileWithAByteOrderMarkReads) {
  // Without skipping the mark, the first key would begin with its three bytes and not be
  // recognised. In the literal the letter s ends the last escape; a hex digit there would become
  // part of it.
  writeTextFile(folder / "tables.ini", "\xEF\xBB\xBFspecies_names=&H100\r\nitem_count=375\r\n");
  const GameTables tables = readGameTables(folder / "tables.ini");
  EXPECT_EQ(tables.speciesNames, 0x100);
  EXPECT_EQ(tables.itemCount, 375);
}

TEST_F(GameIdentityTest, TableSpansReadAsStartAndSize) {
  // Mixes hex and decimal numbers and puts spaces around the equals sign and the comma, all of
  // which must read alike.
  writeTextFile(folder / "tables.ini", "front_pics=&H2350AC,&HDC0\r\negg_moves = 100 , 20\r\n"
                                       "pokedex_entries=&H10,&H24\r\n");
  const GameTables tables = readGameTables(folder / "tables.ini");
  EXPECT_EQ(tables.frontPics, (TableSpan{0x2350AC, 0xDC0}));
  EXPECT_EQ(tables.eggMoves, (TableSpan{100, 20}));
  EXPECT_EQ(tables.pokedexEntries, (TableSpan{0x10, 0x24}));
  // Tables the file does not mention stay empty optionals; they do not become spans of size 0.
  EXPECT_FALSE(tables.backPics || tables.tutorMoves);
  writeTextFile(folder / "tables.ini", "palettes=&H100\r\n");
  try {
    readGameTables(folder / "tables.ini");
    ADD_FAILURE() << "read";
  } catch (const GameDataError& error) {
    // The message is compared in full: readGameTables gives only the line, and the name of the
    // file appears in the message that identifyGame raises.
    EXPECT_STREQ(error.what(), "line 1: palettes needs two numbers, start,size");
  }
}

// Names come from the ROM where the tables file gives a table that reads as names, and from
// the list files otherwise, saying why.
TEST_F(GameIdentityTest, NamesFromTheRomOrTheListsWithTheReason) {
  SpeciesRom rom;
  // The names must be in the image before writeTo saves it in the loop.
  rom.writeNameTables();
  NameTables shifted = rom.names;
  shifted.speciesNames -= 1;  // a byte early: species 1 reads the end byte of species 0
  // Ability names take 13 bytes each, so this moves the start by exactly one record. The records
  // still read as names; only the check of record 0 can notice the shift.
  shifted.abilityNames += 13; // ability 0 is no longer "-------"
  for (const bool good : {true, false}) {
    SCOPED_TRACE(good ? "right starts" : "shifted starts");
    writeCliInis(inis, rom.tables, good ? &rom.names : &shifted);
    FileRomSource source(rom.image.writeTo(folder / "rom.gba"));
    const Game game = identifyGame(source, inis);
    const GameNames names = loadGameNames(source, game, inis, true);
    // Moves, items and the dex keep their right starts in both rounds, so they come from the ROM
    // even when species and abilities fall back. The choice is made for each table by itself.
    EXPECT_EQ(*names.moves.name(354), "MOVE354");
    EXPECT_EQ(*names.items.name(19), "ITEM19");
    EXPECT_EQ(names.nationalDex.at(411), 411);
    if (good) {
      EXPECT_EQ(*names.species.name(25), "SPECIES25");
      EXPECT_EQ(*names.abilities.name(1), "ABILITY1");
      EXPECT_TRUE(names.origins[0].fromRom);
    } else {
      // A shifted table is given up as a whole: the shipped list supplies the names, and the
      // origin's note says what was wrong with the ROM's table.
      EXPECT_EQ(*names.species.name(25), "Pikachu");
      EXPECT_EQ(*names.abilities.name(1), "Stench");
      EXPECT_FALSE(names.origins[0].fromRom);
      EXPECT_NE(names.origins[0].note.find("reads no names"), std::string::npos);
      EXPECT_NE(names.origins[2].note.find("reads no names (record 0)"), std::string::npos);
    }
    // With false as the last argument the lists are used even in the round where the ROM's tables
    // are right.
    const GameNames lists = loadGameNames(source, game, inis, false);
    EXPECT_EQ(*lists.species.name(1), "Bulbasaur");
    // Item numbers are not positions in the list: the list skips some numbers, so entry 257 is
    // item 258, and a skipped number such as 256 has no name at all.
    EXPECT_EQ(*lists.items.name(258), "Yellow Scarf") << "entry 257 of the item chooser";
    EXPECT_EQ(lists.items.name(256), nullptr);
    EXPECT_EQ(*lists.moves.name(33), "Tackle");
  }
}

// Names kept in the game's text read as the same names given decoded: the count before any is
// decoded, the numbers before them unnamed, a name two numbers share standing for neither; a
// copy made before the first look reads the same.
TEST(NameList, NamesInTheGameTextReadAsTheDecodedNames) {
  const std::vector<std::uint8_t> text = {0xBB, 0xBC, 0xFF, 0x00,  // "AB"
                                          0xBC, 0xFF, 0x00, 0x00,  // "B"
                                          0xBB, 0xBC, 0xFF, 0xFF,  // "AB" again
                                          0xD5, 0xA2, 0xFF, 0x00}; // "a1"
  // Number 0 is given without a name, because the kept list below begins at number 1.
  const NameList decoded({std::nullopt, "AB", "B", "AB", "a1"});
  // Four bytes per name and 1 as the first number: number n is read at (n - 1) * 4, so "B" at byte
  // 4 is number 2. The 16 bytes hold four names, which with number 0 makes a size of 5.
  const NameList kept = NameList::ofGameText(text, 4, 1);
  EXPECT_EQ(kept.size(), decoded.size());
  // Copied before any name has been asked for, so the copy has to be able to decode the text for
  // itself.
  const NameList copy = kept;
  for (const NameList* list : {&kept, &copy}) {
    EXPECT_EQ(list->name(0), nullptr);
    EXPECT_EQ(list->name(5), nullptr);
    for (std::uint32_t value = 1; value < 5; ++value) {
      EXPECT_EQ(*list->name(value), *decoded.name(value)) << value;
      EXPECT_EQ(list->cell(value), decoded.cell(value)) << value;
    }
    // Numbers 1 and 3 are both "AB". A cell showing that name could not be turned back into one
    // number, so it shows the number itself.
    EXPECT_EQ(list->cell(1), "1") << "a shared name stands for no number";
    EXPECT_EQ(list->valueOf("B"), 2U);
    EXPECT_FALSE(list->isUnique("AB"));
    EXPECT_EQ(list->valueOf("C"), std::nullopt);
  }
  // An empty list answers each question with nothing; no call needs a check beforehand.
  EXPECT_EQ(NameList().size(), 0U);
  EXPECT_EQ(NameList().name(0), nullptr);
  EXPECT_EQ(NameList().valueOf("AB"), std::nullopt);
}

// "<code>.ini" or "<code>_rev<N>.ini" with a code of four capital letters or digits.
bool isOffsetsFileName(const std::string& name) {
  const auto codeCharacter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  // "AXPD.ini" has 8 characters, the shortest name allowed. The length is tested first, since the
  // range of four characters must exist before it is walked.
  if (name.size() < 8 || !std::all_of(name.begin(), name.begin() + 4, codeCharacter))
    return false;
  const std::string rest = name.substr(4);
  if (rest == ".ini")
    return true;
  // "_rev" and ".ini" take 8 characters, so more than 8 means at least one digit. The first
  // character after "_rev" that is no digit must be the dot: in "_rev12.ini" it is at 6, which is
  // 10 - 4.
  return rest.size() > 8 && rest.compare(0, 4, "_rev") == 0 &&
         rest.compare(rest.size() - 4, 4, ".ini") == 0 &&
         rest.find_first_not_of("0123456789", 4) == rest.size() - 4;
}

TEST(ShippedTables, EveryOffsetsFileHasATablesFileThatReads) {
  const std::filesystem::path inis{VENDREL_SHIPPED_INIS};
  int games = 0;
  // Filled in the loop and compared only afterwards, because a directory is listed in no fixed
  // order and a revision may come before the first release.
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> starts; // base stats, names
  for (const auto& entry : std::filesystem::directory_iterator(inis)) {
    const std::string name = entry.path().filename().string();
    if (!isOffsetsFileName(name))
      continue;
    ++games;
    SCOPED_TRACE(name);
    const GameTables tables = readGameTables(tablesFileFor(entry.path()));
    EXPECT_TRUE(tables.speciesNames && tables.moveNames && tables.abilityNames &&
                tables.nationalDex && tables.items && tables.itemCount && tables.freeSpace);
    // An ASSERT, because these spans are dereferenced below.
    ASSERT_TRUE(tables.frontPics && tables.backPics && tables.palettes && tables.shinyPalettes &&
                tables.eggMoves && tables.pokedexEntries);
    // The tutors' tables are FireRed's, LeafGreen's and Emerald's only.
    const bool tutors = name[0] == 'B';
    ASSERT_EQ(tables.tutorMoves.has_value(), tutors);
    ASSERT_EQ(tables.tutorCompatibility.has_value(), tutors);
    // The games keep the move names right after the 412 species names.
    EXPECT_EQ(*tables.moveNames - *tables.speciesNames, 412 * 11);
    // No table overlaps another, nor one of the four species tables of the offsets file.
    const GameOffsets offsets = readGameOffsets(entry.path());
    ASSERT_EQ(offsets.outcome, OffsetsRead::Complete);
    // The steps lead back to the record of species 0. For base stats it is 27, not the record size
    // 28, because the file's number points one byte before the record of species 1.
    const std::int64_t baseStats = textToWholeNumber(offsets.bases.baseStats) - 27;
    const std::int64_t evolutions = textToWholeNumber(offsets.bases.evolutions) - 40;
    const std::int64_t pointers = textToWholeNumber(offsets.bases.learnsetPointers) - 4;
    const std::int64_t tmHm = textToWholeNumber(offsets.bases.tmHm) - 8;
    // Pairs of start and size in bytes. The dex has 411 entries, not 412, because it has none for
    // species 0.
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges = {
        {*tables.speciesNames, 412 * 11},
        {*tables.moveNames, 355 * 13},
        {*tables.abilityNames, 78 * 13},
        {*tables.nationalDex, 411 * 2},
        {*tables.items, *tables.itemCount * 44},
        {baseStats, 412 * 28},
        {evolutions, 412 * 40},
        {pointers, 412 * 4},
        {tmHm, 412 * 8}};
    for (const std::optional<TableSpan>& span :
         {tables.frontPics, tables.backPics, tables.palettes, tables.shinyPalettes, tables.eggMoves,
          tables.tutorMoves, tables.tutorCompatibility, tables.pokedexEntries}) {
      // The tutor tables are absent in the games whose code begins with A, so only spans that
      // exist are added.
      if (span)
        ranges.emplace_back(span->start, span->size);
    }
    for (const std::optional<TableSpan>& pictures :
         {tables.frontPics, tables.backPics, tables.palettes, tables.shinyPalettes})
      EXPECT_EQ(pictures->size, pictureTableEntries * pictureRecordSize);
    // Sorted by start, it is enough to compare neighbours: if each range ends before or at the
    // start of the next, no two overlap. Touching is allowed, as the move names begin right where
    // the species names end.
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i)
      EXPECT_LE(ranges[i - 1].first + ranges[i - 1].second, ranges[i].first)
          << std::hex << ranges[i - 1].first << " overlaps " << ranges[i].first;
    EXPECT_LT(tables.freeSpace->first, tables.freeSpace->second);
    // With no overlaps, the range that starts last also ends last, so this puts the free space
    // behind all of the tables.
    EXPECT_GT(tables.freeSpace->first, ranges.back().first + ranges.back().second);
    starts[name.substr(0, name.size() - 4)] = {baseStats, *tables.speciesNames};
  }
  // Makes sure the loop really saw the shipped games; without it a wrong folder or a too strict
  // name filter would pass with nothing checked.
  EXPECT_EQ(games, 15);
  // A revision moves the species names by as much as the base stats, as one build of the game
  // shifts its data in one piece.
  for (const auto& [name, start] : starts) {
    // A name of four characters is the first release itself, which the revisions are measured
    // against.
    if (name.size() == 4)
      continue;
    SCOPED_TRACE(name);
    // "AXPD_rev1" is compared with "AXPD". A revision without its first release would make at
    // throw and fail the test.
    const auto& first = starts.at(name.substr(0, 4));
    EXPECT_EQ(start.second - first.second, start.first - first.first);
  }
}

} // namespace
} // namespace vendrel
