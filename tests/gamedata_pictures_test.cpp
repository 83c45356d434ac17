// The species' pictures without the window: the BIOS's LZ77 form with its refusals, 4-bit tiles
// into frames, colour words into colours, and frames with palettes into an indexed image.

#include "gamedata/Lz77.h"
#include "gamedata/SpritePicture.h"
#include "tests/fixture/RomBuilder.h"
#include "tests/fixture/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vendrel {
namespace {

using namespace vendrel::testing;
using Bytes = std::vector<std::uint8_t>;

Bytes header(std::uint32_t length) {
  return {0x10, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
          static_cast<std::uint8_t>(length >> 16)};
}

Bytes joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(Lz77, StreamsDecompressAsTheBiosDoes) {
  struct Row {
    const char* name;
    Bytes stream;
    Bytes expected;
  };
  Bytes longest = {'a', 'b'};
  for (int i = 0; i < 18; ++i)
    longest.push_back(longest[static_cast<std::size_t>(i)]);
  Bytes far(4096, 0);
  far[0] = 7;
  Bytes farStream = lz77Literals(far);
  const Row rows[] = {
      {"literals only", joined(header(3), {0x00, 'x', 'y', 'z'}), {'x', 'y', 'z'}},
      {"literals over two flag bytes",
       lz77Literals({1, 2, 3, 4, 5, 6, 7, 8, 9}),
       {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      // Flag 0b0010'0000: two literals, then a reference of 3 bytes from 2 back.
      {"a back-reference",
       joined(header(5), {0x20, 'a', 'b', 0x00, 0x01}),
       {'a', 'b', 'a', 'b', 'a'}},
      // 0xF0: 18 bytes from 2 back.
      {"the longest reference", joined(header(20), {0x20, 'a', 'b', 0xF0, 0x01}), longest},
      // One byte, then 18 copies of it from 1 back: the reference reads what it writes.
      {"a reference overlapping its output", joined(header(19), {0x40, 'q', 0xF0, 0x00}),
       Bytes(19, 'q')},
      {"a zero-length stream", header(0), {}},
      {"trailing padding ignored",
       joined(header(2), {0x00, 'x', 'y', 0xFF, 0xFF, 0xFF}),
       {'x', 'y'}},
      // The last item of the group would give three bytes; the length stops it after one.
      {"a reference cut at the length", joined(header(2), {0x40, 'a', 0x00, 0x00}), {'a', 'a'}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(decompressLz77(row.stream, anyLz77Length, "test"), row.expected);
  }
  // The farthest reference, 4096 back, reaches the first byte.
  farStream = joined(header(4099), Bytes(farStream.begin() + 4, farStream.end()));
  farStream.insert(farStream.end(), {0x80, 0x0F, 0xFF});
  const Bytes farOut = decompressLz77(farStream, anyLz77Length, "test");
  ASSERT_EQ(farOut.size(), 4099u);
  EXPECT_EQ(farOut[4096], 7);
  EXPECT_EQ(farOut[4097], 0);
}

TEST(Lz77, RefusalsNameTheSubjectAndTheReason) {
  struct Row {
    const char* name;
    Bytes stream;
    const Lz77Lengths& lengths;
    std::string reason;
  };
  const Row rows[] = {
      {"a picture of no frames", header(0), pictureLengths,
       "the picture's length 0x0 is not a multiple of 0x800 from 0x800 to 0x2000"},
      {"a picture of part of a frame", header(0x900), pictureLengths, "the picture's length 0x900"},
      {"a picture of five frames", header(0x2800), pictureLengths, "the picture's length 0x2800"},
      {"a palette of part of the colours", header(0x22), paletteLengths,
       "the palette's length 0x22 is not a multiple of 0x20 from 0x20 to 0x80"},
      {"a palette of five palettes", header(0xA0), paletteLengths, "the palette's length 0xA0"},
      {"no palette at all", header(0), paletteLengths, "the palette's length 0x0"},
      {"another type", {0x11, 0x20, 0, 0}, paletteLengths, "its first byte is 0x11, not 0x10"},
      {"a reference before the start", joined(header(0x20), {0x40, 'a', 0x00, 0x01}),
       paletteLengths, "a reference at output byte 0x1 reaches 0x2 bytes back, before the start"},
      {"a reference as the first item", joined(header(0x20), {0x80, 0x00, 0x00}), paletteLengths,
       "reaches 0x1 bytes back"},
      {"data ending inside a group", joined(header(0x20), {0x00, 'a', 'b'}), paletteLengths,
       "runs past the end of the file (0x2 of 0x20 bytes decompressed)"},
      {"data ending inside a reference", joined(header(0x20), {0x40, 'a', 0x00}), paletteLengths,
       "runs past the end of the file"},
      {"a header cut short", {0x10, 0x20}, paletteLengths, "runs past the end of the file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      decompressLz77(row.stream, row.lengths, "species 29 (NIDORAN♀), front_pics");
      ADD_FAILURE() << "decompressed";
    } catch (const GameDataError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("species 29 (NIDORAN♀), front_pics: ", 0), 0u) << message;
      EXPECT_NE(message.find(row.reason), std::string::npos) << message;
    }
  }
}

// Through a file: a stream that ends at the file's end reads, one cut by it is refused, and an
// offset outside the file is named.
TEST(Lz77, FromAFileNeverPastItsEnd) {
  const TempFolder folder;
  const Bytes colours(0x20, 0x5A);
  const Bytes stream = lz77Literals(colours);
  Bytes file(0x100 + stream.size(), 0xEE);
  std::copy(stream.begin(), stream.end(), file.begin() + 0x100);
  writeFileBytes(folder / "whole.gba", file);
  FileRomSource whole(folder / "whole.gba");
  EXPECT_EQ(readLz77(whole, 0x100, paletteLengths, "palette"), colours);

  file.pop_back();
  writeFileBytes(folder / "cut.gba", file);
  FileRomSource cut(folder / "cut.gba");
  const std::pair<std::int64_t, const char*> refusals[] = {
      {0x100, "the compressed data runs past the end of the file (0x1F of 0x20"},
      {0x120, "is not LZ77 data (its first byte is 0x5A"},
      {-1, "lies outside the file"},
      {static_cast<std::int64_t>(file.size()), "lies outside the file"}};
  for (const auto& [offset, reason] : refusals) {
    SCOPED_TRACE(offset);
    try {
      readLz77(cut, offset, paletteLengths, "palette");
      ADD_FAILURE() << "read";
    } catch (const GameDataError& error) {
      EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
    }
  }
}

// The fixture's compressor, which the benchmark's game is built with, gives streams that
// decompress to its input, with references up to the farthest and longest.
TEST(Lz77, CompressedFixtureStreamsDecompressToTheirInput) {
  Bytes noise(6000);
  unsigned state = 1;
  for (std::size_t i = 0; i < noise.size(); ++i) {
    state = state * 1103515245u + 12345u;
    // Runs of noise repeated 4096 bytes later, and again 300 bytes later.
    noise[i] = i >= 4096 && i % 700 < 40  ? noise[i - 4096]
               : i % 500 < 30 && i >= 300 ? noise[i - 300]
                                          : static_cast<std::uint8_t>(state >> 16);
  }
  const Bytes inputs[] = {{}, {7}, {1, 2}, Bytes(100, 0), {1, 2, 3, 1, 2, 3, 1, 2, 3, 4}, noise};
  for (const Bytes& input : inputs) {
    SCOPED_TRACE(input.size());
    const Bytes stream = lz77Compressed(input);
    EXPECT_EQ(decompressLz77(stream, anyLz77Length, "test"), input);
  }
  EXPECT_LT(lz77Compressed(Bytes(100, 0)).size(), 20u);
  EXPECT_LT(lz77Compressed(noise).size(), lz77Literals(noise).size() - 300);
}

// A tile of 32 bytes: byte b holds the pixels (2 * (b % 4), b / 4) and the one right of it,
// the left one in the low nibble.
TEST(SpritePicture, TilesFillEightPerRowFramesStackDownwards) {
  Bytes data(2 * frameBytes, 0);
  data[0] = 0x21;                         // tile 0, row 0: pixels 0 and 1
  data[31] = 0x43;                        // tile 0, row 7: pixels 6 and 7
  data[7 * 32 + 4] = 0x65;                // tile 7 (top right), row 1: pixels 56 and 57
  data[8 * 32] = 0x87;                    // tile 8: the second tile row, pixel (0, 8)
  data[frameBytes + 63 * 32 + 31] = 0xA9; // the second frame's last tile, last pair
  const PictureFrames picture = decodePicture(data);
  ASSERT_EQ(picture.frames, 2);
  ASSERT_EQ(picture.height(), 128);
  ASSERT_EQ(picture.pixels.size(), 64u * 128u);
  const auto at = [&](int x, int y) {
    return picture.pixels[static_cast<std::size_t>(y * 64 + x)];
  };
  EXPECT_EQ(at(0, 0), 1);
  EXPECT_EQ(at(1, 0), 2);
  EXPECT_EQ(at(6, 7), 3);
  EXPECT_EQ(at(7, 7), 4);
  EXPECT_EQ(at(56, 1), 5);
  EXPECT_EQ(at(57, 1), 6);
  EXPECT_EQ(at(0, 8), 7);
  EXPECT_EQ(at(1, 8), 8);
  EXPECT_EQ(at(62, 127), 9);
  EXPECT_EQ(at(63, 127), 10);
  int set = 0;
  for (const std::uint8_t pixel : picture.pixels)
    set += pixel != 0;
  EXPECT_EQ(set, 10);
}

TEST(SpritePicture, ColourWordsWidenEachChannel) {
  struct Row {
    std::uint16_t word;
    Colour colour;
  };
  const Row rows[] = {
      {0x0000, {0, 0, 0}},
      {0x7FFF, {255, 255, 255}},
      {0x001F, {255, 0, 0}},
      {0x03E0, {0, 255, 0}},
      {0x7C00, {0, 0, 255}},
      {0x8000, {0, 0, 0}},                   // bit 15 is no colour
      {1 | 4 << 5 | 16 << 10, {8, 33, 132}}, // c * 8 + c / 4
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(decodeColour(row.word), row.colour);
  }
  const std::vector<Palette> palettes = decodePalettes(Bytes{0x1F, 0x00, 0xE0, 0x03});
  EXPECT_TRUE(palettes.empty()) << "a part of a palette is none";
  Bytes two(2 * paletteBytes, 0);
  two[2] = 0x1F;
  two[paletteBytes + 30] = 0x00;
  two[paletteBytes + 31] = 0x7C;
  const std::vector<Palette> decoded = decodePalettes(two);
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded[0][1], (Colour{255, 0, 0}));
  EXPECT_EQ(decoded[1][15], (Colour{0, 0, 255}));
}

TEST(SpritePicture, EachFrameTakesItsPaletteWhenThereAreSeveral) {
  PictureFrames four;
  four.frames = 4;
  four.pixels.assign(4 * 64 * 64, 3);
  four.pixels[0] = 0;
  std::vector<Palette> palettes(4);
  for (std::size_t p = 0; p < 4; ++p)
    palettes[p][3] = Colour{static_cast<std::uint8_t>(p), 0, 0};

  const IndexedImage image = spriteImage(four, palettes);
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 256);
  ASSERT_EQ(image.palette.size(), 64u);
  ASSERT_EQ(image.transparent.size(), 64u);
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(image.pixels[k * 4096 + 1], 16 * k + 3);
    EXPECT_EQ(image.palette[16 * k + 3], palettes[k][3]);
    EXPECT_TRUE(image.transparent[16 * k]);
    EXPECT_FALSE(image.transparent[16 * k + 1]);
  }
  EXPECT_EQ(image.pixels[0], 0) << "colour 0 of frame 0 stays index 0";

  // One palette for two frames, or more palettes than frames: 16 colours.
  PictureFrames two = four;
  two.frames = 2;
  two.pixels.resize(2 * 64 * 64);
  for (const std::size_t count : {std::size_t{1}, std::size_t{4}}) {
    SCOPED_TRACE(count);
    PictureFrames one = four;
    const PictureFrames& picture = count == 1 ? two : one;
    if (count == 4) {
      one.frames = 1;
      one.pixels.resize(64 * 64);
    }
    const IndexedImage single =
        spriteImage(picture, std::span<const Palette>(palettes).first(count));
    EXPECT_EQ(single.palette.size(), 16u);
    EXPECT_EQ(single.pixels, picture.pixels);
    EXPECT_EQ(single.palette[3], palettes[0][3]);
  }
}

} // namespace
} // namespace vendrel
