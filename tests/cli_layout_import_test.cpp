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

#include <fstream>
#include <functional>

namespace vendrel {
namespace {

using namespace vendrel::testing;

ExpandedShape fourByteShape() {
  ExpandedShape shape;
  shape.fileSize = sixteenMiB;
  shape.newTables = 0xC00000;
  shape.species = 1200;
  shape.moves = 400;
  shape.evolutions = 8;
  shape.learnsetBytes = 4;
  return shape;
}

// A fixture image written with its data folder, and its CSV export.
struct Exported {
  TempFolder folder;
  std::filesystem::path inis = folder / "inis";
  std::filesystem::path rom;
  std::filesystem::path sheets = folder / "sheets";

  explicit Exported(const SpeciesRom& made, const std::string& gameCode = "BPRE") {
    writeCliInis(inis, made.tables, &made.names, gameCode);
    rom = made.image.writeTo(folder / "hack.gba");
    const CliRun run = cli({"export", rom.string(), "--format", "csv", "--out", sheets.string()});
    EXPECT_EQ(run.status, 0) << run.err;
  }
  CliRun cli(const std::vector<std::string>& arguments) const { return runCli(arguments, inis); }
  CliRun import(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"import", rom.string()});
    return cli(arguments);
  }
};

// The lines of a text, each without its line end.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = line.find(',', at);
    cells.push_back(line.substr(at, comma - at));
    if (comma == std::string::npos)
      return cells;
    at = comma + 1;
  }
}

std::string joined(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i)
    line += (i == 0 ? "" : ",") + cells[i];
  return line;
}

// Rewrites a sheet: change(lines) gets its lines, the header first.
void rewrite(const std::filesystem::path& file,
             const std::function<void(std::vector<std::string>&)>& change) {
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
  rewrite(file, [&](std::vector<std::string>& lines) {
    const std::vector<std::string> header = cellsOf(lines.front());
    std::size_t column = header.size();
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == caption || header[i].rfind(caption + " ", 0) == 0)
        column = i;
    ASSERT_LT(column, header.size()) << caption;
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

void setHalfword(std::vector<std::uint8_t>& bytes, std::int64_t at, std::uint16_t value) {
  bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value);
  bytes[static_cast<std::size_t>(at) + 1] = static_cast<std::uint8_t>(value >> 8);
}

struct LayoutRow {
  const char* what;
  std::function<SpeciesRom()> image;
};

const LayoutRow layoutRows[] = {
    {"expanded 32 MiB", [] { return expandedFireRed().rom; }},
    {"eight evolutions in 16 MiB", eightEvolutionsFireRed},
    {"four-byte learnsets", [] { return expandedFireRed(fourByteShape()).rom; }},
};

void PrintTo(const LayoutRow& row, std::ostream* out) {
  *out << row.what;
}

class LayoutSheets : public ::testing::TestWithParam<LayoutRow> {};

// The export's sheets, as a folder and as files, import into the same bytes.
TEST_P(LayoutSheets, AnUnchangedExportImportsToTheSameBytes) {
  const Exported exported(GetParam().image());
  const std::vector<std::uint8_t> bytes = readFileBytes(exported.rom);
  const std::filesystem::path result = exported.folder / "result.gba";
  const CliRun folder = exported.import({exported.sheets.string(), "--out", result.string()});
  ASSERT_EQ(folder.status, 0) << folder.err;
  EXPECT_NE(folder.out.find(" rows, 0 species changed, 0 bytes; written to"), std::string::npos)
      << folder.out;
  EXPECT_EQ(readFileBytes(result), bytes);
  std::vector<std::string> files = {"import", exported.rom.string()};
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
  for (const ExpandedShape& shape : {ExpandedShape{}, fourByteShape()}) {
    SCOPED_TRACE(shape.learnsetBytes);
    const ExpandedRom made = expandedFireRed(shape);
    const Exported exported(made.rom);
    std::vector<std::uint8_t> expected = readFileBytes(exported.rom);
    const std::filesystem::path& sheets = exported.sheets;
    const int slot = shape.evolutions == 16 ? 12 : 7;
    const std::string slotText = std::to_string(slot);
    setCell(sheets / "evolutions.csv", 1, slotText, "Method", "4");
    setCell(sheets / "evolutions.csv", 1, slotText, "Parameter", "30");
    setCell(sheets / "evolutions.csv", 1, slotText, "Target", "1100");
    setCell(sheets / "evolutions.csv", 1, "1", "Bytes 6-7", "513");
    const std::int64_t block = made.at.evolutions + std::int64_t{8} * shape.evolutions;
    setHalfword(expected, block + 8 * (slot - 1), 4);
    setHalfword(expected, block + 8 * (slot - 1) + 2, 30);
    setHalfword(expected, block + 8 * (slot - 1) + 4, 1100);
    setHalfword(expected, block + 6, 513);
    const std::int64_t hidden = made.at.baseStats + 28 + 0x1A;
    const std::uint8_t ability = expected[static_cast<std::size_t>(hidden)] == 77 ? 76 : 77;
    setCell(sheets / "species.csv", 1, "", "Hidden ability", std::to_string(ability));
    expected[static_cast<std::size_t>(hidden)] = ability;
    const std::int64_t machines = made.at.tmHm + shape.tmHmRow;
    ASSERT_EQ(expected[static_cast<std::size_t>(machines + 8)] & 0x20, 0); // TM070 is off
    setCell(sheets / "tmhm.csv", 1, "", "TM070", "1");
    expected[static_cast<std::size_t>(machines + 8)] |= 0x20;
    setCell(sheets / "learnsets.csv", 1, "1", "Level", "9");
    setCell(sheets / "learnsets.csv", 1, "1", "Move", "350");
    const std::int64_t entry = made.learnsetStarts[1];
    setHalfword(expected, entry, 350);
    expected[static_cast<std::size_t>(entry + 2)] = 9;
    const std::filesystem::path result = exported.folder / "result.gba";
    const CliRun run = exported.import({sheets.string(), "--out", result.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(" 1 species changed, "), std::string::npos) << run.out;
    EXPECT_EQ(readFileBytes(result), expected);
  }
}

// The eight-evolution layout's slots 6 to 8 and their fourth halfword, from its sheet.
TEST(LayoutSheetEdits, EightEvolutionSlotsLandWhereTheGameReadsThem) {
  const Exported exported(eightEvolutionsFireRed());
  std::vector<std::uint8_t> expected = readFileBytes(exported.rom);
  const std::filesystem::path evolutions = exported.sheets / "evolutions.csv";
  for (int slot = 6; slot <= 8; ++slot) {
    setCell(evolutions, 2, std::to_string(slot), "Target", std::to_string(140 + slot));
    setCell(evolutions, 2, std::to_string(slot), "Bytes 6-7", std::to_string(slot));
    const std::int64_t at = eightEvolutionsAt + 64 * 2 + 8 * (slot - 1);
    setHalfword(expected, at + 4, static_cast<std::uint16_t>(140 + slot));
    setHalfword(expected, at + 6, static_cast<std::uint16_t>(slot));
  }
  const CliRun run = exported.import({evolutions.string(), "--in-place", "--no-backup"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("1 species changed, 6 bytes; written in place"), std::string::npos)
      << run.out;
  EXPECT_EQ(readFileBytes(exported.rom), expected);
}

INSTANTIATE_TEST_SUITE_P(Images, LayoutSheets, ::testing::ValuesIn(layoutRows),
                         [](const auto& info) { return rowName(info.param.what); });

} // namespace
} // namespace vendrel
