// vendrel-cli report: the page of a hack against its clean image holds each changed species
// with exactly its changed fields, the page of one ROM every species; names are escaped, the
// pictures are PNGs inline, and the output is refused where export --out refuses it.

#include "tests/fixture/CliRun.h"
#include "tests/fixture/SpeciesRomExpanded.h"
#include "tests/fixture/SpeciesRomPictures.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <map>
#include <set>

namespace vendrel {
namespace {

using namespace vendrel::testing;

// Each species' article of the page by its number, as text.
std::map<int, std::string> articles(const std::string& html) {
  std::map<int, std::string> found;
  const std::string open = "<article class=\"species\" id=\"species-";
  // Stepping on by one character is enough, because the next search needs another whole opening
  // tag. A number that came twice would keep the later article, so the map could then be smaller
  // than the count of articles on the page.
  for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
    const std::size_t end = html.find("</article>", at);
    // std::stoi takes the leading digits and stops at the quote after them, so the text from
    // species-25 on gives 25. The stored text runs from the opening tag up to, but without, the
    // closing one.
    found[std::stoi(html.substr(at + open.size()))] = html.substr(at, end - at);
  }
  return found;
}

// The data-field of every element marked as changed.
std::set<std::string> changedFields(const std::string& article) {
  std::set<std::string> fields;
  const std::string marker = "data-field=\"";
  for (std::size_t at = article.find(marker); at != std::string::npos;
       at = article.find(marker, at + 1)) {
    const std::size_t start = at + marker.size();
    const std::size_t end = article.find('"', start);
    // The 18 characters compared start at the quote that ends the field's name, so a field counts
    // as changed only if the class attribute follows it directly and closes the tag. An attribute
    // put between the two in the page's markup would make the field look unchanged here.
    if (article.compare(end, 18, "\" class=\"changed\">") == 0)
      fields.insert(article.substr(start, end - start));
  }
  return fields;
}

// Counts each position where the part starts, overlapping ones included, since the search moves on
// by one character and not by the part's length.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++found;
  return found;
}

// Collects six bits a digit and gives out a byte as soon as eight are held. For "TW" the digits
// are 19 and 22, so bits is 19 * 64 + 22 = 1238 with 12 held; shifting off the 4 left over gives
// 77, the letter M. Decoding ends at the first character outside the alphabet.
std::string base64Decoded(const std::string& text) {
  static const std::string digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    const std::size_t digit = digits.find(c);
    if (digit == std::string::npos)
      break; // '=' padding
    // Bits already given out are never cleared. They move up and drop off the top of the unsigned
    // word, and the mask with 0xFF below keeps them out of the next byte.
    bits = bits << 6 | static_cast<std::uint32_t>(digit);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes += static_cast<char>(bits >> held & 0xFF);
    }
  }
  return bytes;
}

// The pixels lie row by row without padding, so the one at column x and row y is pixels[y * width
// + x]. The palette stays empty if the picture has no PLTE chunk.
struct DecodedPng {
  png_uint_32 width = 0, height = 0;
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::vector<std::uint8_t> pixels;
};

// A PNG read by libpng from memory, one palette index a byte.
DecodedPng readPng(const std::string& bytes) {
  DecodedPng result;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A read position over the string, handed to libpng as its io pointer. It is declared outside
  // the block that reads because libpng holds its address through every later read call.
  struct Reader {
    const std::string* bytes;
    std::size_t at = 0;
  } reader{&bytes};
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &reader, [](png_structp read, png_bytep out, png_size_t size) {
      auto* from = static_cast<Reader*>(png_get_io_ptr(read));
      // png_error does not return, so the copy below runs only when all the bytes asked for are
      // there. A truncated picture ends as a read error and not as a read past the string.
      if (from->at + size > from->bytes->size())
        png_error(read, "past the end");
      std::copy_n(from->bytes->data() + from->at, size, out);
      from->at += size;
    });
    png_read_info(png, info);
    result.width = png_get_image_width(png, info);
    result.height = png_get_image_height(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    // The palette array belongs to libpng and goes with the read struct, so its entries are copied
    // out here.
    if (png_get_PLTE(png, info, &palette, &entries) != 0)
      for (int i = 0; i < entries; ++i)
        result.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
    // Spreads pixels of 1, 2 or 4 bits to a byte each and leaves them as palette indices. It must
    // be asked for before png_read_update_info, or the rows would come packed and the buffer of
    // one byte a pixel would be laid out wrongly.
    png_set_packing(png);
    png_read_update_info(png, info);
    // The width is widened to size_t first, so that the product is not worked out in 32 bits.
    result.pixels.resize(std::size_t{result.width} * result.height);
    std::vector<png_bytep> rows;
    for (png_uint_32 y = 0; y < result.height; ++y)
      rows.push_back(result.pixels.data() + std::size_t{y} * result.width);
    png_read_image(png, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return result;
}

// Gives each test a new folder with a clean image, a hack of it and the inis to read them by. The
// report's path is only named, not created, so a test can tell from the file's existence whether a
// page was written.
class ReportTest : public ::testing::Test {
protected:
  // Must stay the first member: the paths below are built from it, and members are initialised in
  // the order they are declared.
  TempFolder folder;
  std::filesystem::path inis = folder / "inis";
  std::filesystem::path clean = folder / "clean.gba";
  std::filesystem::path hack = folder / "hack.gba";
  std::filesystem::path out = folder / "report.html";

  void SetUp() override {
    const ReportGames games = reportGames();
    games.clean.image.writeTo(clean);
    games.hack.image.writeTo(hack);
    // The inis are made from the clean game's data alone, and both images are then read by them.
    // Tests that need other inis write theirs over these in the same folder.
    writeReportInis(inis, games.clean);
  }
  // Puts the command's name before the arguments. The vector is taken by value, so the caller's
  // list is not altered.
  CliRun report(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "report");
    return runCli(arguments, inis);
  }
};

TEST_F(ReportTest, AgainstACleanImageEachChangedSpeciesWithExactlyItsChangedFields) {
  const CliRun run = report({hack.string(), "--against", clean.string(), "--out", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string html = fileText(out);
  EXPECT_NE(html.find("<strong id=\"changed-count\">4</strong> of 411 species changed"),
            std::string::npos);
  const std::map<int, std::set<std::string>> expected = {
      {1, {"stat-speed", "types", "learnset", "tmhm"}},
      {3, {"name", "catchRate"}},
      {4, {"abilities", "items", "growth", "eggGroups", "evolution-1"}},
      {25, {"stat-hp", "stat-spAttack", "learnset", "tmhm"}},
  };
  const std::map<int, std::string> found = articles(html);
  // Equal sizes, together with every expected number being found below, mean that no other species
  // has an article. It is an ASSERT because the later lookups with at() would throw on a missing
  // species.
  ASSERT_EQ(found.size(), expected.size());
  for (const auto& [id, fields] : expected) {
    SCOPED_TRACE(id);
    ASSERT_EQ(found.count(id), 1u);
    EXPECT_EQ(changedFields(found.at(id)), fields);
  }
  // What each change says, old -> new, relatives by name.
  const std::pair<int, std::string> texts[] = {
      {1, "<span class=\"from\">45</span> &rarr; <span class=\"to\">60</span>"},
      {1, "<span class=\"from\">Grass / Poison</span> &rarr; <span class=\"to\">Grass / "
          "Steel</span>"},
      {1, "<li class=\"moved\">VINE WHIP: Lv 7 &rarr; Lv 5</li>"},
      {1, "<li class=\"added\">+ Lv 20 LEECH SEED</li>"},
      {1, "Gained: <span class=\"move\">TM06 Toxic</span>"},
      {1, "<span class=\"from\">318</span> &rarr; <span class=\"to\">333</span>"},
      {4, "Level 16 \xE2\x86\x92 CHARMELEON</span> &rarr; <span class=\"to\">Level 14 "
          "\xE2\x86\x92 CHARMELEON"},
      {4, "<span class=\"from\">BLAZE</span> &rarr; <span class=\"to\">CHLOROPHYLL / BLAZE"},
      {4, "<span class=\"from\">NONE</span> &rarr; <span class=\"to\">CHARCOAL"},
      {25, "<li class=\"removed\">&minus; Lv 1 GROWL</li>"},
      {25, "Lost: <span class=\"move\">TM24 Thunderbolt</span>"},
      {25, "<span class=\"dex\">#25</span>"},
  };
  for (const auto& [id, text] : texts)
    EXPECT_NE(found.at(id).find(text), std::string::npos) << id << ": " << text;
  // The largest stat change first in the summary.
  const std::size_t summary = html.find("Largest stat changes");
  // Both searches start at the summary's heading, so a match earlier in the page does not count.
  // Pikachu's +30 must come before Bulbasaur's speed, which goes from 45 to 60, a change of 15. If
  // the Pikachu row is missing its position is npos, the largest value, and the check fails as
  // well.
  EXPECT_LT(html.find("PIKACHU</a></td><td>Sp. Attack</td><td>50</td><td>80</td><td "
                      "class=\"up\">+30</td>",
                      summary),
            html.find("BULBASAUR</a></td><td>Speed</td>", summary));
}

TEST_F(ReportTest, NamesFromTheRomAreEscaped) {
  ASSERT_EQ(report({hack.string(), "--against", clean.string(), "--out", out.string()}).status, 0);
  const std::string html = fileText(out);
  EXPECT_NE(html.find("<span class=\"name\">&lt;script&gt;</span>"), std::string::npos);
  EXPECT_NE(html.find("data-name=\"&lt;script&gt;\""), std::string::npos);
  // An escaped name begins with &lt; and a closing tag with </, so neither is counted. One more
  // hit would mean that a name had reached the page as markup.
  EXPECT_EQ(count(html, "<script"), 1u); // the page's own filter only
  EXPECT_EQ(html.find("http://"), std::string::npos);
  EXPECT_EQ(html.find("https://"), std::string::npos);
}

TEST_F(ReportTest, EachPictureIsTheFirstFrontFrameAsAnInlinePng) {
  ASSERT_EQ(report({hack.string(), "--against", clean.string(), "--out", out.string()}).status, 0);
  const std::map<int, std::string> found = articles(fileText(out));
  for (const int id : {1, 25}) {
    SCOPED_TRACE(id);
    const std::string& article = found.at(id);
    const std::string prefix = "<img src=\"data:image/png;base64,";
    const std::size_t start = article.find(prefix);
    // Without this stop, a missing picture would leave npos in start and the offsets below would
    // wrap round.
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = article.find('"', start + prefix.size());
    const DecodedPng png =
        readPng(base64Decoded(article.substr(start + prefix.size(), end - start - prefix.size())));
    EXPECT_EQ(png.width, 64u);
    EXPECT_EQ(png.height, 64u);
    // The checks below read palette entry 1 and expect pixel index 3, so at least four entries are
    // needed.
    ASSERT_GE(png.palette.size(), 4u);
    const std::uint16_t body = bodyColour(id);
    // A GBA colour holds five bits each of red, green and blue, red lowest. This stretches 0 to 31
    // over 0 to 255: 31 gives 248 + 7 = 255, and 16 gives 128 + 4 = 132. The page's pictures must
    // widen colours in the same way for the comparison to hold.
    const auto widen = [](int c) { return static_cast<std::uint8_t>(c * 8 + c / 4); };
    EXPECT_EQ(png.palette[1], (std::array<std::uint8_t, 3>{widen(body & 31), widen(body >> 5 & 31),
                                                           widen(body >> 10 & 31)}));
    // Indices are row * 64 + column: the corner, then row 36 column 32, then row 28 column 23. The
    // values are palette indices, not colours.
    EXPECT_EQ(png.pixels[0], 0);            // around the creature
    EXPECT_EQ(png.pixels[36 * 64 + 32], 1); // its body
    EXPECT_EQ(png.pixels[28 * 64 + 23], 3); // an eye
  }
}

TEST_F(ReportTest, WithoutACleanImageEverySpeciesAndNothingMarkedChanged) {
  const CliRun run = report({hack.string(), "--out", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = fileText(out);
  const std::map<int, std::string> found = articles(html);
  // 411 less 25 placeholders leaves 386 articles. Number 252 is one of those left out, while 411,
  // the last, must be there, so leaving out the placeholders must not shift the numbers after
  // them.
  EXPECT_EQ(found.size(), 411u - 25u); // not the placeholders
  EXPECT_EQ(found.count(252), 0u);
  EXPECT_EQ(found.count(411), 1u);
  EXPECT_EQ(html.find("class=\"changed\""), std::string::npos);
  EXPECT_EQ(html.find("id=\"summary\""), std::string::npos);
  const std::string& pikachu = found.at(25);
  for (const std::string text :
       {"<span class=\"to\">50</span>", "<span class=\"to\">Electric</span>",
        "<span class=\"to\">STATIC</span>", "<span class=\"to\">NONE / LIGHT BALL</span>",
        "Item THUNDERSTONE \xE2\x86\x92 RAICHU", "Lv 1 THUNDERSHOCK", "Lv 11 QUICK ATTACK",
        "<span class=\"move\">TM25 Thunder</span>"})
    EXPECT_NE(pikachu.find(text), std::string::npos) << text;
  // The hack took GROWL from Pikachu's list, as the comparison test shows. Its absence here proves
  // that the page tells of the given ROM alone.
  EXPECT_EQ(pikachu.find("GROWL"), std::string::npos);
}

TEST_F(ReportTest, TheSameImageChangesNothing) {
  const CliRun run = report({clean.string(), "--against", clean.string(), "--out", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = fileText(out);
  // The summary is still written when nothing differs, with a count of 0 and no articles, and the
  // run counts as a success.
  EXPECT_NE(html.find("<strong id=\"changed-count\">0</strong> of 411"), std::string::npos);
  EXPECT_TRUE(articles(html).empty());
}

TEST_F(ReportTest, WithoutPictureTablesThePageSaysSoAndHasNoPictures) {
  const ReportGames games = reportGames();
  // Replaces the inis from SetUp with ones that lack the picture tables. That costs the page its
  // pictures and brings a warning, but the exit status stays 0.
  writeCliInis(inis, TestTables{}, &games.clean.names);
  const CliRun run = report({hack.string(), "--against", clean.string(), "--out", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("warning: " + hack.string() +
                         ": the data folder does not say where this game's pictures lie"),
            std::string::npos)
      << run.err;
  const std::string html = fileText(out);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  // One for each of the four changed species.
  EXPECT_EQ(count(html, "no picture</span>"), 4u);
}

// Base stats outside the file are named as missing, not taken as unchanged.
TEST_F(ReportTest, SpeciesThatDoNotReadAreNamedNotTakenAsUnchanged) {
  TestTables pastTheEnd;
  // At 28 bytes a record, species 399 ends exactly at 0x80000 and species 400 would start there.
  // Numbers 400 to 411 make the 12 species of the note below.
  pastTheEnd.baseStats = 0x80000 - 28 * 400; // species 400 and on lie past the end
  const ReportGames games = reportGames();
  writeCliInis(inis, pastTheEnd, &games.clean.names);
  // The picture tables are added back to the rewritten ini, so that this test differs from the
  // usual setup only in where the base stats lie.
  writeTextFile(inis / "tables" / "TEST.ini",
                fileText(inis / "tables" / "TEST.ini") + pictureTablesLines());
  const CliRun run = report({hack.string(), "--against", clean.string(), "--out", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string note =
      "12 species whose base stats do not read (species 400 and others) are left out of the "
      "comparison.";
  // The same sentence must reach both the error output and the page, so a reader who has only the
  // page also learns that the comparison is incomplete.
  EXPECT_NE(run.err.find("warning: " + hack.string() + ": " + note), std::string::npos) << run.err;
  EXPECT_NE(fileText(out).find("<p class=\"note\">" + note + "</p>"), std::string::npos);
}

// The page goes where export --out would put a file, and nowhere else.
TEST_F(ReportTest, TheOutputIsNeverAnInputNorARomAndReplacesOnlyWithOverwrite) {
  writeTextFile(folder / "old.html", "old page");
  // Another name for the clean image: the refusal has to look at which file the path leads to, not
  // at its spelling.
  std::filesystem::create_symlink(clean, folder / "link.gba");
  RomImage other(0x1000);
  // The sum is kept as an int and only its low byte, negated, is stored. If the bytes summed were
  // all zero, the check byte would be -0x19, that is 0xE7. With it right the file passes as a ROM
  // by its header, although it is neither of the two inputs.
  int sum = 0x19; // the header check byte at 0xBD: -(0x19 + the bytes 0xA0 to 0xBC)
  for (std::int64_t at = 0xA0; at <= 0xBC; ++at)
    sum += other.at(at);
  other.bytes[0xBD] = static_cast<std::uint8_t>(-sum);
  other.writeTo(folder / "other.gba");
  struct Row {
    std::vector<std::string> options;
    std::filesystem::path target;
    std::string reason; // empty: written
  };
  // The inputs are refused by any name, a file with a ROM header even with --overwrite, and an
  // ordinary file only without it. The last row takes the same target as the one before it and now
  // succeeds.
  const Row rows[] = {
      {{}, hack, "is the ROM itself; the report goes into a file of its own"},
      {{}, clean, "is the --against image; the report goes into a file of its own"},
      {{}, folder / "link.gba", "is the --against image (" + clean.string()},
      {{"--overwrite"}, folder / "other.gba", "starts with a Game Boy Advance ROM header"},
      {{}, folder / "old.html", "is there already; --overwrite replaces it"},
      {{"--overwrite"}, folder / "old.html", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target.string());
    std::vector<std::string> arguments = {hack.string(), "--against", clean.string(), "--out",
                                          row.target.string()};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    // Taken before the run, so that a refused target can be shown to be byte for byte what it was.
    const std::vector<std::uint8_t> before = std::filesystem::exists(row.target)
                                                 ? readFileBytes(row.target)
                                                 : std::vector<std::uint8_t>();
    const CliRun run = report(arguments);
    if (row.reason.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(fileText(row.target).find("<!DOCTYPE html>"), std::string::npos);
      continue;
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("vendrel-cli: " + row.target.string() + ": " + row.reason),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFileBytes(row.target), before);
  }
}

TEST_F(ReportTest, AnotherGameToCompareWithIsRefused) {
  SpeciesRom other(TestTables{}, 0x80000, "TSTB");
  other.image.writeTo(folder / "b.gba");
  // The inis are written for both games into one folder, so the second image is a game the program
  // knows. What is refused is the pairing, not an unknown ROM.
  writeCliInis(inis, TestTables{}, nullptr, "TSTB");
  writeReportInis(inis, reportGames().clean);
  const CliRun run =
      report({hack.string(), "--against", (folder / "b.gba").string(), "--out", out.string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("is another game or version (TSTB version 0)"), std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// An expanded image's page against an edited copy of the same layout: exactly the species and
// fields changed, among them a 12th evolution slot, the hidden ability and a TM past the
// clean game's 58, each read where the game reads it.
TEST(ExpandedReport, AgainstACopyEachChangedSpeciesWithExactlyItsChangedFields) {
  TempFolder folder;
  ExpandedRom made = expandedFireRed();
  const std::filesystem::path inis = folder / "inis";
  writeCliInis(inis, made.rom.tables, &made.rom.names, "BPRE");
  // The clean file must be written before the edits below, because they change this same image in
  // memory. The hack written afterwards then differs from it by those edits alone.
  const std::filesystem::path clean = made.rom.image.writeTo(folder / "clean.gba");
  RomImage& image = made.rom.image;
  const ExpandedShape& shape = made.shape;
  // Offset of an evolution slot: 8 bytes a slot, shape.evolutions slots a species, slots counted
  // from 0. With 16 slots a species, slot 11 of species 1 starts 8 * (16 + 11) = 216 bytes into
  // the table.
  const auto evolution = [&](int id, int slot) {
    return made.at.evolutions + std::int64_t{8} * (shape.evolutions * id + slot);
  };
  image.setWord(evolution(1, 11), 4);      // slot 12: level 40 into species 1250
  image.setWord(evolution(1, 11) + 2, 40); // (the fourth halfword stays 0)
  image.setWord(evolution(1, 11) + 4, 1250);
  // Byte 0x1A of species 25's 28-byte record. Adding one is sure to change it whatever it held, as
  // 255 would wrap to 0.
  const std::int64_t hidden = made.at.baseStats + 28 * 25 + 0x1A;
  image.set(hidden, {static_cast<std::uint8_t>(image.at(hidden) + 1)});
  // Machines are counted from 0, one bit each, so TM100 is bit 99: byte 12 of species 7's row, bit
  // 3. The XOR below flips that bit alone, whichever way it stood.
  const std::int64_t machine = made.at.tmHm + shape.tmHmRow * 7 + 99 / 8; // TM100
  image.set(machine, {static_cast<std::uint8_t>(image.at(machine) ^ 1 << 99 % 8)});
  const std::filesystem::path hack = image.writeTo(folder / "hack.gba");
  const std::filesystem::path out = folder / "report.html";

  const CliRun run =
      runCli({"report", hack.string(), "--against", clean.string(), "--out", out.string()}, inis);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = fileText(out);
  EXPECT_NE(html.find("<strong id=\"changed-count\">3</strong> of 1267 species changed"),
            std::string::npos);
  const std::map<int, std::set<std::string>> expected = {
      {1, {"evolution-12"}}, {7, {"tmhm"}}, {25, {"ability3"}}};
  const std::map<int, std::string> found = articles(html);
  ASSERT_EQ(found.size(), expected.size());
  for (const auto& [id, fields] : expected) {
    SCOPED_TRACE(id);
    ASSERT_EQ(found.count(id), 1u);
    EXPECT_EQ(changedFields(found.at(id)), fields);
  }
  // The flip gives the machine if its bit was 0 before and takes it away if it was 1, so the word
  // expected on the page is worked out from the fixture's original row.
  const bool gained = (expandedTmHm(7, 16, 120)[99 / 8] >> 99 % 8 & 1) == 0;
  const std::string tm100 = "TM100 MOVE" + std::to_string(expandedTmMove(99, shape.moves));
  const std::pair<int, std::string> texts[] = {
      {1, "<span class=\"to\">Level 40 \xE2\x86\x92 MON1250</span>"},
      {7, std::string(gained ? "Gained" : "Lost") + ": <span class=\"move\">" + tm100},
      {25, "<th>Hidden ability</th>"},
  };
  for (const auto& [id, text] : texts)
    EXPECT_NE(found.at(id).find(text), std::string::npos) << id << ": " << text;
  EXPECT_NE(html.find("No pictures: where this expansion keeps its pictures is not known."),
            std::string::npos);

  // Without an image to compare with, every species of the layout with its own slots.
  ASSERT_EQ(runCli({"report", clean.string(), "--out", out.string(), "--overwrite"}, inis).status,
            0);
  // This page took the place of the comparison at the same path, which is why the run above needs
  // --overwrite.
  const std::map<int, std::string> every = articles(fileText(out));
  EXPECT_EQ(every.size(), 1267u - 25u); // not the placeholders
  ASSERT_EQ(every.count(1200), 1u);
  // Species 1200 lies far past the 411 of the unexpanded game, so its sixteenth slot and hidden
  // ability show that the layout's own sizes are used for the high numbers too.
  EXPECT_NE(every.at(1200).find("data-field=\"evolution-16\""), std::string::npos);
  EXPECT_NE(every.at(1200).find("<th>Hidden ability</th>"), std::string::npos);
}

// 4-byte learnsets in an 8-evolution expansion of 500 species: a level changed in place is the
// one move moved to another level, an eighth slot's target the one evolution changed.
TEST(ExpandedReport, FourByteLearnsetsAndEightSlotsCompareInTheirFormat) {
  TempFolder folder;
  ExpandedRom made = expandedFireRed(fourByteShape());
  const std::filesystem::path inis = folder / "inis";
  writeCliInis(inis, made.rom.tables, &made.rom.names, "BPRE");
  const std::filesystem::path clean = made.rom.image.writeTo(folder / "clean.gba");
  // An entry here is two halfwords, the move and then the level, so only the level changes, from 1
  // to 9. The page must call that one move moved, not one removed and another added.
  made.rom.image.setWord(made.learnsetStarts[1] + 2, 9);                  // the first entry's level
  // Eight slots of 8 bytes make 64 bytes a species. Index 7 is the eighth slot, and its target
  // lies 4 bytes in; 499 is the last number among 500 species.
  made.rom.image.setWord(made.at.evolutions + 64 * 133 + 8 * 7 + 4, 499); // Eevee's eighth slot
  const std::filesystem::path hack = made.rom.image.writeTo(folder / "hack.gba");
  const std::filesystem::path out = folder / "report.html";
  const CliRun run =
      runCli({"report", hack.string(), "--against", clean.string(), "--out", out.string()}, inis);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::map<int, std::string> found = articles(fileText(out));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(changedFields(found.at(1)), std::set<std::string>{"learnset"});
  EXPECT_NE(found.at(1).find("<li class=\"moved\">MOVE33: Lv 1 &rarr; Lv 9</li>"),
            std::string::npos)
      << found.at(1);
  EXPECT_EQ(changedFields(found.at(133)), std::set<std::string>{"evolution-8"});
  // Bytes 6 and 7 of the slot hold 2, which the edit leaves alone, and the page prints them beside
  // the old target.
  EXPECT_NE(found.at(133).find("MON422 (bytes 6-7: 2)</span> &rarr; <span class=\"to\">"),
            std::string::npos)
      << found.at(133);
}

// Two images of different layouts are not compared: the message names both files and layouts.
TEST(ExpandedReport, AnImageOfAnotherLayoutIsRefused) {
  TempFolder folder;
  const SpeciesRom eight = eightEvolutionsFireRed();
  const std::filesystem::path inis = folder / "inis";
  writeCliInis(inis, eight.tables, &eight.names, "BPRE");
  const std::filesystem::path a = eight.image.writeTo(folder / "eight.gba");
  const std::filesystem::path b = cleanFireRed(sixteenMiB).image.writeTo(folder / "clean.gba");
  const std::filesystem::path out = folder / "report.html";
  // Both orders are tried, so neither layout is favoured. The message opens with the --against
  // image each time and then names the ROM it was compared with.
  for (const auto& [rom, against] : {std::pair(a, b), std::pair(b, a)}) {
    const CliRun run = runCli(
        {"report", rom.string(), "--against", against.string(), "--out", out.string()}, inis);
    EXPECT_EQ(run.status, 2);
    for (const std::string& part :
         {"vendrel-cli: " + against.string() + ": has another layout (",
          "than \"" + rom.string() + "\" (", std::string("8 evolutions per species"),
          std::string("5 evolutions per species"),
          std::string("report compares ROMs of one layout")})
      EXPECT_NE(run.err.find(part), std::string::npos) << part << "\n" << run.err;
    // The refusal comes before any page is written. Both runs share this path, so a page left by
    // the first would show here at once.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

} // namespace
} // namespace vendrel
