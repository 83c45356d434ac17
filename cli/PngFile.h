#pragma once

#include "gamedata/SpritePicture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vendrel::cli {

// The image as an indexed PNG: 4 bits a pixel with up to 16 palette entries, else 8, its
// palette in PLTE and its transparent entries in tRNS. Throws CliError naming file when the
// library refuses the image.
std::string pngBytes(const IndexedImage& image, const std::filesystem::path& file);

struct PngOutput {
  std::filesystem::path file;
  const IndexedImage* image;
};

// Writes the PNGs together as every output of vendrel-cli is written: each through a temporary
// file, all on the disk before the first is renamed into place, their folder synced once.
void writePngFiles(const std::vector<PngOutput>& outputs);

} // namespace vendrel::cli
