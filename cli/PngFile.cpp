#include "cli/PngFile.h"

#include "cli/AtomicFile.h"
#include "cli/CliError.h"

#include <png.h>

#include <vector>

namespace vendrel::cli {

std::string pngBytes(const IndexedImage& image, const std::filesystem::path& file) {
  // libpng's simplified writer takes one palette index a byte and chooses the bit depth from
  // the number of entries: 4 bits for up to 16.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA_COLORMAP;
  png.colormap_entries = static_cast<png_uint_32>(image.palette.size());
  std::vector<png_byte> colormap;
  colormap.reserve(4 * image.palette.size());
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    const Colour& colour = image.palette[i];
    colormap.insert(colormap.end(), {colour.red, colour.green, colour.blue,
                                     static_cast<png_byte>(image.transparent[i] ? 0 : 255)});
  }
  // One encoding into room for the largest file the image can give; should that fall short,
  // libpng says the size it needs and a second one fits.
  std::string bytes(PNG_IMAGE_PNG_SIZE_MAX(png), '\0');
  png_alloc_size_t size = bytes.size();
  const auto write = [&] {
    return png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0,
                                     colormap.data()) != 0;
  };
  if (!write() && !PNG_IMAGE_FAILED(png) && size > bytes.size()) {
    bytes.resize(size);
    write();
  }
  if (PNG_IMAGE_FAILED(png)) {
    const std::string message = png.message;
    png_image_free(&png);
    throw CliError(file, "cannot be written as PNG: " + message);
  }
  png_image_free(&png);
  bytes.resize(size);
  return bytes;
}

void writePngFiles(const std::vector<PngOutput>& outputs) {
  // A picture of an earlier run under its own name is replaced; anything else a rename would
  // replace that is no regular file is refused before any is written.
  for (const PngOutput& output : outputs)
    checkReplaceable(output.file);
  std::vector<std::string> bytes;
  bytes.reserve(outputs.size());
  std::vector<WholeFile> files;
  files.reserve(outputs.size());
  for (const PngOutput& output : outputs) {
    bytes.push_back(pngBytes(*output.image, output.file));
    files.push_back({output.file, bytes.back(), true});
  }
  PosixFileOpener opener;
  writeFilesAtomically(opener, files);
}

} // namespace vendrel::cli
