// vendrel-cli import of the CSV sheets of other layouts than the clean one, and --repoint of
// their learnsets: an unchanged export gives the same bytes, an edit of each field that only
// another layout has lands where the game reads it, sheets of another layout and values out of
// range are refused before any byte, and a grown 3- or 4-byte list moves into the free space
// given, in its own format, with its pointer written after it.

#include "tests/fixture/CliRun.h"
#include "tests/fixture/RowName.h"
#include "tests/fixture/SpeciesRomExpanded.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <functional>

namespace vendrel {
namespace {

using namespace vendrel::testing;

// A fixture image written with its data folder, and its CSV export.
struct Exported {
  // Members are initialised in the order they are declared, so folder comes first: inis and sheets
  // are paths built from it. It is also destroyed last, after everything that points into it.
  TempFolder folder;
  std::filesystem::path inis = folder / "inis";
  std::filesystem::path rom;
  std::filesystem::path sheets = folder / "sheets";

  // The inis have to be on disk before the export runs, because cli() hands their folder to each
  // run. The check on the export is an EXPECT since gtest's ASSERT macros return from the function
  // and do not compile in a constructor; a failed export therefore marks the test failed but lets
  // its body go on.
  explicit Exported(const SpeciesRom& made, const std::string& gameCode = "BPRE") {
    writeCliInis(inis, made.tables, &made.names, gameCode);
    rom = made.image.writeTo(folder / "hack.gba");
    const CliRun run = cli({"export", rom.string(), "--format", "csv", "--out", sheets.string()});
    EXPECT_EQ(run.status, 0) << run.err;
  }
  CliRun cli(const std::vector<std::string>& arguments) const { return runCli(arguments, inis); }
  // Takes the arguments by value because it puts "import" and the ROM path in front of them. The
  // caller gives what follows: sheets or a document first, then options.
  CliRun import(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"import", rom.string()});
    return cli(arguments);
  }
};

// The lines of a text, each without its line end.
std::vector<std::string> linesOf(const std::string& text) {
  // A line end at the end of the text adds no empty last line: "a\r\nb\r\n" gives "a" and "b". An
  // empty line in the middle is kept as an empty string, so line numbers stay those of the file.
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(at, end - at);
    // The carriage return is dropped here because rewrite() puts "\r\n" after each line; kept, it
    // would be doubled on every rewrite and would cling to the last cell of the row.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

// Splits at each comma and knows no quoting, so it suits sheets whose cells hold no commas. Empty
// cells are kept ("1,,5" gives three), and an empty line gives one empty cell, so front() can be
// called on any result.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = line.find(',', at);
    // With no comma left, comma is npos and the count is far larger than the line; substr then
    // stops at the end of the line, which gives the last cell whole.
    cells.push_back(line.substr(at, comma - at));
    if (comma == std::string::npos)
      return cells;
    at = comma + 1;
  }
}

// The inverse of cellsOf: splitting a line and joining its cells again gives the same text, so a
// row in which one cell was set differs in that cell alone.
std::string joined(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i)
    line += (i == 0 ? "" : ",") + cells[i];
  return line;
}

// Rewrites a sheet: change(lines) gets its lines, the header first.
void rewrite(const std::filesystem::path& file,
             const std::function<void(std::vector<std::string>&)>& change) {
  // The whole file is read before it is opened again, since opening it with trunc empties it.
  // Binary mode keeps "\r\n" as these two bytes on Windows too, where text mode would add a second
  // carriage return.
  std::vector<std::string> lines = linesOf(fileText(file));
  change(lines);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines)
    out << line << "\r\n";
}

// Sets the cell of the column headed `caption` (or "caption ...") in the row of species `id`
// whose third cell is `key` (a slot or position; "" for a sheet of one row per species).
void setCell(const std::filesystem::path& file, int id, const std::string& key,
             const std::string& caption, const std::string& value) {
  // ASSERT_LT and FAIL return from this lambda, not from setCell or the test. A wrong caption or
  // row thus marks the test failed, the sheet is written back with its lines unchanged, and the
  // test goes on.
  rewrite(file, [&](std::vector<std::string>& lines) {
    const std::vector<std::string> header = cellsOf(lines.front());
    // The header's size stands for "not found" until a caption matches. The space in the second
    // comparison keeps a caption from matching a longer word: "TM070" finds a column headed "TM070
    // ..." but not one headed "TM0701".
    std::size_t column = header.size();
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == caption || header[i].rfind(caption + " ", 0) == 0)
        column = i;
    ASSERT_LT(column, header.size()) << caption;
    // The header is walked too but cannot match, because its first cell is not a number. The
    // search stops at the first row that fits, so with an empty key it is the first row of the
    // species that changes.
    for (std::string& line : lines) {
      std::vector<std::string> cells = cellsOf(line);
      if (cells.front() == std::to_string(id) && (key.empty() || cells.at(2) == key)) {
        cells[column] = value;
        line = joined(cells);
        return;
      }
    }
    FAIL() << "no row " << id << " " << key << " in " << file;
  });
}

// An offset as messages write it: 0x and upper-case hex digits.
std::string hexOf(std::int64_t value) {
  // Room for the longest result: "0x", sixteen digits and the closing zero are 19 characters.
  // There is no padding, so 0x1F00000 comes out with its seven digits.
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// Writes the low byte first, as the game's processor reads a halfword: 513 is 0x0201 and becomes
// the bytes 01 02. Both bytes are replaced, so a small value also clears the high byte.
void setHalfword(std::vector<std::uint8_t>& bytes, std::int64_t at, std::uint16_t value) {
  bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
  bytes[static_cast<std::size_t>(at) + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The image is held as a function and not as a finished ROM, so that the table costs nothing at
// program start and each test builds its own image when it runs.
struct LayoutRow {
  const char* what;
  std::function<SpeciesRom()> image;
};

// The expanded fixtures also return the offsets of their tables, which this suite does not need,
// so the lambdas pass on just their rom. The eight-evolution function already fits the type and is
// named directly.
const LayoutRow layoutRows[] = {
    {"expanded 32 MiB", [] { return expandedFireRed().rom; }},
    {"eight evolutions in 16 MiB", eightEvolutionsFireRed},
    {"four-byte learnsets", [] { return expandedFireRed(fourByteShape(1200)).rom; }},
};

// gtest finds this by the namespace of its argument, so it has to stay beside LayoutRow. Without
// it a failing test would print the row as raw bytes.
void PrintTo(const LayoutRow& row, std::ostream* out) {
  *out << row.what;
}

// Needs no members: each test gets its layout from GetParam() and builds its image and sheets
// itself.
class LayoutSheets : public ::testing::TestWithParam<LayoutRow> {};

// The export's sheets, as a folder and as files, import into the same bytes.
TEST_P(LayoutSheets, AnUnchangedExportImportsToTheSameBytes) {
  const Exported exported(GetParam().image());
  // Read before the first import, so that both results below are compared with the ROM as it was
  // exported.
  const std::vector<std::uint8_t> bytes = readFileBytes(exported.rom);
  const std::filesystem::path result = exported.folder / "result.gba";
  const CliRun folder = exported.import({exported.sheets.string(), "--out", result.string()});
  ASSERT_EQ(folder.status, 0) << folder.err;
  // With --out the result file is written even when nothing changed, so the message ends in
  // "written to". The in-place run below has the same zero counts but reports that there is
  // nothing to write.
  EXPECT_NE(folder.out.find(" rows, 0 species changed, 0 bytes; written to"), std::string::npos)
      << folder.out;
  EXPECT_EQ(readFileBytes(result), bytes);
  std::vector<std::string> files = {"import", exported.rom.string()};
  // The four sheets are named one by one without game.csv, which the folder import finds beside
  // them. Sheets given as files are thus accepted without the file that names the game.
  for (const char* name : {"species.csv", "evolutions.csv", "learnsets.csv", "tmhm.csv"})
    files.push_back((exported.sheets / name).string());
  files.insert(files.end(), {"--in-place"});
  const CliRun each = exported.cli(files);
  ASSERT_EQ(each.status, 0) << each.err;
  EXPECT_NE(each.out.find("0 species changed, 0 bytes; nothing to write"), std::string::npos)
      << each.out;
  EXPECT_EQ(readFileBytes(exported.rom), bytes);
}

// Each field that only another layout has, edited in the sheets of an expanded image and
// imported into it, lands where the game reads it and changes no other byte: a slot past the
// clean five (method, level and a target past the clean species), a slot's fourth halfword,
// the hidden ability, a TM/HM column past the clean 58, a learnset entry's level and a move past
// 255 in its 3- or 4-byte format.
TEST(LayoutSheetEdits, EachNewFieldLandsWhereTheGameReadsIt) {
  // The two shapes differ in the size of a learnset entry, three bytes or four, so the same edits
  // are checked in both formats. The trace puts that size into the message of a failing check.
  for (const ExpandedShape& shape : {ExpandedShape{}, fourByteShape(1200)}) {
    SCOPED_TRACE(shape.learnsetBytes);
    const ExpandedRom made = expandedFireRed(shape);
    const Exported exported(made.rom);
    // Starts as the exported ROM and gets each edit by hand at the offset the fixture gives, next
    // to the same edit in the sheets. Comparing whole files at the end then shows both a field in
    // the wrong place and a stray byte elsewhere.
    std::vector<std::uint8_t> expected = readFileBytes(exported.rom);
    const std::filesystem::path& sheets = exported.sheets;
    // A slot past the fifth that the shape really has: 12 where there are sixteen slots for each
    // species, otherwise 7.
    const int slot = shape.evolutions == 16 ? 12 : 7;
    const std::string slotText = std::to_string(slot);
    setCell(sheets / "evolutions.csv", 1, slotText, "Method", "4");
    setCell(sheets / "evolutions.csv", 1, slotText, "Parameter", "30");
    setCell(sheets / "evolutions.csv", 1, slotText, "Target", "1100");
    // 513 has two different bytes, 01 and 02, so a halfword written high byte first, or just as
    // its low byte, would not match.
    setCell(sheets / "evolutions.csv", 1, "1", "Bytes 6-7", "513");
    // The evolutions of species 1. A slot takes 8 bytes, so with 16 slots a species takes 128, and
    // species 1 begins 128 bytes into the table. Slot 12 then begins 8 * 11 = 88 bytes further on,
    // with its method at 0, parameter at 2, target at 4 and the fourth halfword at 6.
    const std::int64_t block = made.at.evolutions + std::int64_t{8} * shape.evolutions;
    setHalfword(expected, block + 8 * (slot - 1), 4);
    setHalfword(expected, block + 8 * (slot - 1) + 2, 30);
    setHalfword(expected, block + 8 * (slot - 1) + 4, 1100);
    setHalfword(expected, block + 6, 513);
    // A base-stats record is 28 bytes long, so adding 28 passes species 0. The hidden ability is
    // byte 0x1A, that is 26, of the record, the one the clean layout's sheet shows as "Byte 26".
    const std::int64_t hidden = made.at.baseStats + 28 + 0x1A;
    // Takes 77, the highest ability of this image, unless the byte already holds it. The edit is
    // then a real change whatever the fixture put there, and a column that was ignored cannot
    // pass.
    const std::uint8_t ability = expected[static_cast<std::size_t>(hidden)] == 77 ? 76 : 77;
    setCell(sheets / "species.csv", 1, "", "Hidden ability", std::to_string(ability));
    expected[static_cast<std::size_t>(hidden)] = ability;
    // One row of flags for each species, tmHmRow bytes wide, so one row in is species 1.
    const std::int64_t machines = made.at.tmHm + shape.tmHmRow;
    // TM070 is flag 69 counted from 0: 69 / 8 is byte 8 and 69 % 8 is bit 5, which is 0x20. Were
    // the bit already set, the edit below would change nothing and prove nothing.
    ASSERT_EQ(expected[static_cast<std::size_t>(machines + 8)] & 0x20, 0); // TM070 is off
    setCell(sheets / "tmhm.csv", 1, "", "TM070", "1");
    expected[static_cast<std::size_t>(machines + 8)] |= 0x20;
    setCell(sheets / "learnsets.csv", 1, "1", "Level", "9");
    setCell(sheets / "learnsets.csv", 1, "1", "Move", "350");
    // Both formats begin an entry with the move as a halfword and have the level from byte 2 on.
    // 350 is 0x015E, so it needs the high byte of the move. In a 4-byte entry, byte 3 is the
    // level's high byte and stays as it was, since 9 fits in the low one.
    const std::int64_t entry = made.learnsetStarts[1];
    setHalfword(expected, entry, 350);
    expected[static_cast<std::size_t>(entry + 2)] = 9;
    const std::filesystem::path result = exported.folder / "result.gba";
    const CliRun run = exported.import({sheets.string(), "--out", result.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The space before the 1 matters: without it, a count such as 11 or 21 would match as well.
    // All edits above belong to species 1, so they count as one species.
    EXPECT_NE(run.out.find(" 1 species changed, "), std::string::npos) << run.out;
    EXPECT_EQ(readFileBytes(result), expected);
  }
}

// The eight-evolution layout's slots 6 to 8 and their fourth halfword, from its sheet.
TEST(LayoutSheetEdits, EightEvolutionSlotsLandWhereTheGameReadsThem) {
  const Exported exported(eightEvolutionsFireRed());
  std::vector<std::uint8_t> expected = readFileBytes(exported.rom);
  const std::filesystem::path evolutions = exported.sheets / "evolutions.csv";
  // The method and parameter of these slots are left alone, so the edit also shows that a slot's
  // other halfwords keep their values when its target and last halfword change.
  for (int slot = 6; slot <= 8; ++slot) {
    setCell(evolutions, 2, std::to_string(slot), "Target", std::to_string(140 + slot));
    setCell(evolutions, 2, std::to_string(slot), "Bytes 6-7", std::to_string(slot));
    // Eight slots of 8 bytes make 64 for each species, so species 2 begins at 128. Slot 6 is 8 * 5
    // = 40 bytes further, at 168 from the start of the table.
    const std::int64_t at = eightEvolutionsAt + 64 * 2 + 8 * (slot - 1);
    setHalfword(expected, at + 4, static_cast<std::uint16_t>(140 + slot));
    setHalfword(expected, at + 6, static_cast<std::uint16_t>(slot));
  }
  const CliRun run = exported.import({evolutions.string(), "--in-place", "--no-backup"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Three slots with two halfwords each are six halfwords. The new values, 146 to 148 and 6 to 8,
  // all fit in a low byte and the high bytes stay as they were, so one byte of each changes and
  // the count is 6, not 12.
  EXPECT_NE(run.out.find("1 species changed, 6 bytes; written in place"), std::string::npos)
      << run.out;
  EXPECT_EQ(readFileBytes(exported.rom), expected);
}

// A row of species 1 added to learnsets.csv: its list grows by one entry.
void addLearnsetRow(const std::filesystem::path& sheets, const std::string& cells) {
  // The new row takes its name cell from the first row of species 1, and the caller's text
  // supplies the rest: "6,60,5" is position 6, level 60, move 5. It goes to the end of the sheet,
  // away from the species' other rows.
  rewrite(sheets / "learnsets.csv", [&](std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      const std::vector<std::string> row = cellsOf(line);
      if (row.front() == "1") {
        // Adding to the vector may move its lines and leave the loop's iterators pointing nowhere,
        // so the function has to return straight after it.
        lines.push_back("1," + row[1] + "," + cells);
        return;
      }
    }
  });
}

// Sheets of another layout, values out of the layout's ranges and a list that needs space it
// was not given are refused before any byte, each with its message.
TEST(LayoutSheetRefusals, EachIsRefusedWithItsReasonAndNothingWritten) {
  // The three ROMs stay the same objects through all rows. This works because a refused import
  // leaves its ROM as it was, which the loop at the end checks for all three after each row.
  const Exported expanded(expandedFireRed().rom);
  const Exported clean(cleanFireRed(sixteenMiB));
  const Exported eight(eightEvolutionsFireRed());
  const std::vector<const Exported*> roms = {&expanded, &clean, &eight};
  std::vector<std::vector<std::uint8_t>> bytes;
  for (const Exported* rom : roms)
    bytes.push_back(readFileBytes(rom->rom));
  // Each row names the ROM to import into, a function that prepares the sheets, and a piece of the
  // error text to look for. The function gets a copy of the expanded sheets; rows that need the
  // clean sheets ignore it and take the files of the clean export.
  const struct {
    const char* what;
    const Exported& into;
    // Changes a copy of the expanded sheets; returns the import's files and options.
    std::function<std::vector<std::string>(const std::filesystem::path&)> arguments;
    const char* message;
  } rows[] = {
      {"the clean species.csv", expanded,
       [&](const std::filesystem::path&) {
         return std::vector<std::string>{(clean.sheets / "species.csv").string()};
       },
       "species.csv: row 1, column \"Byte 26\": the sheet is of the clean layout, and this "
       "ROM's layout differs (expanded"},
      {"the clean evolutions.csv", eight,
       [&](const std::filesystem::path&) {
         return std::vector<std::string>{(clean.sheets / "evolutions.csv").string()};
       },
       "evolutions.csv: row 1: without a \"Bytes 6-7\" column the sheet is of the clean layout, "
       "and this ROM's layout differs"},
      {"the clean tmhm.csv", expanded,
       [&](const std::filesystem::path&) {
         // The expected text stops inside the column's caption, so it pins the file, the row and
         // the column but not the wording of the reason.
         return std::vector<std::string>{(clean.sheets / "tmhm.csv").string()};
       },
       "tmhm.csv: row 1, column \"TM01"},
      {"the expanded species.csv into the clean ROM", clean,
       [](const std::filesystem::path& sheets) {
         return std::vector<std::string>{(sheets / "species.csv").string()};
       },
       "species.csv: row 1, column \"Hidden ability\": is a column of another layout's sheet; "
       "this ROM has the clean layout"},
      {"the expanded tmhm.csv into the eight-evolution ROM", eight,
       [](const std::filesystem::path& sheets) {
         // The eight-evolution ROM differs from the clean one in its evolutions alone as far as
         // this sheet goes: a TM/HM column of the expanded sheet is foreign to it too, and the
         // message gives both the clean base and what differs.
         return std::vector<std::string>{(sheets / "tmhm.csv").string()};
       },
       "tmhm.csv: row 1, column \"TM001 MOVE1\": is a column of another layout's sheet, and this "
       "ROM's layout differs (clean: 412 species, 8 evolutions per species"},
      {"a hidden ability past the list", expanded,
       [](const std::filesystem::path& sheets) {
         // The first value past the range. The highest one allowed, 77, is written by the tests
         // that expect success.
         setCell(sheets / "species.csv", 1, "", "Hidden ability", "78");
         return std::vector<std::string>{sheets.string()};
       },
       "column \"Hidden ability\": \"78\" is not an ability from 0 to 77"},
      {"a TM/HM column past the TM move list", expanded,
       [](const std::filesystem::path& sheets) {
         // Renaming the last header cell is enough, since a column is known by its caption. The
         // rows below keep their cells, and the message points at row 1, the header.
         rewrite(sheets / "tmhm.csv", [](std::vector<std::string>& lines) {
           std::vector<std::string> header = cellsOf(lines.front());
           header.back() = "TM121";
           lines.front() = joined(header);
         });
         return std::vector<std::string>{sheets.string()};
       },
       "tmhm.csv: row 1, column \"TM121\": is past the 120 entries of this ROM's TM move list"},
      {"an evolution slot past the layout's", expanded,
       [](const std::filesystem::path& sheets) {
         // The third cell is both what setCell looks for and what it changes here: the row is
         // found as slot 16, the last of the layout, and turned into slot 17.
         setCell(sheets / "evolutions.csv", 1, "16", "Slot", "17");
         return std::vector<std::string>{sheets.string()};
       },
       "column \"Slot\": \"17\" is not a slot from 1 to 16"},
      {"a target past the layout's species", expanded,
       [](const std::filesystem::path& sheets) {
         // Ids count from 0, so the 1268 species of this layout end at 1267 and the count itself
         // is the first number refused.
         setCell(sheets / "evolutions.csv", 1, "3", "Target", "1268");
         return std::vector<std::string>{sheets.string()};
       },
       "column \"Target\": \"1268\" is not a species from 0 to 1267"},
      {"a level past 100", expanded,
       [](const std::filesystem::path& sheets) {
         setCell(sheets / "learnsets.csv", 1, "2", "Level", "101");
         return std::vector<std::string>{sheets.string()};
       },
       "column \"Level\": \"101\" is not a level from 0 to 100"},
      {"a row given twice", expanded,
       [](const std::filesystem::path& sheets) {
         // The name goes first because setCell finds the row by its ID, and after the second call
         // no row has ID 2. Giving it the name of species 1 as well leaves the repetition as the
         // thing to refuse. The header is row 1 and species 1 is row 2, so the repeated one is row
         // 3.
         setCell(sheets / "species.csv", 2, "", "Name", "BULBASAUR");
         setCell(sheets / "species.csv", 2, "", "ID", "1");
         return std::vector<std::string>{(sheets / "species.csv").string()};
       },
       "row 3: species 1, base stats, is given twice: here and at"},
      {"the sheets of another game", expanded,
       [](const std::filesystem::path& sheets) {
         rewrite(sheets / "game.csv", [](std::vector<std::string>& lines) {
           std::vector<std::string> cells = cellsOf(lines.at(1));
           cells.front() = "BPGE";
           lines[1] = joined(cells);
         });
         return std::vector<std::string>{sheets.string()};
       },
       "game.csv: row 2: the file is of another game or version than the ROM"},
      {"a grown list without --repoint", expanded,
       [](const std::filesystem::path& sheets) {
         // The list of species 1 has five entries, so position 6 makes it longer than the space it
         // lies in. No option permits moving it, and the import stops.
         addLearnsetRow(sheets, "6,60,5");
         return std::vector<std::string>{sheets.string()};
       },
       "learnsets.csv: species 1: the learnset cannot be written where it lies at "},
      {"--repoint without --free-space", expanded,
       [](const std::filesystem::path& sheets) {
         addLearnsetRow(sheets, "6,60,5");
         return std::vector<std::string>{sheets.string(), "--repoint"};
       },
       "--repoint needs --free-space START-END"},
      {"a JSON document with CSV sheets", expanded,
       [&](const std::filesystem::path& sheets) {
         // The document is exported from the same ROM and so would be accepted alone; it is the
         // mixture with a sheet that is refused. It is made inside this row's copy of the sheets,
         // so other rows do not see it.
         const std::filesystem::path document = sheets / "hack.json";
         EXPECT_EQ(
             expanded.cli({"export", expanded.rom.string(), "--out", document.string()}).status, 0);
         return std::vector<std::string>{document.string(), (sheets / "species.csv").string()};
       },
       "hack.json: a JSON document and CSV sheets are imported into this ROM's layout one kind at "
       "a time"},
      {"free space past what a pointer reaches", expanded,
       [](const std::filesystem::path& sheets) {
         // The end of the range is exclusive, and 0x2000000 is 32 MiB, the most the cartridge's
         // address range holds. An end at 0x2000000 is accepted in the shared-list test below, so
         // 0x2000001 is the first one refused.
         addLearnsetRow(sheets, "6,60,5");
         return std::vector<std::string>{sheets.string(), "--repoint", "--free-space",
                                         "0x1F00000-0x2000001"};
       },
       "--free-space 0x1F00000-0x2000001: the end 0x2000001 lies past 0x2000000, beyond what a "
       "pointer of the game reaches"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row edits its own copy, so no change leaks into the next row or into the export. The
    // folder is named after the row's text, which therefore has to differ from row to row: copying
    // onto files that already exist is an error.
    const std::filesystem::path sheets = expanded.folder / rowName(row.what);
    std::filesystem::copy(expanded.sheets, sheets);
    std::vector<std::string> arguments = row.arguments(sheets);
    // With --in-place an import that was wrongly accepted would overwrite the ROM itself, where
    // the byte comparison below sees it.
    arguments.insert(arguments.end(), {"--in-place"});
    const CliRun run = row.into.import(arguments);
    EXPECT_NE(run.status, 0);
    // The message is looked for on the error output, and the standard output has to stay empty, so
    // a refused import reports no result at all.
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    for (std::size_t rom = 0; rom < roms.size(); ++rom)
      EXPECT_EQ(readFileBytes(roms[rom]->rom), bytes[rom]);
  }
}

// The JSON export of a fixture image, as a document to change and write back.
struct ExportedJson {
  Exported exported;
  nlohmann::json document;

  // Without --format and --out the export prints JSON to standard output, which is parsed here. If
  // the export failed and printed nothing, parse throws and the test ends there.
  explicit ExportedJson(const SpeciesRom& made) : exported(made) {
    const CliRun run = exported.cli({"export", exported.rom.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    document = nlohmann::json::parse(run.out);
  }
  // The document with change(document) made, written to a file of its own.
  std::string edited(const std::string& name,
                     const std::function<void(nlohmann::json&)>& change) const {
    // The change is made to a copy, so each caller starts from the untouched export and one
    // ExportedJson serves many rows.
    nlohmann::json copy = document;
    change(copy);
    const std::filesystem::path file = exported.folder / (name + ".json");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned and a command reads it.
    std::ofstream(file) << copy.dump();
    return file.string();
  }
};

// Each value of another layout's JSON document past the layout's ranges, or not what the clean
// document's checks take, is refused with the JSON Pointer of the value and nothing written.
TEST(LayoutJsonRefusals, EachValueOutOfRangeIsNamedAndNothingWritten) {
  const ExportedJson expanded(expandedFireRed().rom);
  const ExportedJson fourBytes(expandedFireRed(fourByteShape(1200)).rom);
  const ExportedJson eight(eightEvolutionsFireRed());
  const std::vector<const ExportedJson*> roms = {&expanded, &fourBytes, &eight};
  std::vector<std::vector<std::uint8_t>> bytes;
  for (const ExportedJson* rom : roms)
    bytes.push_back(readFileBytes(rom->exported.rom));
  using Json = nlohmann::json;
  // In the rows, species[0] is species 1, because the exported list starts there. The indices in
  // the JSON Pointers count from 0 while slots and positions count from 1, so evolutions/2 is slot
  // 3.
  const struct {
    const char* what;
    const ExportedJson& into;
    std::function<void(Json&)> change; // of the whole document
    const char* message;
  } rows[] = {
      {"a target past the layout's species", expanded,
       [](Json& d) { d["species"][0]["evolutions"][2]["target"] = 1268; },
       "/species/0/evolutions/2/target: \"1268\" is not a species from 0 to 1267"},
      {"a target in a coded value", expanded,
       [](Json& d) {
         // The export writes such a value as an object with its number under "value". The import
         // takes this form as well as the plain number, and the pointer in the message then goes
         // one step deeper, to the number itself.
         d["species"][0]["evolutions"][2]["target"] = {{"value", 1268}};
       },
       "/species/0/evolutions/2/target/value: \"1268\" is not a species from 0 to 1267"},
      {"a target by a name no species has", expanded,
       [](Json& d) { d["species"][0]["evolutions"][0]["target"] = "NO SUCH NAME"; },
       "/species/0/evolutions/0/target: \"NO SUCH NAME\" is no species name of this game's list"},
      {"a method past the methods", expanded,
       [](Json& d) { d["species"][0]["evolutions"][1]["method"] = 300; },
       "/species/0/evolutions/1/method: \"300\" is not an evolution method from 0 to "},
      {"a level parameter past 100", expanded,
       [](Json& d) { d["species"][0]["evolutions"][0]["parameter"] = 101; },
       "/species/0/evolutions/0/parameter: \"101\" is not a level from 1 to 100"},
      {"an item parameter past the items", expanded,
       [](Json& d) {
         // The method decides what a parameter is checked against. The entry's own method takes a
         // level, as the row before shows; with method 7 the parameter is an item, so 60000 is
         // measured against the item list.
         d["species"][0]["evolutions"][0]["method"] = 7;
         d["species"][0]["evolutions"][0]["parameter"] = 60000;
       },
       "/species/0/evolutions/0/parameter: \"60000\" is not an item from 0 to "},
      {"a fourth halfword past 16 bits", expanded,
       [](Json& d) { d["species"][0]["evolutions"][0]["bytes6To7"] = 65536; },
       "/species/0/evolutions/0/bytes6To7: \"65536\" is not a number from 0 to 65535"},
      {"an evolution entry of another slot", expanded,
       [](Json& d) { d["species"][0]["evolutions"][3]["slot"] = 5; },
       "/species/0/evolutions/3/slot: entry 3 of the list is slot 4"},
      {"more evolution entries than the layout's", eight,
       [](Json& d) {
         // The list already holds the layout's eight slots, so a ninth entry makes the list itself
         // too long. The message accordingly names the list and not the new entry.
         d["species"][0]["evolutions"].push_back({{"slot", 9}});
       },
       "/species/0/evolutions: is not what the export writes there (a list of at most 8 entries)"},
      {"a type past the types", expanded,
       [](Json& d) { d["species"][0]["baseStats"]["type1"] = 200; },
       "/species/0/baseStats/type1: \"200\" is not a type from 0 to "},
      {"an item past the items", expanded,
       [](Json& d) { d["species"][0]["baseStats"]["item1"] = 60000; },
       "/species/0/baseStats/item1: \"60000\" is not an item from 0 to "},
      {"a hidden ability past the abilities", expanded,
       [](Json& d) { d["species"][0]["baseStats"]["ability3"] = 78; },
       "/species/0/baseStats/ability3: \"78\" is not an ability from 0 to 77"},
      {"a stat past a byte", expanded, [](Json& d) { d["species"][0]["baseStats"]["hp"] = 256; },
       "/species/0/baseStats/hp: \"256\" is not a number from 0 to 255"},
      {"a stat not a whole number", expanded,
       [](Json& d) { d["species"][0]["baseStats"]["hp"] = 1.5; },
       "/species/0/baseStats/hp: 1.5 is not a whole number from 0 on"},
      {"a field no record has", expanded,
       [](Json& d) { d["species"][0]["baseStats"]["ability4"] = 1; },
       "/species/0/baseStats/ability4: is no base-stats field"},
      {"a learnset move at the move count", expanded,
       [](Json& d) { d["species"][0]["learnset"]["moves"][0]["move"] = 900; },
       "/species/0/learnset/moves/0/move: \"900\" is not a move from 0 to 899"},
      {"a 3-byte entry's level past 100", expanded,
       [](Json& d) { d["species"][0]["learnset"]["moves"][1]["level"] = 101; },
       "/species/0/learnset/moves/1/level: \"101\" is not a level from 0 to 100"},
      {"a 4-byte entry's level past 100", fourBytes,
       [](Json& d) { d["species"][0]["learnset"]["moves"][1]["level"] = 101; },
       "/species/0/learnset/moves/1/level: \"101\" is not a level from 0 to 100"},
      {"a 2-byte word's level past 127", eight,
       [](Json& d) {
         // This layout packs level and move into one 16-bit word with 7 bits for the level, so 127
         // is its limit, not the 100 of the wider entries. The whole list is replaced by one
         // entry, and 128 is the first level that does not fit.
         d["species"][0]["learnset"]["moves"] = Json::array({{{"level", 128}, {"move", 1}}});
       },
       "/species/0/learnset/moves/0/level: \"128\" is not a level from 0 to 127"},
      {"a new learnset entry without its move", expanded,
       [](Json& d) {
         // An entry that exists may leave out a member and keep what the ROM has. The sixth one
         // has nothing behind it in the ROM's five-entry list, so a missing move cannot be filled
         // in. Index 5 in the pointer is position 6.
         d["species"][0]["learnset"]["moves"].push_back({{"level", 60}});
       },
       "/species/0/learnset/moves/5: position 6 is new, so its level and move cannot be left "
       "empty"},
      {"the learnset pointer", expanded,
       [](Json& d) { d["species"][0]["learnset"]["pointer"] = 0x08000000; },
       "/species/0/learnset/pointer: the learnset pointer is set by the import itself"},
      {"a TM/HM flag past 1", expanded, [](Json& d) { d["species"][0]["tmhm"]["TM001"] = 2; },
       "/species/0/tmhm/TM001: \"2\" is not a number from 0 to 1"},
      {"a tutor flag past 1", expanded, [](Json& d) { d["species"][0]["tutor"]["tutor001"] = 2; },
       "/species/0/tutor/tutor001: \"2\" is not a number from 0 to 1"},
      {"a species id past the layout's", expanded, [](Json& d) { d["species"][0]["id"] = 1268; },
       "/species/0/id: \"1268\" is no species id from 0 to 1267"},
      {"a species of another name", expanded, [](Json& d) { d["species"][0]["name"] = "IVYSAUR"; },
       "/species/0/name: the name \"IVYSAUR\" is not that of species 1"},
      {"a species given twice", expanded, [](Json& d) { d["species"][1] = d["species"][0]; },
       "/species/1: species 1 is given twice: here and at "},
      {"a member no species has", expanded, [](Json& d) { d["species"][0]["eggMoves"] = {1}; },
       "/species/0/eggMoves: is no member of a species"},
      {"the national dex number", expanded, [](Json& d) { d["species"][0]["nationalDex"] = 7; },
       "/species/0/nationalDex: the national dex number comes from the game's own table"},
      {"a document of another game", expanded, [](Json& d) { d["game"]["code"] = "BPGE"; },
       "/game: the file is of another game or version than the ROM"},
      {"a document of another layout", expanded,
       [](Json& d) { d["game"]["layout"]["evolutionsPerSpecies"] = 8; },
       "/game/layout: the document is of another layout than this ROM's (expanded"},
      {"a document of the clean layout", eight, [](Json& d) { d["game"].erase("layout"); },
       "/game: without a \"layout\" the document is of the clean layout, and this ROM's layout "
       "differs (clean: 412 species, 8 evolutions per species"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The row's text also names the document file, so each row writes its own file and the path in
    // the error message is that row's.
    const std::string document = row.into.edited(rowName(row.what), row.change);
    const CliRun run = row.into.exported.import({document, "--in-place"});
    EXPECT_EQ(run.status, 2);
    // The pointer has to follow the document's path directly. This checks that the error names the
    // file and begins at the expected value, not merely that the text occurs somewhere.
    EXPECT_NE(run.err.find(document + ": " + row.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    for (std::size_t rom = 0; rom < roms.size(); ++rom)
      EXPECT_EQ(readFileBytes(roms[rom]->exported.rom), bytes[rom]);
  }
}

// The highest value of each range checked above, and names where the clean document takes
// them, land where the game reads them in another layout's document: an evolution slot past the
// clean five with a level of 100 and the last species by name, the last species by number, the
// fourth halfword's 65535, the hidden ability 77, the last type, a stat of 255, a learnset entry
// of level 100 with the last move, a move by name and a level of 0, the last TM/HM and tutor
// flags.
TEST(LayoutJsonEdits, TheHighestValueOfEachRangeIsWrittenWhereTheGameReadsIt) {
  for (const ExpandedShape& shape : {ExpandedShape{}, fourByteShape(1200)}) {
    SCOPED_TRACE(shape.learnsetBytes);
    const ExpandedRom made = expandedFireRed(shape);
    const ExportedJson exported(made.rom);
    std::vector<std::uint8_t> expected = readFileBytes(exported.exported.rom);
    // Species and moves both count from 0, so the last of each is the count less one: 1267 and 899
    // for the default shape.
    const int lastSpecies = shape.species - 1;
    const std::uint16_t lastMove = static_cast<std::uint16_t>(shape.moves - 1);
    const int slot = shape.evolutions == 16 ? 12 : 7;
    const std::string document = exported.edited("edges", [&](nlohmann::json& d) {
      nlohmann::json& species = d["species"][0];
      // Replaces the whole entry. Its slot member has to agree with its place in the list, so slot
      // 12 is written at index 11.
      species["evolutions"][static_cast<std::size_t>(slot - 1)] = {
          {"slot", slot},
          {"method", 4},
          {"parameter", 100},
          {"target", "MON" + std::to_string(lastSpecies)},
          {"bytes6To7", 65535}};
      // The same species as above, given here by number and there by name; both have to end up as
      // the same halfword.
      species["evolutions"][0]["target"] = lastSpecies;
      species["baseStats"]["ability3"] = 77;
      species["baseStats"]["type1"] = 17;
      species["baseStats"]["hp"] = 255;
      nlohmann::json& moves = species["learnset"]["moves"];
      // The three entries are given in three ways: the first whole, the second with a new move by
      // name, the third with a new level. What the second and third leave unchanged stays out of
      // the expected bytes below.
      moves[0] = {{"level", 100}, {"move", lastMove}};
      moves[1]["move"] = "MOVE7";
      moves[2]["level"] = 0;
      // true is accepted for a flag as well as 1.
      species["tmhm"]["TM120"] = true;
      species["tutor"]["tutor128"] = true;
    });
    const std::int64_t block = made.at.evolutions + std::int64_t{8} * shape.evolutions;
    setHalfword(expected, block + 8 * (slot - 1), 4);
    setHalfword(expected, block + 8 * (slot - 1) + 2, 100);
    setHalfword(expected, block + 8 * (slot - 1) + 4, static_cast<std::uint16_t>(lastSpecies));
    setHalfword(expected, block + 8 * (slot - 1) + 6, 65535);
    setHalfword(expected, block + 4, static_cast<std::uint16_t>(lastSpecies));
    const auto at = [](std::int64_t offset) { return static_cast<std::size_t>(offset); };
    // Within the 28-byte record of species 1, HP is byte 0, the first type byte 6 and the hidden
    // ability byte 0x1A.
    const std::int64_t stats = made.at.baseStats + 28;
    expected[at(stats + 0x1A)] = 77;
    expected[at(stats + 6)] = 17;
    expected[at(stats)] = 255;
    const std::int64_t entry = made.learnsetStarts[1];
    const int size = shape.learnsetBytes;
    setHalfword(expected, entry, lastMove);
    expected[at(entry + 2)] = 100;
    // The second entry begins one entry size after the first, at 3 or 4 bytes. The third entry's
    // level is at twice the size plus 2, which is byte 8 or byte 10 of the list.
    setHalfword(expected, entry + size, 7);
    expected[at(entry + 2 * size + 2)] = 0;
    // The last flags are the top bits of their bytes. TM120 is flag 119: byte 119 / 8 = 14, bit 7.
    // The 128th tutor is flag 127: byte 15, bit 7. Bit 7 is 0x80 in both.
    expected[at(made.at.tmHm + shape.tmHmRow + 14)] |= 0x80;
    expected[at(made.at.tutor + shape.tutorRow + 15)] |= 0x80;
    const CliRun run = exported.exported.import({document, "--in-place", "--no-backup"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1 species changed, "), std::string::npos) << run.out;
    EXPECT_EQ(readFileBytes(exported.exported.rom), expected);
  }
}

// --repoint with --free-space moves a grown 3- or 4-byte list into the free space after every
// table and list, in its own format with its end marker, and points the species at it; the old
// list's bytes stay as they were, the export reads the grown list back, and a dry run first
// writes nothing and says what diff then finds.
TEST(LayoutRepoint, AGrownListMovesIntoTheFreeSpaceInItsFormat) {
  for (const ExpandedShape& shape : {ExpandedShape{}, fourByteShape(1200)}) {
    SCOPED_TRACE(shape.learnsetBytes);
    const ExpandedRom made = expandedFireRed(shape);
    const Exported exported(made.rom);
    const std::vector<std::uint8_t> bytes = readFileBytes(exported.rom);
    addLearnsetRow(exported.sheets, "6,60,5");
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> last =
        expandedLearnset(shape.species - 1, shape.moves);
    // The first byte after the last species' list. One entry is added to its length for the end
    // marker, which is as long as an entry and which expandedLearnset does not return.
    const std::int64_t listsEnd = made.learnsetStarts.back() +
                                  static_cast<std::int64_t>(last.size() + 1) * shape.learnsetBytes;
    // The new list has to start at a multiple of 4. Adding 3 and dividing rounds up: an end at
    // 0x1001 gives 0x1004, and an end already at 0x1004 stays there.
    const std::int64_t place = (listsEnd + 3) / 4 * 4;
    // The range given begins at the species names and so covers data in use. Landing at place
    // shows that the import looks for bytes that are really free and does not simply take the
    // start of the range.
    const std::vector<std::string> repoint = {
        exported.sheets.string(), "--in-place", "--repoint", "--free-space",
        hexOf(made.at.speciesNames) + "-" + hexOf(static_cast<std::int64_t>(shape.fileSize))};
    std::vector<std::string> dryRun = repoint;
    dryRun.push_back("--dry-run");
    // The dry run has to come before the real import, while the ROM is still unchanged. Its output
    // is kept to be compared with that of diff further down.
    const CliRun tried = exported.import(dryRun);
    ASSERT_EQ(tried.status, 0) << tried.err;
    EXPECT_NE(tried.out.find("dry run, nothing written"), std::string::npos) << tried.out;
    EXPECT_EQ(readFileBytes(exported.rom), bytes);

    const CliRun run = exported.import(repoint);
    ASSERT_EQ(run.status, 0) << run.err;
    // The line end after the address keeps a longer address that merely begins with the same
    // digits from matching.
    EXPECT_NE(run.out.find("(6 moves) repointed to " + hexOf(place) + "\n"), std::string::npos)
        << run.out;
    std::vector<std::uint8_t> expected = bytes;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> list = expandedLearnset(1, shape.moves);
    // The pairs here are move first, then level, the other way round from the sheet's "60,5".
    // Added at the end, the pair becomes the sixth entry.
    list.emplace_back(5, 60);
    std::int64_t at = place;
    for (const auto& [move, level] : list) {
      // The move is a halfword in both formats. The level fills the rest of the entry: a halfword
      // in the 4-byte one, a single byte in the 3-byte one.
      setHalfword(expected, at, move);
      if (shape.learnsetBytes == 4)
        setHalfword(expected, at + 2, level);
      else
        expected[static_cast<std::size_t>(at + 2)] = static_cast<std::uint8_t>(level);
      at += shape.learnsetBytes;
    }
    if (shape.learnsetBytes == 3)
      setHalfword(expected, at, 0); // 00 00 FF; FF FF FF FF is the free space's own
    // The game sees the ROM from address 0x08000000 on, so a pointer is the file offset plus that
    // base. Pointers are 4 bytes each, which puts that of species 1 at 4 in the table, its low
    // half first.
    const auto pointer = static_cast<std::uint32_t>(0x08000000 + place);
    setHalfword(expected, made.at.learnsetPointers + 4, static_cast<std::uint16_t>(pointer));
    setHalfword(expected, made.at.learnsetPointers + 6, static_cast<std::uint16_t>(pointer >> 16));
    EXPECT_EQ(readFileBytes(exported.rom), expected); // the old list's bytes among the others
    // The dry run said what diff finds between the ROM as it was and as it is now.
    const std::filesystem::path before = exported.folder / "before.gba";
    // The ROM was changed in place, so its earlier state is written from the bytes read at the
    // start. The temporary stream is closed at the end of the statement, before diff opens the
    // file.
    std::ofstream(before, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const CliRun diff = exported.cli({"diff", before.string(), exported.rom.string()});
    // diff ends with status 1 when it finds differences, so 1 is the success expected here and 0
    // would mean that the import had changed nothing.
    ASSERT_EQ(diff.status, 1) << diff.err;
    EXPECT_EQ(linesOf(tried.out).front(), linesOf(diff.out).front());
    EXPECT_NE(diff.out.find("1 BULBASAUR: learnset +Lv 60 MOVE5; learnset pointer "),
              std::string::npos)
        << diff.out;

    const CliRun json = exported.cli({"export", exported.rom.string()});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json document = nlohmann::json::parse(json.out);
    const nlohmann::json& learnset = document["species"][0]["learnset"];
    // Read back through a fresh export, so the tool's own reader has to follow the new pointer and
    // find the end marker. Without the right marker the list would not end at six entries.
    EXPECT_EQ(learnset["pointer"], pointer);
    ASSERT_EQ(learnset["moves"].size(), 6u);
    EXPECT_EQ(learnset["moves"][5]["level"], 60);
    EXPECT_EQ(learnset["moves"][5]["move"]["value"], 5);
  }
}

// A list that two species share is never changed in place, which would change both: the edit
// of one is refused without --repoint and gives it a copy of its own with it.
TEST(LayoutRepoint, ASharedListIsCopiedNotChangedInPlace) {
  ExpandedRom made = expandedFireRed();
  // Entry 2 of the pointer table, 8 bytes in, now points at the list of species 1. This has to
  // happen before Exported is made, because that writes the image to disk and exports the sheets
  // from it.
  made.rom.image.setPointer(made.at.learnsetPointers + 8,
                            static_cast<std::uint32_t>(made.learnsetStarts[1]));
  const Exported exported(made.rom);
  const std::vector<std::uint8_t> bytes = readFileBytes(exported.rom);
  // A changed level keeps the list at its length, so space is no reason to refuse it. The sharing
  // is what stops the write in place.
  setCell(exported.sheets / "learnsets.csv", 1, "1", "Level", "2");
  const std::string learnsets = (exported.sheets / "learnsets.csv").string();
  const CliRun refused = exported.import({learnsets, "--in-place"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("species 1: the learnset cannot be written where it lies at " +
                             hexOf(made.learnsetStarts[1]) +
                             ": its bytes are shared with species 2"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(readFileBytes(exported.rom), bytes);
  // The same sheet again, now with space for a copy. The range is the last MiB of the 32 MiB
  // image; its start is free and a multiple of 4, so the copy goes exactly there, still with five
  // moves.
  const CliRun copied = exported.import(
      {learnsets, "--in-place", "--repoint", "--free-space", "0x1F00000-0x2000000"});
  ASSERT_EQ(copied.status, 0) << copied.err;
  EXPECT_NE(copied.out.find("(5 moves) repointed to 0x1F00000"), std::string::npos) << copied.out;
  const CliRun json = exported.cli({"export", exported.rom.string()});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json document = nlohmann::json::parse(json.out);
  // Species 1 has the new level in its copy. Species 2 still has level 1 and its pointer still
  // leads to the old list, so neither the shared bytes nor its pointer were touched.
  EXPECT_EQ(document["species"][0]["learnset"]["moves"][0]["level"], 2);
  EXPECT_EQ(document["species"][1]["learnset"]["moves"][0]["level"], 1);
  EXPECT_EQ(document["species"][1]["learnset"]["pointer"], 0x08000000 + made.learnsetStarts[1]);
}

// gtest takes letters, digits and underscores in a test name and needs each name to be unique, so
// the row's text goes through rowName and has to differ between layouts.
INSTANTIATE_TEST_SUITE_P(Images, LayoutSheets, ::testing::ValuesIn(layoutRows),
                         [](const auto& info) { return rowName(info.param.what); });

} // namespace
} // namespace vendrel
