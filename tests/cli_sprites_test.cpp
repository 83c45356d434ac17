// vendrel-cli sprites: a fixture ROM with known pictures and palettes gives PNG files whose
// pixels, palette and transparency, read back through libpng, are the fixture's; names and
// refusals as the user sees them.

#include "cli/Progress.h"
#include "cli/SpriteNames.h"
#include "tests/fixture/CliRun.h"
#include "tests/fixture/SpeciesRom.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <functional>
#include <set>

namespace vendrel {
namespace {

using namespace vendrel::testing;
using Bytes = std::vector<std::uint8_t>;

struct Rgb {
  std::uint8_t red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A PNG file as libpng reads it back: one palette index a byte.
struct ReadPng {
  // Stays false when the file cannot be opened or libpng reports an error; the other fields may
  // then be empty or half filled, so test this one first.
  bool read = false;
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<Rgb> palette;
  // A PNG may leave out the entries after its last transparent colour, so this can be shorter than
  // the palette; a missing entry means 255, opaque.
  Bytes alpha; // the tRNS entries
  Bytes pixels;
};

ReadPng readPng(const std::filesystem::path& file) {
  ReadPng result;
  std::FILE* const stream = std::fopen(file.c_str(), "rb");
  if (stream == nullptr)
    return result;
  // With no error handlers given, libpng prints its message and jumps back to the setjmp below.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Declared outside the setjmp block, so that an error jump does not leave its scope and skip its
  // destructor.
  std::vector<png_bytep> rows;
  // The first pass returns 0 and reads the file. A libpng error comes back here with another
  // value, passes over the block and still reaches the clean-up below.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, stream);
    png_read_info(png, info);
    png_get_IHDR(png, info, &result.width, &result.height, &result.bitDepth, &result.colourType,
                 nullptr, nullptr, nullptr);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) != 0)
      for (int i = 0; i < entries; ++i)
        result.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
    png_bytep alpha = nullptr;
    int transparent = 0;
    if (png_get_tRNS(png, info, &alpha, &transparent, nullptr) != 0)
      result.alpha.assign(alpha, alpha + transparent);
    // Spreads pixels of less than 8 bits to one byte each without scaling the index, so 4-bit and
    // 8-bit files compare alike. It has to precede png_read_update_info, which puts it into
    // effect; bitDepth was taken earlier and keeps the file's own depth.
    png_set_packing(png);
    png_read_update_info(png, info);
    result.pixels.resize(std::size_t{result.width} * result.height);
    // The row pointers lead into result.pixels, which therefore must have its full size by now and
    // not grow again before the image is read.
    for (png_uint_32 y = 0; y < result.height; ++y)
      rows.push_back(result.pixels.data() + std::size_t{y} * result.width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    // Set last, so true means libpng accepted the file through to its end.
    result.read = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(stream);
  return result;
}

// The picture data of frames whose pixel (x, y) of frame k is pixel(x, y, k): tiles of 8x8
// in row order, two pixels a byte, the left one low.
Bytes pictureData(int frames, const std::function<int(int, int, int)>& pixel) {
  // A frame is 8 x 8 tiles of 32 bytes, 0x800 bytes in all. The nesting of the loops is the
  // storage order: frame, tile row, tile column, line within the tile, pixel pair.
  Bytes data;
  for (int k = 0; k < frames; ++k)
    for (int tileRow = 0; tileRow < 8; ++tileRow)
      for (int tileColumn = 0; tileColumn < 8; ++tileColumn)
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; x += 2) {
            // Turns the place within a tile into a place in the frame: tile row 0, tile column 1,
            // y 2, x 4 gives pixels (12, 2) and (13, 2), stored in byte 32 + 2 * 4 + 2 = 42 of the
            // frame.
            const int left = pixel(tileColumn * 8 + x, tileRow * 8 + y, k);
            const int right = pixel(tileColumn * 8 + x + 1, tileRow * 8 + y, k);
            // The shift binds before the or: left 3 and right 10 give 0xA3. Both must lie from 0
            // to 15, or one pixel would spill into the other.
            data.push_back(static_cast<std::uint8_t>(left | right << 4));
          }
  return data;
}

// Colour c of palette p: red c + p, green 31 - c, blue 2c.
std::uint16_t colourWord(int p, int c, bool shiny) {
  // The shiny red ignores p, so Castform's four shiny palettes are equal while its four normal
  // ones differ. Red reaches at most 15 + 3 = 18, within its five bits.
  const int red = shiny ? 31 - c : c + p;
  // Red takes the low five bits, green the next, blue the top ones. Palette 2, colour 5 is red 7,
  // green 26, blue 10, which makes 0x2B47.
  return static_cast<std::uint16_t>(red | (31 - c) << 5 | (2 * c) << 10);
}

Rgb expectedColour(std::uint16_t word) {
  // Widens 0..31 to the whole of 0..255: 31 gives 248 + 7 = 255, and 0 stays 0. The word 0x2B47
  // thus becomes red 57, green 214, blue 82.
  const auto widen = [](int c) { return static_cast<std::uint8_t>(c * 8 + c / 4); };
  return {widen(word & 31), widen(word >> 5 & 31), widen(word >> 10 & 31)};
}

// Each palette takes 32 bytes: 16 words, low byte first.
Bytes paletteData(int palettes, bool shiny) {
  Bytes data;
  for (int p = 0; p < palettes; ++p)
    for (int c = 0; c < 16; ++c) {
      const std::uint16_t word = colourWord(p, c, shiny);
      data.push_back(static_cast<std::uint8_t>(word));
      data.push_back(static_cast<std::uint8_t>(word >> 8));
    }
  return data;
}

// The result is 0 to 15, a valid colour index. It changes every three pixels across, so some byte
// pairs hold unequal halves and a swap shows: pixels (2, 1) and (3, 1) are 5 and 6. The 7 per
// frame makes neighbouring frames differ at every pixel.
int pattern(int x, int y, int k) {
  return (x / 3 + y * 5 + k * 7) % 16;
}
// Differs from the front pattern, so that a back picture written in place of a front one is
// noticed.
int backPattern(int x, int y, int k) {
  return (x * y + k) % 16;
}

constexpr int castform = 385; // four frames and four palettes
constexpr int deoxys = 410;   // two frames, one palette

// The test game with its picture tables: every entry leads to a one-frame picture and a
// palette of its own pattern; Castform's and Deoxys's entries to more frames.
struct PictureRom {
  // The tables lie 0x1000 apart; 440 entries of 8 bytes take 0xDC0, so none reaches into the next.
  static constexpr std::int64_t front = 0x40000, back = 0x41000, palettes = 0x42000,
                                shiny = 0x43000;
  SpeciesRom rom{TestTables{}, 0x80000};
  // The next free offset for picture and palette data, starting past the last table; place() moves
  // it on.
  std::int64_t next = 0x44000;

  PictureRom() {
    rom.writeNameTables();
    Bytes nidoran = gameBytes("NIDORAN");
    nidoran.insert(nidoran.end(), {0xB6, 0xFF}); // ♀
    rom.image.set(rom.names.speciesNames + 11 * 29, nidoran);
    rom.setName(rom.names.speciesNames + 11 * 122, "MR. MIME", 11);
    rom.setName(rom.names.speciesNames + 11 * 83, "FARFETCH'D", 11);
    // These four blocks are placed once and shared by the entries the loop below fills.
    const std::int64_t one = place(lz77Literals(pictureData(1, pattern)));
    const std::int64_t oneBack = place(lz77Literals(pictureData(1, backPattern)));
    const std::int64_t palette = place(lz77Literals(paletteData(1, false)));
    const std::int64_t shinyPalette = place(lz77Literals(paletteData(1, true)));
    for (int index = 0; index < 440; ++index) {
      point(front, index, one);
      point(back, index, oneBack);
      point(palettes, index, palette);
      point(shiny, index, shinyPalette);
    }
    // Has to follow the loop, which would otherwise point these entries back at the shared
    // one-frame data. Deoxys gets just a new front: its back stays at one frame and its palettes
    // at one.
    point(front, castform, place(lz77Literals(pictureData(4, pattern))));
    point(back, castform, place(lz77Literals(pictureData(4, backPattern))));
    point(palettes, castform, place(lz77Literals(paletteData(4, false))));
    point(shiny, castform, place(lz77Literals(paletteData(4, true))));
    point(front, deoxys, place(lz77Literals(pictureData(2, pattern))));
  }
  // Stores the data at the next free offset and returns that offset, ready for point().
  std::int64_t place(const Bytes& data) {
    const std::int64_t at = next;
    rom.image.set(at, data);
    // Rounds up to a multiple of four, so each block starts on a four-byte boundary: 37 bytes move
    // next on by 40.
    next += static_cast<std::int64_t>(data.size() + 3) / 4 * 4;
    return at;
  }
  // Changes the pointer at the start of an 8-byte entry; target is an offset in the file, as
  // place() returns it.
  void point(std::int64_t table, int index, std::int64_t target) {
    rom.image.setPointer(table + 8 * index, static_cast<std::uint32_t>(target));
  }
  void writeInis(const std::filesystem::path& inis) const {
    // Comes first because it writes the table file afresh; the picture tables are then appended to
    // what it wrote.
    writeCliInis(inis, rom.tables, &rom.names);
    std::string tables = fileText(inis / "tables" / "TEST.ini");
    tables += "front_pics=" + hexField(front) + ",&HDC0\r\nback_pics=" + hexField(back) +
              ",&HDC0\r\npalettes=" + hexField(palettes) +
              ",&HDC0\r\nshiny_palettes=" + hexField(shiny) + ",&HDC0\r\n";
    writeTextFile(inis / "tables" / "TEST.ini", tables);
  }
};

class SpritesTest : public ::testing::Test {
protected:
  // Must stay the first member: inis and out are built from it, and members are initialised in the
  // order of declaration.
  TempFolder folder;
  std::filesystem::path inis = folder / "inis";
  // Not created here, so a test can tell from its absence that the command wrote nothing.
  std::filesystem::path out = folder / "sprites";
  PictureRom pictures;

  // Needed before sprites(), which expects rom.gba and the inis in their places. Changes to
  // pictures after this call do not reach the files.
  std::filesystem::path writeRom() {
    pictures.writeInis(inis);
    return pictures.rom.image.writeTo(folder / "rom.gba");
  }
  // Passes one --species for each name; an empty list passes none, which asks for all pictures.
  CliRun sprites(const std::vector<std::string>& species) {
    std::vector<std::string> arguments = {"sprites", (folder / "rom.gba").string(), "--out",
                                          out.string()};
    for (const std::string& one : species)
      arguments.insert(arguments.end(), {"--species", one});
    return runCli(arguments, inis);
  }
};

std::set<std::string> filesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST_F(SpritesTest, PngFilesHoldTheFixturesPixelsPaletteAndTransparency) {
  writeRom();
  const CliRun run = sprites({"1", std::to_string(castform), std::to_string(deoxys)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  struct Row {
    std::string file;
    int frames;
    int palettes; // in the file: several when each frame has its own
    bool shiny;
    int (*pixel)(int, int, int);
  };
  const std::string c = std::to_string(castform) + "-species" + std::to_string(castform);
  const std::string d = std::to_string(deoxys) + "-species" + std::to_string(deoxys);
  // Covers the three shapes: one frame with one palette; four frames with a palette each, merged
  // into 64 colours; and two frames sharing one palette of 16.
  const Row rows[] = {
      {"001-species1-front.png", 1, 1, false, pattern},
      {"001-species1-back.png", 1, 1, false, backPattern},
      {"001-species1-front-shiny.png", 1, 1, true, pattern},
      {"001-species1-back-shiny.png", 1, 1, true, backPattern},
      {c + "-front.png", 4, 4, false, pattern},
      {c + "-back-shiny.png", 4, 4, true, backPattern},
      {d + "-front.png", 2, 1, false, pattern},
      {d + "-back.png", 1, 1, false, backPattern},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const ReadPng png = readPng(out / row.file);
    // Stops the test here, since the checks below index into what was read; the palette's size is
    // asserted for the same reason.
    ASSERT_TRUE(png.read);
    EXPECT_EQ(png.width, 64u);
    // Frames are stacked downwards, so Castform's file is 64 by 256.
    EXPECT_EQ(png.height, 64u * static_cast<unsigned>(row.frames));
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
    // Sixteen colours fit in four bits; Castform's 64 need eight.
    EXPECT_EQ(png.bitDepth, row.palettes == 1 ? 4 : 8);
    ASSERT_EQ(png.palette.size(), 16u * static_cast<unsigned>(row.palettes));
    for (int p = 0; p < row.palettes; ++p)
      for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(png.palette[static_cast<std::size_t>(16 * p + i)],
                  expectedColour(colourWord(p, i, row.shiny)))
            << "palette " << p << " colour " << i;
        // Colour 0 of each palette transparent, every other opaque.
        const std::size_t entry = static_cast<std::size_t>(16 * p + i);
        const int alpha = entry < png.alpha.size() ? png.alpha[entry] : 255;
        EXPECT_EQ(alpha, i == 0 ? 0 : 255) << "palette " << p << " colour " << i;
      }
    // Mismatches are counted, so a wrong picture gives one failure and not up to 16384 of them.
    int wrong = 0;
    for (int k = 0; k < row.frames; ++k)
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          // With merged palettes frame k uses colours from 16k on. Castform's front at frame 2,
          // pixel (12, 2), has pattern 28 % 16 = 12, so byte (128 + 2) * 64 + 12 = 8332 must hold
          // 32 + 12 = 44.
          const int first = row.palettes == 1 ? 0 : 16 * k;
          wrong += png.pixels[static_cast<std::size_t>((64 * k + y) * 64 + x)] !=
                   first + row.pixel(x, y, k);
        }
    EXPECT_EQ(wrong, 0);
  }
  // Three species with four files each, which also covers the files not listed above.
  EXPECT_EQ(filesIn(out).size(), 12u);
}

// The built program, which loads libpng when it writes the first picture, writes the files the
// command writes in-process.
TEST_F(SpritesTest, TheProgramWritesTheSameFiles) {
  writeRom();
  ASSERT_EQ(sprites({"1", std::to_string(castform)}).status, 0);
  const std::filesystem::path programOut = folder / "program";
  std::string output;
  // Paths are quoted for the shell, and standard error joins the output so that a failure shows
  // the program's message.
  ASSERT_EQ(runShellCommand(std::string(VENDREL_CLI_PROGRAM) + " --inis '" + inis.string() +
                                "' sprites '" + (folder / "rom.gba").string() + "' --out '" +
                                programOut.string() + "' --species 1 --species " +
                                std::to_string(castform) + " 2>&1",
                            output),
            0)
      << output;
  EXPECT_EQ(filesIn(programOut), filesIn(out));
  for (const std::string& name : filesIn(out))
    EXPECT_EQ(readFileBytes(programOut / name), readFileBytes(out / name)) << name;
}

TEST_F(SpritesTest, FileNamesFollowTheRomsNamesAndTheExtraEntries) {
  writeRom();
  // Mixes the ways to name a species: by number, by file-name word, by the game's name in other
  // case, and the extra entries by word or number.
  const CliRun run = sprites({"29", "mr-mime", "Farfetch'd", "egg", "413", "437", "438", "439"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> expected;
  for (const std::string stem :
       {"029-nidoran-f", "122-mr-mime", "083-farfetch-d", "412-egg", "413-unown-b", "437-unown-z",
        "438-unown-exclamation", "439-unown-question"})
    for (const char* suffix : {"-front.png", "-back.png", "-front-shiny.png", "-back-shiny.png"})
      expected.insert(stem + suffix);
  // Comparing whole sets also catches a file too many.
  EXPECT_EQ(filesIn(out), expected);
}

TEST_F(SpritesTest, WithoutSpeciesEveryPictureButTheFirstAndThePlaceholders) {
  writeRom();
  const CliRun run = sprites({});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::set<std::string> files = filesIn(out);
  // Entries 1 to 439, less the 25 from 252 to 276, leave 414 species and 1656 files. The loop
  // below checks entry 0 and both ends of that gap.
  EXPECT_EQ(files.size(), (439u - 25u) * 4u);
  EXPECT_EQ(files.count("001-species1-front.png"), 1u);
  EXPECT_EQ(files.count("411-species411-back-shiny.png"), 1u);
  EXPECT_EQ(files.count("439-unown-question-back.png"), 1u);
  for (const std::string& file : files)
    EXPECT_FALSE(file.starts_with("000-") || file.starts_with("252-") || file.starts_with("276-"))
        << file;
}

// Bad data of one species names it and its table, costs its own files only, and fails the run.
TEST_F(SpritesTest, BadDataNamesTheSpeciesAndTheTable) {
  struct Row {
    const char* name;
    // Damages species 29 in a fresh fixture, so no row sees the damage of another.
    std::function<void(PictureRom&)> spoil;
    std::string reason;
  };
  const Row rows[] = {
      {"a picture of part of a frame",
       [](PictureRom& p) {
         // 0x900 bytes of value 1: one frame of 0x800 and a part of a second.
         Bytes data(0x900, 1);
         p.point(PictureRom::front, 29, p.place(lz77Literals(data)));
       },
       "species 29 (NIDORAN♀), front_pics: the picture's length 0x900 is not a multiple of "
       "0x800 from 0x800 to 0x2000"},
      {"a palette of part of the colours",
       [](PictureRom& p) { p.point(PictureRom::shiny, 29, p.place(lz77Literals(Bytes(0x10)))); },
       "species 29 (NIDORAN♀), shiny_palettes: the palette's length 0x10"},
      {"a reference before the start",
       [](PictureRom& p) {
         // The header promises 0x800 bytes. The flag byte 0x80 makes the first item a reference,
         // and 0x00 0x05 asks for 3 bytes from 5 + 1 = 6 back, when nothing has been output yet.
         p.point(PictureRom::back, 29, p.place({0x10, 0x00, 0x08, 0x00, 0x80, 0x00, 0x05}));
       },
       "species 29 (NIDORAN♀), back_pics: a reference at output byte 0x0 reaches 0x6 bytes back"},
      {"a pointer outside the ROM",
       [](PictureRom& p) {
         // Written as raw bytes, low byte first, because point() takes a file offset and this
         // value is meant to be no address in the ROM. The entry lies at 0x42000 + 8 * 29 =
         // 0x420E8.
         p.rom.image.set(PictureRom::palettes + 8 * 29, {0, 0, 0, 0x07});
       },
       "species 29 (NIDORAN♀), palettes: the entry at 0x420E8 holds 0x07000000, no address"},
      {"data running past the end of the file",
       [](PictureRom& p) {
         // Leaves room for six bytes: the header promising 0x800, a flag byte announcing eight
         // literals, and just one literal before the file ends.
         const std::int64_t end = static_cast<std::int64_t>(p.rom.image.bytes.size()) - 6;
         p.rom.image.set(end, {0x10, 0x00, 0x08, 0x00, 0x00, 0x01});
         p.point(PictureRom::front, 29, end);
       },
       "species 29 (NIDORAN♀), front_pics: the compressed data runs past the end of the file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PictureRom spoilt;
    row.spoil(spoilt);
    spoilt.writeInis(inis);
    spoilt.rom.image.writeTo(folder / "rom.gba");
    // Clears the previous row's files, which would otherwise be counted below.
    std::filesystem::remove_all(out);
    // The bad species stands between two good ones, so the run must carry on past it.
    const CliRun run = sprites({"1", "29", "122"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("vendrel-cli: " + (folder / "rom.gba").string() + ": " + row.reason),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("1 of 3 species' pictures cannot be read"), std::string::npos)
        << run.err;
    const std::set<std::string> files = filesIn(out);
    // Four files for each of the two good species. Species 29 gets none, although just one of its
    // tables is bad.
    EXPECT_EQ(files.size(), 8u);
    EXPECT_EQ(files.count("029-nidoran-f-front.png"), 0u);
  }
}

TEST_F(SpritesTest, UnknownSpeciesAndMissingTablesAreRefusedBeforeAnythingIsWritten) {
  const std::filesystem::path rom = writeRom();
  // The good species comes first, so the missing folder below shows that all names are checked
  // before any picture is written.
  const CliRun unknown = sprites({"1", "missingno"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "vendrel-cli: " + rom.string() +
                             ": has no species \"missingno\" (give a number from 0 to 439 or a "
                             "name)\n");
  // One past the last entry, 439.
  EXPECT_EQ(sprites({"440"}).status, 2);
  EXPECT_FALSE(std::filesystem::exists(out));

  writeCliInis(inis, pictures.rom.tables, &pictures.rom.names); // no picture tables
  const CliRun noTables = sprites({"1"});
  EXPECT_EQ(noTables.status, 2);
  EXPECT_NE(noTables.err.find("the data folder does not say where this game's pictures lie"),
            std::string::npos)
      << noTables.err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(SpriteNames, NamesBecomeFileNameWords) {
  // Letters come out in lower case, the two signs become words of their own, and a run of anything
  // else becomes one hyphen, with none left at either end: the dot and space of MR. MIME give a
  // single hyphen.
  const std::pair<const char*, const char*> rows[] = {
      {"NIDORAN♀", "nidoran-f"},
      {"NIDORAN♂", "nidoran-m"},
      {"MR. MIME", "mr-mime"},
      {"HO-OH", "ho-oh"},
      {"PORYGON2", "porygon2"},
      {"FARFETCH’D", "farfetch-d"},
      {"♂X♀", "m-x-f"},
      {"..ÉCLAIR..", "clair"},
      {"AB\\x0AC", "ab-c"}, // an unknown byte as the decoder writes it
      {"?", ""},
      {"", ""},
  };
  for (const auto& [name, word] : rows)
    EXPECT_EQ(cli::fileNameWord(name), word) << name;
  EXPECT_EQ(cli::spriteFileStem(7, "squirtle"), "007-squirtle");
  // An empty word leaves the number alone, without a trailing hyphen.
  EXPECT_EQ(cli::spriteFileStem(252, ""), "252");
  // The extra names run from 412 to 439; the numbers on either side give an empty string.
  EXPECT_EQ(cli::extraPictureName(411), "");
  EXPECT_EQ(cli::extraPictureName(412), "egg");
  EXPECT_EQ(cli::extraPictureName(440), "");
}

// Progress shows from the first second on, at most ten times a second and always at the end,
// and only when asked to (standard error a terminal).
TEST(Progress, ShowsAfterASecondThrottledAndEndsTheLine) {
  using namespace std::chrono_literals;
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal);
    std::ostringstream err;
    // A clock the test moves by hand; Progress reads it through the lambda, so no real waiting is
    // needed.
    std::chrono::steady_clock::time_point now{};
    {
      // Lives in its own block, so that it has been destroyed before the output is compared.
      cli::Progress progress(err, terminal, "sprites", 4, [&now] { return now; });
      // At 900 ms the first count is too early to show; at 1100 ms the second appears. The third
      // comes 50 ms later and is held back, while the fourth comes at the same moment and shows
      // because it is the last.
      now += 900ms;
      progress.done(1);
      now += 200ms;
      progress.done(2);
      now += 50ms;
      progress.done(3);
      progress.done(4);
    }
    EXPECT_EQ(err.str(), terminal ? "\rsprites: 2 / 4\rsprites: 4 / 4\n" : "");
  }
  std::ostringstream quick;
  {
    // Uses the real clock, and finishing at once must leave neither a count nor a line end.
    cli::Progress progress(quick, true, "sprites", 1);
    progress.done(1);
  }
  EXPECT_EQ(quick.str(), "") << "a run shorter than a second shows nothing";
}

} // namespace
} // namespace vendrel
