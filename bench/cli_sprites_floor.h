#pragma once

// The floor vendrel-cli sprites is measured against: the same PNG files from the same picture
// tables, each decompressed, decoded and encoded with plain loops and libpng and written
// through a temporary file, fsync and rename, with no names, checks or messages.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vendrel::bench {

// File offsets of the four picture tables.
struct PictureTableOffsets {
  std::int64_t front = 0, back = 0, palettes = 0, shiny = 0;
};

// A picture index and the start of its files' names ("001-bulbasaur").
struct SpriteStem {
  int index = 0;
  std::string stem;
};

// Writes stem-front.png, -back.png, -front-shiny.png and -back-shiny.png of each index into
// the folder out, then syncs the folder once. Throws std::runtime_error when a step fails.
void writeSpritesPlainly(const std::filesystem::path& rom, const PictureTableOffsets& tables,
                         const std::vector<SpriteStem>& sprites, const std::filesystem::path& out);

} // namespace vendrel::bench
