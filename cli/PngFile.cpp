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
  png_alloc_size_t size = 0;
  const auto write = [&](void* memory) {
    return png_image_write_to_memory(&png, memory, &size, 0, image.pixels.data(), 0,
                                     colormap.data()) != 0;
  };
  std::string bytes;
  if (write(nullptr)) {
    bytes.resize(size);
    if (write(bytes.data()))
      bytes.resize(size);
  }
  if (PNG_IMAGE_FAILED(png)) {
    const std::string message = png.message;
    png_image_free(&png);
    throw CliError(file, "cannot be written as PNG: " + message);
  }
  png_image_free(&png);
  return bytes;
}

void writePngFile(const std::filesystem::path& file, const IndexedImage& image) {
  // A picture of an earlier run under its own name is replaced; anything else a rename would
  // replace that is no regular file is refused.
  checkReplaceable(file);
  const std::string bytes = pngBytes(image, file);
  PosixFileOpener opener;
  writeFilesAtomically(opener, {WholeFile{file, bytes, true}});
}

} // namespace vendrel::cli
