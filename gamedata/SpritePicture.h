#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vendrel {

inline constexpr int frameSide = 64;              // a frame is 64 x 64 pixels
inline constexpr std::size_t frameBytes = 0x800;  // 4 bits a pixel
inline constexpr std::size_t paletteBytes = 0x20; // 16 colours of 16 bits
inline constexpr int paletteColours = 16;

struct Colour {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};
using Palette = std::array<Colour, paletteColours>;

// A picture as the game holds it: 64 pixels wide, frames stacked downwards, one colour index
// (0 to 15) a pixel, rows from the top.
struct PictureFrames {
  int frames = 0;
  std::vector<std::uint8_t> pixels; // 64 * 64 * frames, row by row
  int height() const { return frames * frameSide; }
};

// 8x8 tiles of 32 bytes, eight tiles per 64-pixel row in row order, the low nibble the left
// pixel of each pair. The data holds whole frames (a multiple of 0x800 bytes).
PictureFrames decodePicture(std::span<const std::uint8_t> data);

// A colour word: red in bits 0-4, green 5-9, blue 10-14, each 5-bit channel c widened to
// c * 8 + c / 4 so that 31 becomes 255.
Colour decodeColour(std::uint16_t word);

// 16 colour words (low byte first) per palette; the data holds whole palettes.
std::vector<Palette> decodePalettes(std::span<const std::uint8_t> data);

// A picture with its colours as an image file holds it: one palette entry index a pixel, and
// which entries are transparent.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels; // width * height palette indexes, row by row
  std::vector<Colour> palette;
  std::vector<bool> transparent; // one per palette entry
};

// Frame k takes palette k when the data holds that many (Castform's four forms), else palette
// 0. With one palette in use the image has its 16 colours; with several, 16 entries per palette,
// frame k's index i becoming 16k + i. Colour 0 of every palette is transparent.
IndexedImage spriteImage(const PictureFrames& picture, std::span<const Palette> palettes);

} // namespace vendrel
