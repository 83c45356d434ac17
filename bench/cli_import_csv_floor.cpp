// The floor of vendrel-cli import IMAGE.gba FOLDER on the FireRed benchmark image, with --out,
// --in-place (--no-backup) or --repoint --out: game.csv compared with the ROM's header, then
// species.csv and learnsets.csv when the folder has them, split on commas with a plain loop,
// every cell read as a number or looked up by name in a hash table of its list (built once from
// the data folder's lists and the ROM's name tables), checked against its field's width and
// compared with the ROM's tables, read in a block each. A learnset that grows goes, with
// --repoint, into the data folder's free range: runs of 0xFF bytes of 256 or more, 4-aligned,
// outside every list, scanned from the start only until every list is placed; its species'
// pointer is set. The changed bytes are written as the import writes them
// (bench/cli_import_floor.h). It knows only FireRed 1.0's tables (bench/cli_floor_firered.h).
//
//   cli_import_csv_floor IMAGE.gba FOLDER INIS --out NEW.gba | --in-place | --repoint NEW.gba
#include "bench/cli_floor_firered.h"
#include "bench/cli_import_floor.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

using namespace floors::firered;
using floors::import::Change;

constexpr std::int64_t freeStart = 0x800000, freeEnd = 0xD00000; // the tables file's free_space

// The numbers of a list by name, for names that stand for one number only.
struct Lookup {
  std::unordered_map<std::string, std::uint32_t> numbers;
  explicit Lookup(const Names& list) {
    for (std::uint32_t i = 0; i < list.names.size(); ++i)
      if (!list.names[i].empty() && list.counts.at(list.names[i]) == 1)
        numbers.emplace(list.names[i], i);
  }
  Lookup() = default;
};

std::string readFile(const std::string& path, bool& present) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  present = file >= 0;
  if (!present)
    return {};
  struct stat status {};
  if (::fstat(file, &status) != 0)
    throw 2;
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  readAt(file, 0, std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
  ::close(file);
  return text;
}

// The rows of a CSV file without quoted cells, each as its cells.
struct Rows {
  std::string_view text;
  std::vector<std::string_view> cells;
  // The next row's cells, false at the end.
  bool next() {
    cells.clear();
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n'))
      text.remove_prefix(1);
    if (text.empty())
      return false;
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end);
    for (;;) {
      const std::size_t comma = line.find(',');
      std::string_view cell = line.substr(0, comma);
      if (cell.find('"') != std::string_view::npos)
        throw 1; // the benchmark's files quote nothing
      if (cell.size() >= 2 && cell[0] == '\'' && std::strchr("=+-@", cell[1]) != nullptr)
        cell.remove_prefix(1);
      cells.push_back(cell);
      if (comma == std::string_view::npos)
        return true;
      line.remove_prefix(comma + 1);
    }
  }
};

std::uint32_t number(std::string_view cell) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (error != std::errc() || end != cell.data() + cell.size())
    throw 1;
  return value;
}

// A cell that is a number or a name of the list.
std::uint32_t value(std::string_view cell, const Lookup& list) {
  if (!cell.empty() && cell[0] >= '0' && cell[0] <= '9')
    return number(cell);
  const auto found = list.numbers.find(std::string(cell));
  if (found == list.numbers.end())
    throw 1;
  return found->second;
}

std::uint32_t fits(std::uint32_t value, unsigned bits) {
  if (value >> bits != 0)
    throw 1;
  return value;
}

struct Import {
  int file = -1;
  std::string inis;
  std::vector<std::uint8_t> header, stats, pointers, dex;
  Names speciesNames;
  std::vector<std::vector<std::uint16_t>> lists;
  std::vector<std::int64_t> listStarts;
  std::vector<Change> changes, pointerChanges;

  void readGame(const std::string& folder) {
    bool present = false;
    const std::string text = readFile(folder + "/game.csv", present);
    Rows rows{text, {}};
    if (!present || !rows.next() || rows.cells.size() < 2 || rows.cells[0] != "Code" ||
        rows.cells[1] != "Version" || !rows.next() || rows.cells.size() < 2 ||
        rows.cells[0] != std::string_view(reinterpret_cast<const char*>(&header[12]), 4) ||
        number(rows.cells[1]) != header[0x1C])
      throw 1;
  }

  // The species' row: its id, the name checked against the ROM's.
  std::uint32_t speciesOf(const std::vector<std::string_view>& cells, std::size_t nameColumn) {
    const std::uint32_t id = number(cells[0]);
    if (id < 1 || id >= species || cells[nameColumn] != speciesNames.names[id])
      throw 1;
    return id;
  }

  void readSpecies(const std::string& text) {
    const Lookup types(listFile(inis + "/types.ini")), growth(listFile(inis + "/growth.ini")),
        eggGroups(listFile(inis + "/egggroups.ini")), colours(listFile(inis + "/colours.ini")),
        items(romNames(file, floors::firered::items, itemCount, itemSize, 14)),
        abilities(romNames(file, tables[6].start, 78, 13, 13));
    Lookup genders;
    genders.numbers = {{"Male only", 0}, {"Female only", 254}, {"Genderless", 255}};
    Rows rows{text, {}};
    if (!rows.next() || rows.cells.size() != 35 || rows.cells[3] != "HP")
      throw 1;
    while (rows.next()) {
      const std::vector<std::string_view>& c = rows.cells;
      if (c.size() != 35)
        throw 1;
      const std::uint32_t id = speciesOf(c, 2);
      if (number(c[1]) != (dex[(id - 1) * 2] | unsigned{dex[(id - 1) * 2 + 1]} << 8))
        throw 1;
      std::uint8_t record[baseStatsSize];
      for (int stat = 0; stat < 6; ++stat)
        record[stat] = static_cast<std::uint8_t>(fits(number(c[3 + stat]), 8));
      record[6] = static_cast<std::uint8_t>(fits(value(c[9], types), 8));
      record[7] = static_cast<std::uint8_t>(fits(value(c[10], types), 8));
      record[8] = static_cast<std::uint8_t>(fits(number(c[11]), 8));
      record[9] = static_cast<std::uint8_t>(fits(number(c[12]), 8));
      std::uint32_t yields = 0;
      for (unsigned stat = 0; stat < 6; ++stat)
        yields |= fits(number(c[13 + stat]), 2) << 2 * stat;
      yields |= fits(number(c[19]), 4) << 12;
      record[10] = static_cast<std::uint8_t>(yields);
      record[11] = static_cast<std::uint8_t>(yields >> 8);
      for (int item = 0; item < 2; ++item) {
        const std::uint32_t given = value(c[20 + item], items);
        if (given >= itemCount)
          throw 1;
        record[12 + 2 * item] = static_cast<std::uint8_t>(given);
        record[13 + 2 * item] = static_cast<std::uint8_t>(given >> 8);
      }
      record[16] = static_cast<std::uint8_t>(fits(value(c[22], genders), 8));
      record[17] = static_cast<std::uint8_t>(fits(number(c[23]), 8));
      record[18] = static_cast<std::uint8_t>(fits(number(c[24]), 8));
      record[19] = static_cast<std::uint8_t>(fits(value(c[25], growth), 8));
      record[20] = static_cast<std::uint8_t>(fits(value(c[26], eggGroups), 8));
      record[21] = static_cast<std::uint8_t>(fits(value(c[27], eggGroups), 8));
      record[22] = static_cast<std::uint8_t>(fits(value(c[28], abilities), 8));
      record[23] = static_cast<std::uint8_t>(fits(value(c[29], abilities), 8));
      record[24] = static_cast<std::uint8_t>(fits(number(c[30]), 8));
      record[25] =
          static_cast<std::uint8_t>(fits(value(c[31], colours), 7) | fits(number(c[32]), 1) << 7);
      record[26] = static_cast<std::uint8_t>(fits(number(c[33]), 8));
      record[27] = static_cast<std::uint8_t>(fits(number(c[34]), 8));
      const std::size_t at = id * baseStatsSize;
      for (std::size_t i = 0; i < baseStatsSize; ++i)
        if (record[i] != stats[at + i])
          changes.push_back(
              {tables[0].start + static_cast<std::int64_t>(at + i), stats[at + i], record[i]});
    }
  }

  void readLists() {
    for (std::uint32_t id = 0; id < species; ++id) {
      const std::int64_t start = std::int64_t{wordAt(pointers, id * 4)} - cartridge;
      std::vector<std::uint16_t> list;
      std::uint8_t words[64];
      for (std::int64_t at = start;; at += sizeof words) {
        readAt(file, at, words);
        std::size_t i = 0;
        for (; i < sizeof words && (words[i] != 0xFF || words[i + 1] != 0xFF); i += 2)
          list.push_back(static_cast<std::uint16_t>(words[i] | words[i + 1] << 8));
        if (i < sizeof words)
          break;
      }
      listStarts.push_back(start);
      lists.push_back(std::move(list));
    }
  }

  // Each moved list after the one before, 4-aligned, in runs of 0xFF bytes of 256 or more
  // outside every list, read from the free range's start until all are placed.
  void placeLists(const std::vector<std::uint32_t>& moving,
                  const std::vector<std::vector<std::uint16_t>>& now) {
    std::vector<std::pair<std::int64_t, std::int64_t>> taken;
    for (std::uint32_t id = 0; id < species; ++id)
      taken.emplace_back(listStarts[id],
                         listStarts[id] + 2 * static_cast<std::int64_t>(lists[id].size() + 1));
    std::sort(taken.begin(), taken.end());
    const auto isTaken = [&](std::int64_t offset) {
      const auto after = std::upper_bound(taken.begin(), taken.end(),
                                          std::pair<std::int64_t, std::int64_t>{offset, INT64_MAX});
      return after != taken.begin() && std::prev(after)->second > offset;
    };
    std::size_t next = 0;
    std::int64_t runStart = -1, cursor = 0;
    std::vector<std::uint8_t> block(1 << 16);
    for (std::int64_t offset = freeStart; offset < freeEnd && next < moving.size();
         offset += static_cast<std::int64_t>(block.size())) {
      readAt(file, offset, block);
      for (std::size_t i = 0; i < block.size() && next < moving.size(); ++i) {
        const std::int64_t at = offset + static_cast<std::int64_t>(i);
        if (block[i] != 0xFF || isTaken(at)) {
          runStart = -1;
          continue;
        }
        if (runStart < 0) {
          runStart = at;
          cursor = (at + 3) / 4 * 4;
        }
        // The run reaches this byte: the next list goes here once the run is long enough and
        // the list fits what the run holds so far.
        const std::int64_t place = (cursor + 3) / 4 * 4;
        const auto size = static_cast<std::int64_t>(2 * (now[moving[next]].size() + 1));
        const std::int64_t first = (runStart + 3) / 4 * 4;
        if (at + 1 >= place + size && at + 1 - first >= 256) {
          putList(moving[next], now[moving[next]], place);
          cursor = place + size;
          ++next;
        }
      }
    }
    if (next < moving.size())
      throw 1;
  }

  void putList(std::uint32_t id, const std::vector<std::uint16_t>& list, std::int64_t place) {
    for (std::size_t i = 0; i <= list.size(); ++i) {
      const std::uint16_t word = i < list.size() ? list[i] : 0xFFFF;
      for (int half = 0; half < 2; ++half)
        if ((word >> 8 * half & 0xFF) != 0xFF)
          changes.push_back({place + static_cast<std::int64_t>(2 * i) + half, 0xFF,
                             static_cast<std::uint8_t>(word >> 8 * half)});
    }
    const std::uint32_t pointer = static_cast<std::uint32_t>(place) + cartridge;
    const std::uint32_t old = wordAt(pointers, id * 4);
    for (int i = 0; i < 4; ++i)
      if ((pointer >> 8 * i & 0xFF) != (old >> 8 * i & 0xFF))
        pointerChanges.push_back({tables[2].start + id * 4 + i,
                                  static_cast<std::uint8_t>(old >> 8 * i),
                                  static_cast<std::uint8_t>(pointer >> 8 * i)});
  }

  void readLearnsets(const std::string& text, bool repoint) {
    const Lookup moves(romNames(file, tables[5].start, 355, 13, 13));
    Rows rows{text, {}};
    if (!rows.next() || rows.cells.size() != 5 || rows.cells[2] != "Position")
      throw 1;
    std::vector<std::vector<std::uint16_t>> now(species);
    std::vector<bool> given(species, false);
    while (rows.next()) {
      const std::vector<std::string_view>& c = rows.cells;
      if (c.size() != 5)
        throw 1;
      const std::uint32_t id = speciesOf(c, 1);
      std::vector<std::uint16_t>& list = now[id];
      if (number(c[2]) != list.size() + 1)
        throw 1; // positions from 1, in order
      const std::uint32_t level = number(c[3]), move = value(c[4], moves);
      if (level < 1 || level > 100 || move > 354)
        throw 1;
      list.push_back(static_cast<std::uint16_t>(level << 9 | move));
      given[id] = true;
    }
    std::vector<std::uint32_t> moving;
    for (std::uint32_t id = 0; id < species; ++id) {
      if (!given[id] || now[id] == lists[id])
        continue;
      if (now[id].size() > lists[id].size()) {
        if (!repoint)
          throw 1;
        moving.push_back(id);
        continue;
      }
      for (std::size_t i = 0; i <= now[id].size(); ++i) {
        const std::uint16_t was = i < lists[id].size() ? lists[id][i] : 0xFFFF;
        const std::uint16_t word = i < now[id].size() ? now[id][i] : 0xFFFF;
        for (int half = 0; half < 2; ++half)
          if ((was >> 8 * half & 0xFF) != (word >> 8 * half & 0xFF))
            changes.push_back({listStarts[id] + static_cast<std::int64_t>(2 * i) + half,
                               static_cast<std::uint8_t>(was >> 8 * half),
                               static_cast<std::uint8_t>(word >> 8 * half)});
      }
    }
    if (!moving.empty())
      placeLists(moving, now);
  }
};

} // namespace

int main(int argc, char** argv) {
  const std::string mode = argc >= 5 ? argv[4] : "";
  if (!(argc == 6 && (mode == "--out" || mode == "--repoint")) &&
      !(argc == 5 && mode == "--in-place")) {
    std::fprintf(stderr, "usage: cli_import_csv_floor IMAGE.gba FOLDER INIS --out NEW.gba | "
                         "--in-place | --repoint NEW.gba\n");
    return 2;
  }
  try {
    Import import;
    import.file = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (import.file < 0)
      throw 2;
    import.inis = argv[3];
    const std::string folder = argv[2];
    import.header = readAt(import.file, 0xA0, 0x20);
    import.readGame(folder);
    import.speciesNames = romNames(import.file, tables[4].start, species, 11, 11);
    bool present = false;
    const std::string sheet = readFile(folder + "/species.csv", present);
    if (present) {
      import.stats = readAt(import.file, tables[0].start, species * baseStatsSize);
      import.dex = readAt(import.file, tables[7].start, (species - 1) * 2);
      import.readSpecies(sheet);
    }
    const std::string learnsets = readFile(folder + "/learnsets.csv", present);
    if (present) {
      import.pointers = readAt(import.file, tables[2].start, species * 4);
      import.readLists();
      import.readLearnsets(learnsets, mode == "--repoint");
    }
    std::vector<Change> changes = import.changes;
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.offset < b.offset; });
    // In place, the moved lists before the pointers that name them.
    changes.insert(changes.end(), import.pointerChanges.begin(), import.pointerChanges.end());
    if (mode == "--in-place") {
      ::close(import.file);
      floors::import::writeInPlace(argv[1], changes);
    } else {
      std::sort(changes.begin(), changes.end(),
                [](const Change& a, const Change& b) { return a.offset < b.offset; });
      floors::import::writeCopy(import.file, argv[5], changes);
    }
    std::printf("%zu bytes\n", changes.size());
  } catch (int) {
    std::fprintf(stderr, "cli_import_csv_floor: the import failed\n");
    return 2;
  }
  return 0;
}
