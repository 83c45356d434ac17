/*
 * Turns the compressed pictures and palettes of a ROM image into PNG files with direct system
 * calls and libpng. writeSpritesPlainly loads the four pointer tables once, then for each stem
 * decodes the front and back pictures and writes both with the normal and the shiny palettes, four
 * files in all. Streams are unpacked into one shared buffer, so pictures must be decoded into
 * their own storage before the palettes replace them there. Failures surface as
 * std::runtime_error, which leaves files already written in place.
 */
#include "bench/cli_sprites_floor.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace vendrel::bench {

namespace {

constexpr int entries = 440;
// The worst case for a stream is all literals: a header of 4 bytes, 0x2000 bytes of data and a
// flag byte for every eight of them, 0x400 in all.
constexpr std::size_t longestPicture = 0x2000, longestStream = 4 + 0x2000 + 0x400;

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

struct Rom {
  int descriptor;
  std::array<std::vector<std::uint8_t>, 4> tables; // front, back, palettes, shiny

  // A short count is not an error: entryData asks for the longest possible stream, which may run
  // past the end of the file, and its zeroed buffer keeps zeros there.
  void read(std::int64_t offset, std::uint8_t* into, std::size_t size) const {
    if (::pread(descriptor, into, size, offset) < 0)
      fail("pread");
  }
};

// The LZ77 stream an entry of a table points to, decompressed into out; its length.
std::size_t entryData(const Rom& rom, int table, int index, std::uint8_t* out) {
  const std::uint8_t* entry = rom.tables[static_cast<std::size_t>(table)].data() + 8 * index;
  const std::uint32_t pointer =
      entry[0] | entry[1] << 8 | entry[2] << 16 | std::uint32_t{entry[3]} << 24;
  std::array<std::uint8_t, longestStream> in{};
  // Cartridge memory is mapped at 0x08000000 on the GBA, so a pointer of 0x08123456 means file
  // offset 0x123456.
  rom.read(pointer - 0x08000000, in.data(), in.size());
  const std::size_t length = in[1] | in[2] << 8 | in[3] << 16;
  // Checked before anything is written, because out has room for longestPicture bytes only.
  if (length > longestPicture)
    throw std::runtime_error("too long a stream");
  std::size_t at = 4, done = 0;
  while (done < length && at < in.size()) {
    const std::uint8_t flags = in[at++];
    for (int item = 0; item < 8 && done < length && at + 1 < in.size(); ++item) {
      // Flags are taken from the highest bit down; a clear bit means one literal byte, a set bit a
      // two-byte back-reference.
      if ((flags & 0x80 >> item) == 0) {
        out[done++] = in[at++];
        continue;
      }
      // The high nibble plus 3 gives a count of 3 to 18, the other twelve bits plus 1 a distance
      // of 1 to 4096. Bytes 0x10 0x03 copy 4 bytes from 4 back.
      const std::size_t count = (in[at] >> 4) + 3u,
                        distance = ((in[at] & 0xFu) << 8 | in[at + 1]) + 1;
      at += 2;
      // Copies byte by byte since source and target may overlap: a distance of 1 repeats the last
      // byte. The end is capped so that a last reference can't write past length.
      for (std::size_t end = std::min(length, done + count); done < end; ++done)
        out[done] = out[done - distance];
    }
  }
  return length;
}

// One byte per pixel, with up to four 64x64 frames stacked downwards, which is what 0x2000 bytes
// at two pixels each come to.
struct Picture {
  int frames = 0;
  std::array<std::uint8_t, 64 * 64 * 4> pixels{};
};

// 8x8 tiles of 32 bytes, eight to a row of a frame, the low nibble the left pixel.
Picture decoded(const std::uint8_t* data, std::size_t length) {
  Picture picture;
  picture.frames = static_cast<int>(length / 0x800);
  for (std::size_t tile = 0; tile < length / 32; ++tile)
    for (std::size_t byte = 0; byte < 32; ++byte) {
      // Tile 9, byte 5 gives y = 8 + 1 = 9 and x = 8 + 2 = 10, so its nibbles fill pixels 10 and
      // 11 of row 9. Tile 64 starts at row 64, the next frame.
      const std::size_t y = tile / 8 * 8 + byte / 4, x = tile % 8 * 8 + byte % 4 * 2;
      picture.pixels[y * 64 + x] = data[tile * 32 + byte] & 0xF;
      picture.pixels[y * 64 + x + 1] = data[tile * 32 + byte] >> 4;
    }
  return picture;
}

// RGBA entries of the palettes in use: one palette, or one per frame when there are several;
// colour 0 of each transparent.
std::vector<png_byte> colourMap(const std::uint8_t* data, std::size_t palettes) {
  std::vector<png_byte> map;
  for (std::size_t c = 0; c < 16 * palettes; ++c) {
    const unsigned word = data[2 * c] | data[2 * c + 1] << 8;
    // Red is in the lowest five bits, then green, then blue. The sum stretches 0 to 31 over the
    // full byte: 31 gives 248 + 7 = 255, 16 gives 132.
    for (const unsigned channel : {word & 31u, word >> 5 & 31u, word >> 10 & 31u})
      map.push_back(static_cast<png_byte>(channel * 8 + channel / 4));
    map.push_back(c % 16 == 0 ? 0 : 255);
  }
  return map;
}

// The temporary file sits beside its target so that rename stays within one file system and
// replaces the target in one step. Syncing first means the final name isn't given to data still
// unwritten. O_EXCL makes a leftover temporary file an error.
void writeFile(const std::filesystem::path& file, const png_byte* bytes, std::size_t size) {
  std::string name = ".";
  name.append(file.filename().string()).append(".tmp");
  const std::filesystem::path temporary = file.parent_path() / name;
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0)
    fail("open " + temporary.string());
  if (::write(descriptor, bytes, size) != static_cast<ssize_t>(size) || ::fsync(descriptor) != 0 ||
      ::close(descriptor) != 0)
    fail("write " + temporary.string());
  if (::rename(temporary.c_str(), file.c_str()) != 0)
    fail("rename " + file.string());
}

void writeSprite(const std::filesystem::path& file, const Picture& picture, std::size_t palettes,
                 const std::vector<png_byte>& map, std::vector<png_byte>& buffer) {
  // Works on a copy, as the same picture is written again with the shiny palettes. With several
  // palettes, frame n uses colours from 16 * n on: value 5 in frame 2 becomes 37.
  Picture shifted = picture;
  for (std::size_t i = 0; palettes > 1 && i < shifted.pixels.size(); ++i) {
    const std::size_t frame = i / (64 * 64);
    shifted.pixels[i] =
        static_cast<std::uint8_t>(shifted.pixels[i] + (frame < palettes ? 16 * frame : 0));
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = 64;
  png.height = static_cast<png_uint_32>(64 * picture.frames);
  png.format = PNG_FORMAT_RGBA_COLORMAP;
  png.colormap_entries = static_cast<png_uint_32>(16 * palettes);
  // An upper bound for the buffer; the write call then sets size to the bytes really produced, and
  // only those go to the file.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  buffer.resize(size);
  if (png_image_write_to_memory(&png, buffer.data(), &size, 0, shifted.pixels.data(), 0,
                                map.data()) == 0)
    throw std::runtime_error(file.string() + ": " + png.message);
  writeFile(file, buffer.data(), size);
}

} // namespace

void writeSpritesPlainly(const std::filesystem::path& path, const PictureTableOffsets& tables,
                         const std::vector<SpriteStem>& sprites, const std::filesystem::path& out) {
  Rom rom{::open(path.c_str(), O_RDONLY | O_CLOEXEC), {}};
  if (rom.descriptor < 0)
    fail("open " + path.string());
  // This order fixes the table numbers passed to entryData: 0 front, 1 back, 2 normal palettes, 3
  // shiny.
  const std::int64_t starts[] = {tables.front, tables.back, tables.palettes, tables.shiny};
  for (std::size_t table = 0; table < 4; ++table) {
    rom.tables[table].resize(8 * entries);
    rom.read(starts[table], rom.tables[table].data(), rom.tables[table].size());
  }
  std::vector<png_byte> buffer;
  std::array<std::uint8_t, longestPicture> data{};
  for (const SpriteStem& sprite : sprites) {
    const Picture front = decoded(data.data(), entryData(rom, 0, sprite.index, data.data()));
    const Picture back = decoded(data.data(), entryData(rom, 1, sprite.index, data.data()));
    // A palette per frame only when the pictures have as many frames as there are palettes.
    const auto inUse = [&](const Picture& picture, std::size_t palettes) {
      // Four palettes with a one-frame picture give 1, with a four-frame picture 4; the result is
      // never below 1.
      return std::max<std::size_t>(1, std::min<std::size_t>(palettes, picture.frames));
    };
    for (const int table : {2, 3}) {
      // A palette is 16 colours of two bytes, 32 bytes. From here data holds palettes, which both
      // sides read before the next table overwrites them.
      const std::size_t palettes = entryData(rom, table, sprite.index, data.data()) / 32;
      const std::string shiny = table == 3 ? "-shiny" : "";
      for (const auto& [picture, side] : {std::pair{&front, "-front"}, std::pair{&back, "-back"}}) {
        const std::size_t used = inUse(*picture, palettes);
        writeSprite(out / (sprite.stem + side + shiny + ".png"), *picture, used,
                    colourMap(data.data(), used), buffer);
      }
    }
  }
  ::close(rom.descriptor);
  // Syncing the folder makes the renames themselves durable; once after the last file covers them
  // all.
  const int folder = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0)
    fail("sync " + out.string());
}

} // namespace vendrel::bench
