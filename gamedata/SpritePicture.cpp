/*
 * Turns GBA sprite data into plain pixel and colour arrays. The tiled 4-bit pixels are unpacked
 * into one byte each and the 16-bit colour words into 8-bit channels, two independent steps in
 * either order. Their results then meet in one image, where pixel indexes are shifted only if more
 * than one palette is in use. Nothing is shared between calls.
 */
#include "gamedata/SpritePicture.h"

#include <algorithm>
#include <stdexcept>

namespace vendrel {

namespace {

constexpr int tileSide = 8;
constexpr std::size_t tileBytes = 32;
constexpr int tilesPerRow = frameSide / tileSide;

std::uint8_t widened(unsigned channel) {
  return static_cast<std::uint8_t>(channel * 8 + channel / 4);
}

} // namespace

PictureFrames decodePicture(std::span<const std::uint8_t> data) {
  PictureFrames picture;
  // The division drops an incomplete last frame, and the tile count below comes from this frame
  // count, so the loop stays within the data.
  picture.frames = static_cast<int>(data.size() / frameBytes);
  picture.pixels.resize(static_cast<std::size_t>(frameSide) * picture.height());
  const std::size_t tiles = static_cast<std::size_t>(picture.frames) * frameBytes / tileBytes;
  for (std::size_t tile = 0; tile < tiles; ++tile) {
    // Tile 9 is the second tile of the second tile row: left = 9 % 8 * 8 = 8 and top = 9 / 8 * 8 =
    // 8.
    const std::size_t left = tile % tilesPerRow * tileSide;
    const std::size_t top = tile / tilesPerRow * tileSide;
    for (std::size_t byte = 0; byte < tileBytes; ++byte) {
      const std::uint8_t pair = data[tile * tileBytes + byte];
      const std::size_t y = top + byte / (tileSide / 2);
      const std::size_t x = left + byte % (tileSide / 2) * 2;
      picture.pixels[y * frameSide + x] = pair & 0xF;
      picture.pixels[y * frameSide + x + 1] = pair >> 4;
    }
  }
  return picture;
}

Colour decodeColour(std::uint16_t word) {
  return {widened(word & 0x1Fu), widened(word >> 5 & 0x1Fu), widened(word >> 10 & 0x1Fu)};
}

std::vector<Palette> decodePalettes(std::span<const std::uint8_t> data) {
  std::vector<Palette> palettes(data.size() / paletteBytes);
  for (std::size_t p = 0; p < palettes.size(); ++p)
    for (std::size_t c = 0; c < paletteColours; ++c) {
      const std::size_t at = p * paletteBytes + 2 * c;
      palettes[p][c] = decodeColour(static_cast<std::uint16_t>(data[at] | data[at + 1] << 8));
    }
  return palettes;
}

IndexedImage spriteImage(const PictureFrames& picture, std::span<const Palette> palettes) {
  if (palettes.empty())
    throw std::invalid_argument("a sprite needs a palette");
  // Palettes beyond the frames' count colour nothing and stay out of the image.
  const std::size_t used = std::min(palettes.size(), static_cast<std::size_t>(picture.frames));
  const bool perFrame = used > 1;
  IndexedImage image;
  image.width = frameSide;
  image.height = picture.height();
  image.pixels = picture.pixels;
  const std::size_t framePixels = static_cast<std::size_t>(frameSide) * frameSide;
  for (std::size_t k = 0; perFrame && k < static_cast<std::size_t>(picture.frames); ++k) {
    // With four frames and four palettes, index 5 of frame 2 becomes 2 * 16 + 5 = 37.
    const std::size_t first = (k < used ? k : 0) * paletteColours;
    for (std::size_t i = k * framePixels; i < (k + 1) * framePixels; ++i)
      image.pixels[i] = static_cast<std::uint8_t>(first + image.pixels[i]);
  }
  // A picture without frames still gets one palette, which exists because an empty list was
  // refused above.
  for (const Palette& palette : palettes.first(std::max<std::size_t>(used, 1))) {
    for (int c = 0; c < paletteColours; ++c) {
      image.palette.push_back(palette[c]);
      image.transparent.push_back(c == 0);
    }
  }
  return image;
}

} // namespace vendrel
