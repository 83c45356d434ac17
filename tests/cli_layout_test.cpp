// vendrel-cli over FireRed images of other layouts: info names each layout and checks its
// species in their own shapes, export (JSON and CSV) and diff read every field of every species
// in them, the commands that read the clean records only refuse the others, naming the layout,
// and a 16 MiB hack of the clean layout reads and round-trips as any.

#include "gamedata/RomLayout.h"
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

// The two expansions the export, diff and import tests run over.
struct ShapeRow {
  const char* what;
  ExpandedShape shape;
};

std::vector<ShapeRow> shapeRows() {
  return {{"expanded 32 MiB", ExpandedShape{}}, {"four-byte learnsets", fourByteShape()}};
}

struct LayoutRow {
  const char* what;
  std::function<SpeciesRom()> image;
  const char* layout;  // info's layout line after "Layout:"
  const char* species; // info's species line after "Species data:"
  bool clean;
};

const LayoutRow layoutRows[] = {
    {"expanded 32 MiB", [] { return expandedFireRed().rom; },
     "expanded (the file is larger than 16 MiB and the expansion marker at 0x51A): 1268 species, "
     "16 evolutions per species, learnsets in 3-byte entries, TM/HM rows of 16 bytes (120 "
     "machines), tutor rows of 16 bytes, a hidden ability",
     "looks like species data (species 1 to 1267)", false},
    {"eight evolutions in 16 MiB", eightEvolutionsFireRed,
     "clean: 412 species, 8 evolutions per species, learnsets in 2-byte words, TM/HM rows of 8 "
     "bytes, tutor rows of 2 bytes, no hidden ability",
     "looks like species data (species 1 to 411)", false},
    {"four-byte learnsets", [] { return expandedFireRed(fourByteShape()).rom; },
     "expanded (the expansion marker at 0x51A): 500 species, 8 evolutions per species, learnsets "
     "in 4-byte entries, TM/HM rows of 16 bytes (120 machines), tutor rows of 16 bytes, a hidden "
     "ability",
     "looks like species data (species 1 to 499)", false},
    {"Bulbasaur at another level",
     [] {
       SpeciesRom rom = cleanFireRed(sixteenMiB);
       rom.image.setWord(rom.tables.evolutions + 40 + 2, 22);
       return rom;
     },
     "clean: 412 species, 5 evolutions per species, learnsets in 2-byte words, TM/HM rows of 8 "
     "bytes, tutor rows of 2 bytes, no hidden ability",
     "looks like species data (species 1 to 411)", true},
};

void PrintTo(const LayoutRow& row, std::ostream* out) {
  *out << row.what;
}

class Layouts : public ::testing::TestWithParam<LayoutRow> {
protected:
  void SetUp() override {
    const SpeciesRom made = GetParam().image();
    writeCliInis(inis, made.tables, &made.names, "BPRE");
    rom = made.image.writeTo(folder / "hack.gba");
  }

  CliRun cli(const std::vector<std::string>& arguments) { return runCli(arguments, inis); }

  TempFolder folder;
  std::filesystem::path inis = folder / "inis";
  std::filesystem::path rom;
};

TEST_P(Layouts, InfoNamesTheLayoutAndChecksItsSpecies) {
  const CliRun info = cli({"info", rom.string()});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("\nLayout:            " + std::string(GetParam().layout) + "\n"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("\nSpecies data:      " + std::string(GetParam().species) + "\n"),
            std::string::npos)
      << info.out;
}

// Another layout is never read in the clean records' shapes: report shows its species in its
// own, diff finds an image the same as itself, and nothing is written to it. The clean hack's
// export reads Bulbasaur's level and an import of it gives the same bytes.
TEST_P(Layouts, OtherLayoutsAreReadInTheirShapesAndTheCleanOneRoundTrips) {
  const LayoutRow& row = GetParam();
  const std::vector<std::uint8_t> bytes = readFileBytes(rom);
  const std::filesystem::path sheets = folder / "sheets";
  const CliRun exported = cli({"export", rom.string(), "--format", "csv", "--out", sheets});
  if (row.clean) {
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(fileText(sheets / "evolutions.csv").find("\n1,"), std::string::npos);
    const std::filesystem::path result = folder / "result.gba";
    const CliRun imported = cli({"import", rom.string(), (sheets / "evolutions.csv").string(),
                                 (sheets / "species.csv").string(), "--out", result.string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(readFileBytes(result), bytes);
    const CliRun json = cli({"export", rom.string()});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out)["species"][0]["evolutions"][0]["parameter"]["value"],
              22);
    EXPECT_EQ(cli({"diff", rom.string(), rom.string()}).status, 0);
    return;
  }
  const CliRun report = cli({"report", rom.string(), "--out", (folder / "page.html").string()});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_NE(fileText(folder / "page.html").find("id=\"species-1\""), std::string::npos);
  EXPECT_EQ(cli({"diff", rom.string(), rom.string()}).status, 0);
  EXPECT_EQ(readFileBytes(rom), bytes);
}

// The lines of a CSV file that begin with `start`.
std::vector<std::string> linesStarting(const std::string& text, const std::string& start) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.rfind(start, 0) == 0)
      lines.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    at = end + 1;
  }
  return lines;
}

// The number a JSON member holds: a plain number, a coded {"value": n}, or a flag.
std::uint32_t jsonNumber(const nlohmann::json& member) {
  if (member.is_boolean())
    return member.get<bool>() ? 1 : 0;
  return member.is_object() ? member["value"].get<std::uint32_t>() : member.get<std::uint32_t>();
}

// The CSV sheets of another layout hold what its JSON export does: as many evolution slots as
// the layout has with the fourth halfword, every base-stats field (the hidden ability), every
// learnset entry as a level/move row, and one TM/HM column per entry of the TM move list named
// by its move.
TEST_P(Layouts, CsvSheetsHoldEveryFieldOfTheLayout) {
  // The clean layout's sheets are those of every clean ROM, tested with the clean export.
  if (GetParam().clean)
    return;
  const std::filesystem::path sheets = folder / "sheets";
  const CliRun exported = cli({"export", rom.string(), "--format", "csv", "--out", sheets});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const CliRun json = cli({"export", rom.string()});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json document = nlohmann::json::parse(json.out);
  const nlohmann::json& layout = document["game"]["layout"];
  const nlohmann::json& species = document["species"];
  const std::string evolutions = fileText(sheets / "evolutions.csv");
  const std::string learnsets = fileText(sheets / "learnsets.csv");
  const std::string stats = fileText(sheets / "species.csv");
  const std::string tmHm = fileText(sheets / "tmhm.csv");
  EXPECT_EQ(linesStarting(evolutions, "ID,").front(),
            "ID,Name,Slot,Method,Parameter,Target,Bytes 6-7");
  const auto slots = layout["evolutionsPerSpecies"].get<std::size_t>();
  const std::vector<std::string> eeveeRows = linesStarting(evolutions, "133,");
  ASSERT_EQ(eeveeRows.size(), slots);
  const std::string& last = eeveeRows.back();
  EXPECT_EQ(last.substr(last.rfind(',') + 1),
            std::to_string(jsonNumber(species[132]["evolutions"][slots - 1]["bytes6To7"])));
  EXPECT_EQ(linesStarting(stats, "ID,").front().find(",Hidden ability") != std::string::npos,
            layout["hiddenAbility"].get<bool>());
  std::string header = "ID,Name";
  for (const nlohmann::json& machine : document["machines"]) {
    const nlohmann::json& move = machine["move"];
    header.append(",").append(machine["key"].get<std::string>()).append(" ");
    header.append(move.contains("name") ? move["name"].get<std::string>()
                                        : std::to_string(jsonNumber(move)));
  }
  if (!document["machines"].empty()) {
    EXPECT_EQ(linesStarting(tmHm, "ID,").front(), header);
  }
  // Every species' learnset, one row per entry with the JSON document's level.
  for (const nlohmann::json& entry : species) {
    const std::string id = std::to_string(entry["id"].get<int>()) + ",";
    const nlohmann::json& moves = entry["learnset"]["moves"];
    const std::vector<std::string> rows = linesStarting(learnsets, id);
    ASSERT_EQ(rows.size(), moves.size()) << id;
    for (std::size_t row = 0; row < rows.size(); ++row) {
      std::string cells = ",";
      cells.append(std::to_string(row + 1)).append(",");
      cells.append(std::to_string(moves[row]["level"].get<int>())).append(",");
      ASSERT_NE(rows[row].find(cells), std::string::npos) << rows[row];
    }
  }
  EXPECT_EQ(linesStarting(stats, "").size(), species.size() + 1);
  EXPECT_EQ(linesStarting(tmHm, "").size(), species.size() + 1);
}

// The JSON export of an expanded image names its layout and holds every field of every species
// as the image holds it: each base-stats field (the hidden ability), each evolution slot's four
// halfwords, the learnset's entries in their own format, and every TM/HM and tutor flag.
TEST(ExpandedExport, EveryFieldOfEverySpeciesAsTheImageHoldsIt) {
  for (const ShapeRow& row : shapeRows()) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    const ExpandedRom made = expandedFireRed(row.shape);
    writeCliInis(folder / "inis", made.rom.tables, &made.rom.names, "BPRE");
    const std::filesystem::path rom = made.rom.image.writeTo(folder / "hack.gba");
    const CliRun run = runCli({"export", rom.string()}, folder / "inis");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    const ExpandedShape& shape = row.shape;
    const nlohmann::json& layout = document["game"]["layout"];
    EXPECT_EQ(layout["speciesCount"], shape.species);
    EXPECT_EQ(layout["evolutionsPerSpecies"], shape.evolutions);
    EXPECT_EQ(layout["learnsetFormat"],
              shape.learnsetBytes == 3 ? "3-byte entries" : "4-byte entries");
    EXPECT_EQ(layout["tmHmRowSize"], shape.tmHmRow);
    EXPECT_EQ(layout["tutorRowSize"], shape.tutorRow);
    EXPECT_EQ(layout["hiddenAbility"], true);
    ASSERT_EQ(document["machines"].size(), static_cast<std::size_t>(shape.machines));
    EXPECT_EQ(document["machines"][0]["key"], "TM001");
    EXPECT_EQ(document["machines"][0]["move"]["value"], expandedTmMove(0, shape.moves));
    RomLayout fields;
    fields.hiddenAbility = true;
    fields.tmHmRowSize = shape.tmHmRow;
    fields.tutorRowSize = shape.tutorRow;
    fields.tmMoves.resize(static_cast<std::size_t>(shape.machines));
    const nlohmann::json& species = document["species"];
    ASSERT_EQ(species.size(), static_cast<std::size_t>(shape.species - 1));
    EXPECT_EQ(species[24]["baseStats"]["hp"], pikachuExpandedHp);
    EXPECT_EQ(species[shape.species - 2]["name"], "MON" + std::to_string(shape.species - 1));
    for (int id = 1; id < shape.species; ++id) {
      SCOPED_TRACE("species " + std::to_string(id));
      const nlohmann::json& json = species[static_cast<std::size_t>(id - 1)];
      ASSERT_EQ(json["id"], id);
      const std::vector<std::uint8_t> stats = expandedBaseStats(id);
      for (const Field& field : baseStatsFieldsOf(fields))
        ASSERT_EQ(jsonNumber(json["baseStats"][std::string(field.key)]), decodeField(field, stats))
            << field.key;
      const std::vector<std::uint8_t> block = expandedEvolutions(id, shape.evolutions);
      ASSERT_EQ(json["evolutions"].size(), static_cast<std::size_t>(shape.evolutions));
      for (int slot = 0; slot < shape.evolutions; ++slot)
        for (const Field& field : evolutionFields)
          ASSERT_EQ(jsonNumber(
                        json["evolutions"][static_cast<std::size_t>(slot)][std::string(field.key)]),
                    decodeField(field, std::span<const std::uint8_t>(block).subspan(
                                           static_cast<std::size_t>(8 * slot), 8)))
              << "slot " << slot + 1 << " " << field.key;
      const auto learnset = expandedLearnset(id, shape.moves);
      const nlohmann::json& moves = json["learnset"]["moves"];
      ASSERT_EQ(moves.size(), learnset.size());
      for (std::size_t entry = 0; entry < learnset.size(); ++entry) {
        ASSERT_EQ(jsonNumber(moves[entry]["move"]), learnset[entry].first);
        ASSERT_EQ(moves[entry]["level"], learnset[entry].second);
      }
      const std::vector<std::uint8_t> tmHm = expandedTmHm(id, shape.tmHmRow, shape.machines);
      for (const Field& field : tmHmFieldsOf(fields))
        ASSERT_EQ(jsonNumber(json["tmhm"][std::string(field.key)]), decodeField(field, tmHm));
      const std::vector<std::uint8_t> tutor = expandedTutor(id, shape.tutorRow);
      for (const Field& field : tutorFieldsOf(fields))
        ASSERT_EQ(jsonNumber(json["tutor"][std::string(field.key)]), decodeField(field, tutor));
    }
  }
}

// Species 1's fields that only another layout has, each changed where the game reads it:
// evolution slot 10's target (8-slot layouts: slot 8), slot 1's fourth halfword, the first
// learnset entry's level, TM101, tutor bit 71 and the hidden ability.
struct NewFieldEdit {
  const char* record;
  const char* field;
};

std::vector<NewFieldEdit> editNewFields(ExpandedRom& made) {
  RomImage& image = made.rom.image;
  const ExpandedShape& shape = made.shape;
  const int lastSlot = shape.evolutions >= 10 ? 10 : shape.evolutions;
  const std::int64_t block = made.at.evolutions + std::int64_t{8} * shape.evolutions;
  image.setWord(block + 8 * (lastSlot - 1) + 4, 3);
  image.setWord(block + 6, 7);
  const std::int64_t entry = made.learnsetStarts[1];
  image.set(entry + 2, {9});
  const std::int64_t tmHm = made.at.tmHm + shape.tmHmRow;
  image.set(tmHm + 12, {static_cast<std::uint8_t>(image.at(tmHm + 12) ^ 0x10)});
  const std::int64_t tutor = made.at.tutor + shape.tutorRow;
  image.set(tutor + 8, {static_cast<std::uint8_t>(image.at(tutor + 8) ^ 0x40)});
  const std::int64_t stats = made.at.baseStats + 28;
  image.set(stats + 0x1A, {static_cast<std::uint8_t>(image.at(stats + 0x1A) + 1)});
  static const std::string lastEvolution[] = {"evolution 8", "evolution 10"};
  return {{lastEvolution[lastSlot == 10 ? 1 : 0].c_str(), "target"},
          {"evolution 1", "bytes6To7"},
          {"tmhm", "TM101"},
          {"tutor", "tutor071"},
          {"baseStats", "ability3"}};
}

// diff compares two ROMs of one layout field by field: an image against itself finds nothing;
// against a copy with each new field changed it names each field, the learnset change, and no
// other byte.
TEST(ExpandedDiff, EveryNewFieldChangedIsNamed) {
  for (const ShapeRow& row : shapeRows()) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    ExpandedRom made = expandedFireRed(row.shape);
    writeCliInis(folder / "inis", made.rom.tables, &made.rom.names, "BPRE");
    const std::filesystem::path a = made.rom.image.writeTo(folder / "a.gba");
    const CliRun same = runCli({"diff", a.string(), a.string()}, folder / "inis");
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_NE(same.out.find("0 other bytes differ"), std::string::npos) << same.out;
    const std::vector<NewFieldEdit> edits = editNewFields(made);
    const std::filesystem::path b = made.rom.image.writeTo(folder / "b.gba");
    const CliRun text = runCli({"diff", a.string(), b.string()}, folder / "inis");
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_NE(text.out.find("0 other bytes differ"), std::string::npos) << text.out;
    const CliRun json =
        runCli({"diff", a.string(), b.string(), "--format", "json"}, folder / "inis");
    ASSERT_EQ(json.status, 1) << json.err;
    const nlohmann::json document = nlohmann::json::parse(json.out);
    ASSERT_EQ(document["species"].size(), 1u) << json.out;
    const nlohmann::json& changed = document["species"][0];
    EXPECT_EQ(changed["id"], 1);
    ASSERT_EQ(changed["fields"].size(), edits.size()) << changed.dump();
    for (const NewFieldEdit& edit : edits) {
      bool found = false;
      for (const nlohmann::json& field : changed["fields"])
        found = found || (field["record"] == edit.record && field["field"] == edit.field);
      EXPECT_TRUE(found) << edit.record << " " << edit.field << ": " << changed.dump();
    }
    EXPECT_EQ(changed["learnset"]["removed"][0]["level"], 1);
    EXPECT_EQ(changed["learnset"]["added"][0]["level"], 9);
  }
}

// import writes the JSON export of another layout in place: an image's own document gives the
// same bytes, and the document of a copy with each new field changed, imported into the
// original, gives the copy's bytes: each field written where the game reads it, the 3- and
// 4-byte lists in their own format.
TEST(ExpandedImport, JsonWritesEachFieldWhereTheGameReadsIt) {
  for (const ShapeRow& row : shapeRows()) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    ExpandedRom made = expandedFireRed(row.shape);
    const std::filesystem::path inis = folder / "inis";
    writeCliInis(inis, made.rom.tables, &made.rom.names, "BPRE");
    const std::filesystem::path a = made.rom.image.writeTo(folder / "a.gba");
    editNewFields(made);
    const std::filesystem::path b = made.rom.image.writeTo(folder / "b.gba");
    for (const std::filesystem::path& source : {a, b}) {
      const std::filesystem::path document = folder / (source.stem().string() + ".json");
      ASSERT_EQ(runCli({"export", source.string(), "--out", document.string()}, inis).status, 0);
      const std::filesystem::path result = folder / ("from-" + source.stem().string() + ".gba");
      const CliRun imported =
          runCli({"import", a.string(), document.string(), "--out", result.string()}, inis);
      ASSERT_EQ(imported.status, 0) << imported.err;
      EXPECT_EQ(readFileBytes(result), readFileBytes(source)) << source;
    }
  }
}

// An import into another layout that cannot be written in place stops before any byte: a list
// that grows past its place, --repoint without --free-space, a value past its field's range.
TEST(ExpandedImport, WhatDoesNotFitInPlaceIsRefused) {
  TempFolder folder;
  const ExpandedRom made = expandedFireRed();
  const std::filesystem::path inis = folder / "inis";
  writeCliInis(inis, made.rom.tables, &made.rom.names, "BPRE");
  const std::filesystem::path rom = made.rom.image.writeTo(folder / "hack.gba");
  const std::vector<std::uint8_t> bytes = readFileBytes(rom);
  const std::filesystem::path exported = folder / "hack.json";
  ASSERT_EQ(runCli({"export", rom.string(), "--out", exported.string()}, inis).status, 0);
  const nlohmann::json document = nlohmann::json::parse(fileText(exported));
  const auto edited = [&](const std::string& name, const auto& change) {
    nlohmann::json copy = document;
    change(copy["species"][0]);
    const std::filesystem::path file = folder / name;
    std::ofstream(file) << copy.dump();
    return file.string();
  };
  const std::string grown = edited("grown.json", [](nlohmann::json& species) {
    species["learnset"]["moves"].push_back({{"level", 60}, {"move", 5}});
  });
  const std::string wide = edited(
      "wide.json", [](nlohmann::json& species) { species["evolutions"][9]["target"] = 70000; });
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } rows[] = {
      {{grown, "--in-place"},
       "grown.json: /species/0/learnset/moves: the learnset cannot be written where it lies"},
      {{grown, "--in-place", "--repoint"}, "--repoint needs --free-space START-END"},
      {{wide, "--in-place"},
       "wide.json: /species/0/evolutions/9/target: \"70000\" is not a species from 0 to 1267"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    std::vector<std::string> arguments = {"import", rom.string()};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const CliRun run = runCli(arguments, inis);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(readFileBytes(rom), bytes);
  }
}

// tutors.csv of an expansion: one column per bit of its 16-byte rows (no tutor list is known
// for it), every species' row as the image holds it; the sheet imports to the same bytes, and
// an edit of a tutor past bit 15 changes exactly its one byte, which diff names.
TEST(ExpandedTutors, ExportImportAndDiffInTheLayoutsRows) {
  TempFolder folder;
  const ExpandedRom made = expandedFireRed();
  const std::filesystem::path inis = folder / "inis";
  writeCliInis(inis, made.rom.tables, &made.rom.names, "BPRE");
  const std::filesystem::path rom = made.rom.image.writeTo(folder / "hack.gba");
  const std::vector<std::uint8_t> bytes = readFileBytes(rom);
  const std::filesystem::path sheets = folder / "sheets";
  const CliRun exported =
      runCli({"export", rom.string(), "--format", "csv", "--out", sheets}, inis);
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::string text = fileText(sheets / "tutors.csv");
  std::string header = "ID,Name";
  for (int tutor = 1; tutor <= 128; ++tutor) {
    const std::string number = std::to_string(tutor);
    header.append(",Tutor").append(3 - number.size(), '0').append(number);
  }
  header.append(",Fixed by the game");
  EXPECT_EQ(linesStarting(text, "ID,").front(), header);
  ASSERT_EQ(linesStarting(text, "").size(), 1268u);
  for (int id = 1; id < 1268; ++id) {
    const std::vector<std::uint8_t> row = expandedTutor(id, 16);
    std::string cells = std::to_string(id) + ",MON" + std::to_string(id);
    if (id == 1)
      cells = "1,BULBASAUR";
    else if (id == 25)
      cells = "25,PIKACHU";
    for (int bit = 0; bit < 128; ++bit)
      cells.append((row[static_cast<std::size_t>(bit / 8)] >> bit % 8 & 1) != 0 ? ",1" : ",0");
    ASSERT_EQ(linesStarting(text, std::to_string(id) + ",").front().rfind(cells, 0), 0u) << id;
  }

  const std::filesystem::path same = folder / "same.gba";
  const CliRun unchanged = runCli(
      {"import", rom.string(), (sheets / "tutors.csv").string(), "--out", same.string()}, inis);
  ASSERT_EQ(unchanged.status, 0) << unchanged.err;
  EXPECT_EQ(readFileBytes(same), bytes);

  // Bulbasaur's Tutor100 flipped in the sheet.
  std::string edited = text;
  const std::size_t line = edited.find("\n1,BULBASAUR,") + 1;
  std::size_t cell = line;
  for (int column = 0; column < 2 + 99; ++column)
    cell = edited.find(',', cell) + 1;
  edited[cell] = edited[cell] == '1' ? '0' : '1';
  const std::filesystem::path editedSheets = folder / "edited";
  std::filesystem::create_directory(editedSheets);
  writeTextFile(editedSheets / "tutors.csv", edited);
  const std::filesystem::path result = folder / "result.gba";
  const CliRun imported = runCli(
      {"import", rom.string(), (editedSheets / "tutors.csv").string(), "--out", result.string()},
      inis);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("1 species changed, 1 byte"), std::string::npos) << imported.out;
  const std::vector<std::uint8_t> after = readFileBytes(result);
  ASSERT_EQ(after.size(), bytes.size());
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != after[i])
      changed.push_back(i);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(static_cast<std::int64_t>(changed[0]), made.at.tutor + 16 + 99 / 8);
  EXPECT_EQ(after[changed[0]], bytes[changed[0]] ^ 1 << 99 % 8);

  const CliRun diff = runCli({"diff", rom.string(), result.string(), "--format", "json"}, inis);
  ASSERT_EQ(diff.status, 1) << diff.err;
  const nlohmann::json document = nlohmann::json::parse(diff.out);
  ASSERT_EQ(document["species"].size(), 1u);
  ASSERT_EQ(document["species"][0]["fields"].size(), 1u);
  EXPECT_EQ(document["species"][0]["fields"][0]["record"], "tutor");
  EXPECT_EQ(document["species"][0]["fields"][0]["field"], "tutor100");
  EXPECT_EQ(document["otherBytes"]["bytes"], 0);

  // The dry run names the tutor flag as diff does, and the whole exported folder with the
  // edited tutors.csv in it imports to the same one byte.
  const CliRun textDiff = runCli({"diff", rom.string(), result.string()}, inis);
  ASSERT_EQ(textDiff.status, 1) << textDiff.err;
  const std::string speciesLine = textDiff.out.substr(0, textDiff.out.find('\n'));
  const CliRun dry = runCli({"import", rom.string(), (editedSheets / "tutors.csv").string(),
                             "--dry-run", "--out", (folder / "dry.gba").string()},
                            inis);
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find(speciesLine), std::string::npos) << dry.out << "\n" << textDiff.out;
  EXPECT_FALSE(std::filesystem::exists(folder / "dry.gba"));
  std::filesystem::copy_file(editedSheets / "tutors.csv", sheets / "tutors.csv",
                             std::filesystem::copy_options::overwrite_existing);
  const std::filesystem::path fromFolder = folder / "folder.gba";
  const CliRun wholeFolder =
      runCli({"import", rom.string(), sheets.string(), "--out", fromFolder.string()}, inis);
  ASSERT_EQ(wholeFolder.status, 0) << wholeFolder.err;
  EXPECT_NE(wholeFolder.out.find("1 species changed, 1 byte"), std::string::npos)
      << wholeFolder.out;
  EXPECT_EQ(readFileBytes(fromFolder), after);
}

// The eight-evolution layout's own document imports to the same bytes, in place too.
TEST(ExpandedImport, EightEvolutionsRoundTripInPlace) {
  TempFolder folder;
  const SpeciesRom made = eightEvolutionsFireRed();
  writeCliInis(folder / "inis", made.tables, &made.names, "BPRE");
  const std::filesystem::path rom = made.image.writeTo(folder / "hack.gba");
  const std::vector<std::uint8_t> bytes = readFileBytes(rom);
  const std::filesystem::path document = folder / "hack.json";
  ASSERT_EQ(runCli({"export", rom.string(), "--out", document.string()}, folder / "inis").status,
            0);
  const CliRun imported =
      runCli({"import", rom.string(), document.string(), "--in-place"}, folder / "inis");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("0 species changed, 0 bytes"), std::string::npos) << imported.out;
  EXPECT_EQ(readFileBytes(rom), bytes);
}

// An eight-evolution table moved in a 16 MiB file: every species has eight slots, read where the
// game reads them (Eevee's eight, the fourth halfword of the last its own field).
TEST(ExpandedExport, EightEvolutionSlotsWhereTheGameReadsThem) {
  TempFolder folder;
  const SpeciesRom made = eightEvolutionsFireRed();
  writeCliInis(folder / "inis", made.tables, &made.names, "BPRE");
  const std::filesystem::path rom = made.image.writeTo(folder / "hack.gba");
  const CliRun run = runCli({"export", rom.string()}, folder / "inis");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["game"]["layout"]["evolutionsPerSpecies"], 8);
  const nlohmann::json& species = document["species"];
  ASSERT_EQ(species.size(), 411u);
  for (const nlohmann::json& json : species)
    ASSERT_EQ(json["evolutions"].size(), 8u) << json["id"];
  EXPECT_EQ(jsonNumber(species[0]["evolutions"][0]["parameter"]), 16u);
  EXPECT_EQ(jsonNumber(species[0]["evolutions"][0]["target"]), 2u);
  const nlohmann::json& eevee = species[132]["evolutions"];
  for (std::uint32_t slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(jsonNumber(eevee[slot]["method"]), 7u);
    EXPECT_EQ(jsonNumber(eevee[slot]["target"]), 134u + slot);
    EXPECT_EQ(jsonNumber(eevee[slot]["bytes6To7"]), slot == 7 ? 1u : 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Images, Layouts, ::testing::ValuesIn(layoutRows),
                         [](const auto& info) { return rowName(info.param.what); });

} // namespace
} // namespace vendrel
