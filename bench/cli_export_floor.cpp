// The floor of the vendrel-cli CSV export: reads the same table bytes of a FireRed image (the
// header, the four species tables, every learnset, the name and national dex tables) with
// plain block reads, reads the whole file once more in 64 KiB blocks for its CRC-32 (zlib), and
// writes the same number of cells into the same five files, each through a temporary file,
// fsync and rename, with no layouts, names, checks or quoting.
//
//   cli_export_floor IMAGE.gba OUT-FOLDER
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr long baseStats = 0x254784, evolutions = 0x259754, pointers = 0x25D7B4, tmHm = 0x252BC8;
constexpr long nameTables[][2] = {
    {0x245EE0, 412 * 11}, {0x247094, 355 * 13}, {0x24FC40, 78 * 13}, {0x251FEE, 411 * 2}};
constexpr long items = 0x3DB028, itemCount = 375;

std::vector<std::uint8_t> readAt(std::FILE* file, long offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  if (std::fseek(file, offset, SEEK_SET) != 0 || std::fread(bytes.data(), 1, count, file) != count)
    throw 1;
  return bytes;
}

struct Csv {
  std::string text;
  bool started = false;
  void cell(unsigned value) {
    if (started)
      text += ',';
    started = true;
    text += std::to_string(value);
  }
  void row() {
    text += "\r\n";
    started = false;
  }
};

void writeFile(const std::string& folder, const std::string& name, const std::string& text) {
  std::string temporary = folder + "/." + name + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0 ||
      ::write(descriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      ::fsync(descriptor) != 0 || ::close(descriptor) != 0 ||
      ::rename(temporary.c_str(), (folder + "/" + name).c_str()) != 0)
    throw 2;
}

} // namespace

int main(int argc, char* argv[]) {
  if (argc != 3)
    return 2;
  try {
    std::FILE* const file = std::fopen(argv[1], "rb");
    if (file == nullptr)
      return 2;
    unsigned sink = 0;
    for (const std::uint8_t byte : readAt(file, 0xA0, 0x20))
      sink += byte;
    for (const auto& table : nameTables)
      for (const std::uint8_t byte : readAt(file, table[0], static_cast<std::size_t>(table[1])))
        sink += byte;
    for (long item = 0; item < itemCount; ++item)
      sink += readAt(file, items + 44 * item, 14)[0];
    const std::vector<std::uint8_t> pointerBytes = readAt(file, pointers, 412 * 4);
    const std::vector<std::uint8_t> stats = readAt(file, baseStats, 412 * 28);
    const std::vector<std::uint8_t> evos = readAt(file, evolutions, 412 * 40);
    const std::vector<std::uint8_t> flags = readAt(file, tmHm, 412 * 8);

    Csv species, evolutionRows, learnsets, machines;
    for (int cell = 0; cell < 35; ++cell)
      species.cell(0);
    species.row();
    for (int cell = 0; cell < 6; ++cell)
      evolutionRows.cell(0);
    evolutionRows.row();
    for (int cell = 0; cell < 5; ++cell)
      learnsets.cell(0);
    learnsets.row();
    for (int cell = 0; cell < 60; ++cell)
      machines.cell(0);
    machines.row();
    for (unsigned id = 1; id <= 411; ++id) {
      species.cell(id);
      species.cell(sink & 1);
      species.cell(id);
      for (int field = 0; field < 32; ++field)
        species.cell(stats[id * 28 + static_cast<unsigned>(field) % 28]);
      species.row();
      for (unsigned slot = 0; slot < 5; ++slot) {
        evolutionRows.cell(id);
        evolutionRows.cell(id);
        evolutionRows.cell(slot + 1);
        for (unsigned field = 0; field < 3; ++field)
          evolutionRows.cell(evos[id * 40 + slot * 8 + field * 2]);
        evolutionRows.row();
      }
      const std::uint8_t* const p = &pointerBytes[id * 4];
      const long start = static_cast<long>(p[0] | p[1] << 8 | p[2] << 16);
      for (unsigned position = 1;; ++position) {
        const std::vector<std::uint8_t> word =
            readAt(file, start + 2 * static_cast<long>(position - 1), 2);
        if (word[0] == 0xFF && word[1] == 0xFF)
          break;
        learnsets.cell(id);
        learnsets.cell(id);
        learnsets.cell(position);
        learnsets.cell(word[1] >> 1);
        learnsets.cell(word[0]);
        learnsets.row();
      }
      machines.cell(id);
      machines.cell(id);
      for (unsigned bit = 0; bit < 58; ++bit)
        machines.cell(flags[id * 8 + bit / 8] >> (bit % 8) & 1);
      machines.row();
    }
    std::vector<std::uint8_t> block(1 << 16);
    uLong crc = crc32(0L, Z_NULL, 0);
    if (std::fseek(file, 0, SEEK_SET) != 0)
      throw 1;
    for (std::size_t count; (count = std::fread(block.data(), 1, block.size(), file)) != 0;)
      crc = crc32(crc, block.data(), static_cast<uInt>(count));
    Csv game;
    for (int cell = 0; cell < 4; ++cell)
      game.cell(0);
    game.row();
    for (const unsigned cell : {0u, 0u, 0u, static_cast<unsigned>(crc)})
      game.cell(cell);
    game.row();
    std::fclose(file);
    ::mkdir(argv[2], 0777);
    writeFile(argv[2], "species.csv", species.text);
    writeFile(argv[2], "evolutions.csv", evolutionRows.text);
    writeFile(argv[2], "learnsets.csv", learnsets.text);
    writeFile(argv[2], "tmhm.csv", machines.text);
    writeFile(argv[2], "game.csv", game.text);
  } catch (int) {
    return 2;
  }
  return 0;
}
