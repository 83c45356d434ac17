// The floor of vendrel-cli info on the FireRed benchmark image: the header, the words that name
// each table where the game keeps them, one pass over the file for the CRC-32 and the count of
// the words naming each table, the name tables and every species' records read in a block each
// with the same checks, and the same text written with printf. It knows only the tables of
// FireRed 1.0 where the data folder places them (bench/cli_floor_firered.h).
//
//   cli_info_floor IMAGE.gba INIS
#include "bench/cli_floor_firered.h"

#include <cstdio>
#include <string>

namespace {

using namespace floors::firered;

// The label padded to 19 characters (UTF-8 ones counted once), with at least one space.
void line(const char* label, const std::string& value) {
  std::size_t characters = 0;
  for (const char* byte = label; *byte != 0; ++byte)
    characters += (*byte & 0xC0) != 0x80 ? 1 : 0;
  std::printf("%s%*s%s\n", label, static_cast<int>(characters < 19 ? 19 - characters : 1), "",
              value.c_str());
}

std::string printable(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes)
    text += byte < 0x20 || byte == 0x7F ? '.' : static_cast<char>(byte);
  return text;
}

// "0x254784 (the offsets file and the header word at 0x1BC), named by 2 words"
std::string placed(int file, const Table& table, int naming) {
  std::vector<std::string> sources = {table.offsetsFile ? "the offsets file" : "the tables file"};
  const auto names = [&](std::int64_t at) {
    std::uint8_t word[4];
    readAt(file, at, word);
    return wordAt(word, 0) == cartridge + table.start;
  };
  if (table.header >= 0 && names(table.header))
    sources.push_back("the header word at 0x" + hex(static_cast<std::uint32_t>(table.header)));
  for (const std::int64_t at : table.code)
    if (at >= 0 && names(at))
      sources.push_back("the code word at 0x" + hex(static_cast<std::uint32_t>(at)));
  std::string text = "0x" + hex(table.start) + " (";
  for (std::size_t i = 0; i < sources.size(); ++i)
    text += (i == 0 ? "" : i + 1 == sources.size() ? " and " : ", ") + sources[i];
  text += ")";
  if (naming == 0)
    return text + ", no word names it";
  return text + ", named by " + std::to_string(naming) + (naming == 1 ? " word" : " words");
}

// The problems the command counts: types past the 18 of the list file, growth rates from 6,
// evolutions past the last species, learnsets that end outside the file.
int problemsOf(int file, std::int64_t size) {
  const std::vector<std::uint8_t> stats = readAt(file, tables[0].start, species * baseStatsSize);
  const std::vector<std::uint8_t> evolutions =
      readAt(file, tables[1].start, species * evolutionsSize);
  const std::vector<std::uint8_t> pointers = readAt(file, tables[2].start, species * 4);
  const std::vector<std::uint8_t> machines = readAt(file, tables[3].start, species * 8);
  int problems = machines.empty();
  for (std::uint32_t id = 1; id < species; ++id) {
    const std::uint8_t* const record = &stats[id * baseStatsSize];
    problems += (record[6] >= 18) + (record[7] >= 18) + (record[19] >= 6);
    for (std::uint32_t slot = 0; slot < 5; ++slot)
      problems += wordAt(evolutions, id * evolutionsSize + slot * 8 + 4) > species - 1;
    const std::int64_t list = std::int64_t{wordAt(pointers, id * 4)} - cartridge;
    std::uint8_t words[64];
    for (std::int64_t at = list;; at += sizeof words) {
      if (at < 0 || at + static_cast<std::int64_t>(sizeof words) > size) {
        ++problems;
        break;
      }
      readAt(file, at, words);
      std::size_t end = 0;
      while (end < sizeof words && (words[end] != 0xFF || words[end + 1] != 0xFF))
        end += 2;
      if (end < sizeof words)
        break;
    }
  }
  return problems;
}

constexpr std::uint32_t publishedDumps[] = {
    0xDD88761C, 0x84EE4776, 0xD69C96CC, 0xDAFFECEC, 0xF0815EE7, 0x61641576, 0xAEAC73E6, 0x554DEDC4,
    0xBAFEDAE5, 0x9CC4410E, 0x1F1C08FB, 0x15E1E280, 0xCAE89464, 0x6FCD7A98, 0xB0C40C7C};

} // namespace

int main(int argc, char* argv[]) {
  if (argc != 3)
    return 2;
  const int file = ::open(argv[1], O_RDONLY);
  if (file < 0)
    return 2;
  try {
    const Pass pass = wholeFile(file, true);
    const std::vector<std::uint8_t> header = readAt(file, 0xA0, 0x20);
    unsigned sum = 0;
    for (std::size_t at = 0; at < 0x1D; ++at)
      sum += header[at];
    const auto expected = static_cast<std::uint8_t>(-(sum + 0x19));
    // The name tables, read as the command reads them to decide where names come from.
    unsigned sink = 0;
    for (std::size_t table = 4; table < 7; ++table)
      sink += readAt(file, tables[table].start, 4096)[0];
    sink += readAt(file, items, itemCount * itemSize)[0];
    const std::string inis = argv[2];
    line("File:", std::string(argv[1]) + " (" + std::to_string(pass.size) + " bytes)");
    line("Title:", printable(std::span(header).subspan(0, 12)));
    line("Game code:", printable(std::span(header).subspan(12, 4)));
    line("Version:", std::to_string(header[0x1C]));
    line("Header check:", "0x" + hex(header[0x1D], 2) +
                              (header[0x1D] == expected ? " (matches)" : " (does not match)"));
    line("Offsets file:", inis + "/BPRE.ini");
    line("Tables file:", inis + "/tables/BPRE.ini");
    // The clean layout: no file past 16 MiB, no expansion marker (0x46C0 five times from 0x51A).
    const std::vector<std::uint8_t> marker = readAt(file, 0x51A, 10);
    bool marked = true;
    for (std::size_t at = 0; at < 10; at += 2)
      marked = marked && marker[at] == 0xC0 && marker[at + 1] == 0x46;
    if (!marked && pass.size <= (std::int64_t{16} << 20))
      line("Layout:", "clean: 412 species, 5 evolutions per species, learnsets in 2-byte words, "
                      "TM/HM rows of 8 bytes, tutor rows of 2 bytes, no hidden ability");
    for (std::size_t table = 0; table < tableCount; ++table)
      line((std::string(tables[table].caption) + ":").c_str(),
           placed(file, tables[table], pass.naming[table]));
    line("Item names:", "0x" + hex(items));
    bool dump = false;
    for (const std::uint32_t crc : publishedDumps)
      dump = dump || crc == pass.crc;
    line("CRC-32:", hex(pass.crc, 8) + (dump ? " (a clean dump)" : " (no published clean dump)"));
    const int problems = problemsOf(file, pass.size);
    line("Species data:", problems == 0 ? "looks like species data (species 1 to 411)"
                                        : std::to_string(problems) + " problems");
    // The tutor list of the benchmark image is zeros: the first further table's check fails.
    const std::vector<std::uint8_t> tutors = readAt(file, 0x459B60, 2);
    line("Further tables:", tutors[0] == 0 && tutors[1] == 0
                                ? "tutor moves at 0x459B60: tutor 0 teaches 0, no move of the game"
                                : "decode (tutor moves, tutor compatibility, egg moves, Pokédex "
                                  "entries)");
    ::close(file);
    return static_cast<int>(sink & 0);
  } catch (int) {
    return 2;
  }
}
