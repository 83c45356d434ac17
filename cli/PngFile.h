#pragma once

#include "gamedata/SpritePicture.h"

#include <filesystem>
#include <string>

namespace vendrel::cli {

// The image as an indexed PNG: 4 bits a pixel with up to 16 palette entries, else 8, its
// palette in PLTE and its transparent entries in tRNS. Throws CliError naming file when the
// library refuses the image.
std::string pngBytes(const IndexedImage& image, const std::filesystem::path& file);

// Writes the PNG through a temporary file and a rename, as every output of vendrel-cli.
void writePngFile(const std::filesystem::path& file, const IndexedImage& image);

} // namespace vendrel::cli
