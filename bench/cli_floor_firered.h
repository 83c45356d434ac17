// What the vendrel-cli floors share: the FireRed 1.0 tables of the benchmark image (the data
// folder's starts and the words the game names them by), whole reads with pread, the one pass
// over the file that gives its CRC-32 and counts the words naming each table, the game's
// characters, the name lists and the tutor, egg-move and Pokédex tables. A table that a new sheet
// adds is one more line of firered::tables; the floors walk the list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <libdeflate.h>
#include <map>
#include <span>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace floors::firered {

struct Table {
  const char* caption;  // as info labels it
  std::uint32_t start;  // where the data folder places it
  bool offsetsFile;     // placed by the offsets file (else by the tables file)
  std::int64_t header;  // the header word that names it, or -1
  std::int64_t code[2]; // the code words that name it, or -1
};

// In the order info lists them.
inline constexpr Table tables[] = {
    {"Base stats", 0x254784, true, 0x1BC, {-1, -1}},
    {"Evolutions", 0x259754, true, -1, {0x42F6C, -1}},
    {"Learnset pointers", 0x25D7B4, true, -1, {0x3EA7C, 0x43E20}},
    {"TM/HM", 0x252BC8, true, -1, {0x43C68, -1}},
    {"Species names", 0x245EE0, false, 0x144, {-1, -1}},
    {"Move names", 0x247094, false, 0x148, {-1, -1}},
    {"Ability names", 0x24FC40, false, 0x1C0, {-1, -1}},
    {"National dex", 0x251FEE, false, -1, {-1, -1}},
    {"Tutor moves", 0x459B60, false, -1, {-1, -1}},
    {"Tutor compatibility", 0x459B7E, false, -1, {-1, -1}},
    {"Egg moves", 0x25EF0C, false, -1, {-1, -1}},
    {"Pokédex entries", 0x44E850, false, -1, {-1, -1}},
};
inline constexpr std::size_t tableCount = sizeof tables / sizeof tables[0];
inline constexpr std::uint32_t items = 0x3DB028, itemCount = 375, itemSize = 44;
inline constexpr std::uint32_t species = 412, baseStatsSize = 28, evolutionsSize = 40;
inline constexpr std::uint32_t cartridge = 0x08000000;
inline constexpr std::uint32_t tutorCount = 15, eggMovesSize = 0x8E6;
inline constexpr std::uint32_t dexEntryCount = 387, dexEntrySize = 36;
inline constexpr std::uint32_t firstPlaceholder = 252, lastPlaceholder = 276;

// Fills bytes from offset on, or throws 1.
inline void readAt(int file, std::int64_t offset, std::span<std::uint8_t> bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t got = ::pread(file, bytes.data() + done, bytes.size() - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (got <= 0)
      throw 1;
    done += static_cast<std::size_t>(got);
  }
}

inline std::vector<std::uint8_t> readAt(int file, std::int64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  readAt(file, offset, bytes);
  return bytes;
}

inline std::uint32_t wordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
         std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

struct Pass {
  std::int64_t size = 0;
  std::uint32_t crc = 0;
  int naming[tableCount] = {}; // aligned words holding each table's address
};

// One read of the whole file in 1 MiB blocks: its CRC-32, and with countWords the words that
// name each table.
inline Pass wholeFile(int file, bool countWords) {
  struct stat status {};
  if (::fstat(file, &status) != 0)
    throw 1;
  Pass pass;
  pass.size = status.st_size;
  std::vector<std::uint8_t> block(1 << 20);
  for (std::int64_t offset = 0; offset < pass.size;) {
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(pass.size - offset, static_cast<std::int64_t>(block.size())));
    readAt(file, offset, std::span<std::uint8_t>(block.data(), count));
    pass.crc = libdeflate_crc32(pass.crc, block.data(), count);
    if (countWords)
      for (std::size_t at = 0; at + 4 <= count; at += 4) {
        const std::uint32_t word = wordAt(block, at);
        if (word >> 25 != cartridge >> 25)
          continue;
        for (std::size_t table = 0; table < tableCount; ++table)
          pass.naming[table] += word == cartridge + tables[table].start;
      }
    offset += static_cast<std::int64_t>(count);
  }
  return pass;
}

// A name in the game's characters as UTF-8, up to its 0xFF end: the characters the benchmark
// image's names use (the data folder's lists in capitals).
inline std::string gameText(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (byte == 0xFF)
      break;
    if (byte >= 0xBB && byte < 0xBB + 26)
      text += static_cast<char>('A' + (byte - 0xBB));
    else if (byte >= 0xD5 && byte < 0xD5 + 26)
      text += static_cast<char>('a' + (byte - 0xD5));
    else if (byte >= 0xA1 && byte < 0xA1 + 10)
      text += static_cast<char>('0' + (byte - 0xA1));
    else if (byte == 0x00)
      text += ' ';
    else if (byte == 0xAB)
      text += '!';
    else if (byte == 0xAC)
      text += '?';
    else if (byte == 0xAD)
      text += '.';
    else if (byte == 0xAE)
      text += '-';
    else if (byte == 0xB4)
      text += "’";
    else if (byte == 0xB5)
      text += "♂";
    else if (byte == 0xB6)
      text += "♀";
    else
      text += '#'; // not in the benchmark image
  }
  return text;
}

inline std::string hex(std::uint32_t value, int digits = 1) {
  static const char digitsOf[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 28; shift >= 0; shift -= 4)
    if ((value >> shift) != 0 || shift < digits * 4)
      text += digitsOf[(value >> shift) & 15];
  return text;
}

// The name lists the floors write names from: a data folder's list file, or a names table of
// the ROM (gameText above).
// A list of names by number, with how often each name stands in it.
struct Names {
  std::vector<std::string> names;
  std::map<std::string, int> counts;
  void add(std::string name) {
    ++counts[name];
    names.push_back(std::move(name));
  }
  std::string cell(std::uint32_t value) const {
    if (value < names.size() && !names[value].empty() && counts.at(names[value]) == 1 &&
        names[value].find_first_not_of("0123456789") != std::string::npos)
      return names[value];
    return std::to_string(value);
  }
};

inline Names listFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  Names list;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    list.add(line);
  }
  return list;
}

inline Names romNames(int file, std::uint32_t start, std::uint32_t count, std::uint32_t size,
                      std::uint32_t nameSize) {
  const std::vector<std::uint8_t> bytes = readAt(file, start, count * size);
  Names list;
  for (std::uint32_t i = 0; i < count; ++i)
    list.add(gameText(std::span(bytes).subspan(i * size, nameSize)));
  return list;
}

// Flushes a folder's entries after a rename in it, as the commands do.
inline void syncFolder(const std::string& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor >= 0) {
    ::fsync(descriptor);
    ::close(descriptor);
  }
}

inline unsigned halfword(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | unsigned{bytes[at + 1]} << 8;
}

// The tables beside the species' records, each read in a block: what each of the 15 tutors
// teaches and each species' tutor bits, each species' egg moves (after its marker 20000 + id,
// at most 10, as the game reads them) and the Pokédex entries by national number.
struct Further {
  std::vector<std::uint8_t> tutorMoves, tutorBits, dex;
  std::vector<std::vector<std::uint16_t>> eggMoves =
      std::vector<std::vector<std::uint16_t>>(species);
  bool teaches(std::uint32_t id, unsigned tutor) const {
    return (halfword(tutorBits, id * 2) >> tutor & 1) != 0;
  }
};

inline Further further(int file) {
  Further read;
  read.tutorMoves = readAt(file, tables[8].start, tutorCount * 2);
  read.tutorBits = readAt(file, tables[9].start, species * 2);
  read.dex = readAt(file, tables[11].start, dexEntryCount * dexEntrySize);
  const std::vector<std::uint8_t> eggs = readAt(file, tables[10].start, eggMovesSize + 20);
  std::vector<bool> found(species);
  for (std::size_t at = 0; at < eggMovesSize / 2; ++at) {
    const unsigned word = halfword(eggs, at * 2);
    if (word <= 20000 || word > 20000 + species - 1 || found[word - 20000])
      continue;
    found[word - 20000] = true;
    for (std::size_t next = at + 1; next < eggs.size() / 2 && next <= at + 10; ++next) {
      const unsigned move = halfword(eggs, next * 2);
      if (move > 20000)
        break;
      read.eggMoves[word - 20000].push_back(static_cast<std::uint16_t>(move));
    }
  }
  return read;
}

// A Pokédex text behind a pointer, up to its 0xFF end; "" where the pointer leads nowhere.
inline std::string dexText(int file, std::uint32_t pointer) {
  if (pointer < cartridge || pointer >= cartridge + (32U << 20))
    return "";
  std::string text;
  std::uint8_t bytes[64];
  for (std::int64_t at = pointer - cartridge;; at += sizeof bytes) {
    readAt(file, at, bytes);
    const std::uint8_t* const end = std::find(bytes, bytes + sizeof bytes, 0xFF);
    for (const std::uint8_t* line = bytes; line < end;) {
      const std::uint8_t* const lineEnd = std::find(line, end, 0xFE);
      text += gameText(std::span(line, lineEnd));
      if (lineEnd < end)
        text += '\n';
      line = lineEnd + 1;
    }
    if (end < bytes + sizeof bytes)
      return text;
  }
}

struct DexValues {
  std::string category, description;
  unsigned fields[6]; // height, weight, Pokémon scale and offset, trainer scale and offset
};

inline DexValues dexValues(int file, const Further& read, std::uint32_t national) {
  const std::span<const std::uint8_t> entry =
      std::span(read.dex).subspan(national * dexEntrySize, dexEntrySize);
  DexValues values;
  values.category = gameText(entry.subspan(0, 12));
  values.description = dexText(file, wordAt(entry, 0x10));
  const std::size_t at[6] = {0x0C, 0x0E, 0x1A, 0x1C, 0x1E, 0x20};
  for (std::size_t field = 0; field < 6; ++field)
    values.fields[field] = halfword(entry, at[field]);
  return values;
}

} // namespace floors::firered
