// The release vendrel-cli loads libpng when it first writes a picture. Linked at start, the
// library with the zlib and libm it needs cost every command about 0.5 MB of memory and the
// binding of three libraries, though only sprites and report write PNG files. The program
// defines the two libpng functions it calls; each passes the call to the loaded library's own.

#include <dlfcn.h>
#include <png.h>

#include <cstdio>

namespace {

#define VENDREL_PNG_TEXT(number) #number
#define VENDREL_PNG_SONAME(number) "libpng" VENDREL_PNG_TEXT(number) ".so." VENDREL_PNG_TEXT(number)
// The name the loader binds for a program linked with libpng, as libpng16.so.16.
constexpr const char* pngLibrary = VENDREL_PNG_SONAME(PNG_LIBPNG_VER_SONUM);

struct PngFunctions {
  decltype(&png_image_write_to_memory) writeToMemory = nullptr;
  decltype(&png_image_free) free = nullptr;
};

// The library's functions, loaded once; none when the library cannot be loaded.
const PngFunctions& pngFunctions() {
  static const PngFunctions functions = [] {
    PngFunctions loaded;
    void* const library = ::dlopen(pngLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) {
      // NOLINTBEGIN(*-reinterpret-cast): dlsym gives functions as object pointers
      loaded.writeToMemory = reinterpret_cast<decltype(&png_image_write_to_memory)>(
          ::dlsym(library, "png_image_write_to_memory"));
      loaded.free = reinterpret_cast<decltype(&png_image_free)>(::dlsym(library, "png_image_free"));
      // NOLINTEND(*-reinterpret-cast)
    }
    if (loaded.writeToMemory == nullptr || loaded.free == nullptr)
      loaded = {};
    return loaded;
  }();
  return functions;
}

} // namespace

extern "C" int png_image_write_to_memory(png_imagep image, void* memory,
                                         png_alloc_size_t* PNG_RESTRICT memoryBytes,
                                         int convertTo8Bit, const void* buffer,
                                         png_int_32 rowStride, const void* colormap) {
  const PngFunctions& png = pngFunctions();
  if (png.writeToMemory == nullptr) {
    // As libpng reports a failure: in the image, which the caller reads.
    image->warning_or_error = PNG_IMAGE_ERROR;
    std::snprintf(image->message, sizeof image->message, "%s cannot be loaded", pngLibrary);
    *memoryBytes = 0;
    return 0;
  }
  return png.writeToMemory(image, memory, memoryBytes, convertTo8Bit, buffer, rowStride, colormap);
}

extern "C" void png_image_free(png_imagep image) {
  const PngFunctions& png = pngFunctions();
  if (png.free != nullptr)
    png.free(image);
}
