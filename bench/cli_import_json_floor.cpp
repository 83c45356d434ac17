// The floor of vendrel-cli import IMAGE.gba DOCUMENT.json --out NEW.gba on the FireRed benchmark
// image: the document read with a plain hand loop (objects, arrays, strings with escapes,
// numbers), every species' values (base stats, evolutions, learnset, TM/HM, tutors, egg moves,
// Pokédex entry) checked against their fields' widths and compared with the ROM's tables, read
// in a block each, and the changed bytes written into a copy (bench/cli_import_floor.h). Keys
// are matched trying the export's order first; a key given twice in a record is refused. It
// knows only FireRed 1.0's tables (bench/cli_floor_firered.h) and writes lists in place only.
//
//   cli_import_json_floor IMAGE.gba DOCUMENT.json NEW.gba
#include "bench/cli_floor_firered.h"
#include "bench/cli_import_floor.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

using namespace floors::firered;
using floors::import::Change;

// A JSON text read in place; any fault throws 1.
struct Reader {
  // The unread rest of the text is at up to end. Methods test against end before they look at a
  // character, so the text needs no closing zero.
  const char* at;
  const char* end;
  // Holds the last string that had an escape. A view that string() returns into it lasts only
  // until the next such string is read.
  std::string scratch;

  void space() {
    while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t'))
      ++at;
  }
  // Skips blanks, then consumes c only when it is next. A false result leaves the character in
  // place, so callers can probe for a closing bracket or a comma.
  bool take(char c) {
    space();
    if (at < end && *at == c) {
      ++at;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!take(c))
      throw 1;
  }
  // Appends one code of at most 0xFFFF, since string() reads four hex digits. For example 0xE9
  // gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
  static void utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // A string's text: in place without escapes, else in scratch.
  std::string_view string() {
    expect('"');
    const char* const first = at;
    while (at < end && *at != '"' && *at != '\\')
      ++at;
    // Without an escape the view points into the document itself. The length uses at before the
    // increment, which then steps over the closing quote.
    if (at < end && *at == '"')
      return {first, static_cast<std::size_t>(at++ - first)};
    // Reached at a backslash or at the end of the text. The part already passed is copied and
    // decoding goes on in scratch; at the end of the text the loop does not run and the last
    // expect throws.
    scratch.assign(first, at);
    while (at < end && *at != '"') {
      if (*at != '\\') {
        scratch += *at++;
        continue;
      }
      if (++at >= end)
        throw 1;
      const char c = *at++;
      if (c == 'u') {
        unsigned code = 0;
        // from_chars stops at the first character that is no hex digit, so a pointer short of at +
        // 4 means fewer than four digits.
        if (end - at < 4 || std::from_chars(at, at + 4, code, 16).ptr != at + 4)
          throw 1;
        at += 4;
        utf8(scratch, code);
      } else {
        // Any other escaped character stands for itself, which covers the quote, the backslash and
        // the slash.
        scratch += c == 'n'   ? '\n'
                   : c == 't' ? '\t'
                   : c == 'r' ? '\r'
                   : c == 'b' ? '\b'
                   : c == 'f' ? '\f'
                              : c;
      }
    }
    expect('"');
    return scratch;
  }
  // Reads unsigned whole numbers only: from_chars takes no minus sign for an unsigned type and
  // reports a value past 64 bits. A fraction or an exponent is refused here, as 1.5 would
  // otherwise read as 1 and leave .5 behind.
  std::uint64_t number() {
    space();
    std::uint64_t value = 0;
    const auto [next, error] = std::from_chars(at, end, value);
    if (error != std::errc() || (next < end && (*next == '.' || *next == 'e' || *next == 'E')))
      throw 1;
    at = next;
    return value;
  }
  // Takes a null when one comes next.
  bool null() {
    space();
    if (end - at >= 4 && std::memcmp(at, "null", 4) == 0) {
      at += 4;
      return true;
    }
    return false;
  }
  bool boolean() {
    space();
    if (end - at >= 4 && std::memcmp(at, "true", 4) == 0) {
      at += 4;
      return true;
    }
    if (end - at >= 5 && std::memcmp(at, "false", 5) == 0) {
      at += 5;
      return false;
    }
    throw 1;
  }
  // Calls member once per key, with the cursor just past the colon. The callback must consume
  // exactly one value, or the following take and expect look at the wrong place.
  template <class Member> void object(Member&& member) {
    expect('{');
    if (take('}'))
      return;
    do {
      // The key is copied because the callback may read further strings, and one with an escape
      // would overwrite scratch while the key is still being compared.
      const std::string key(string());
      expect(':');
      member(std::string_view(key));
    } while (take(','));
    expect('}');
  }
  // Passes each element's index from 0 and, like object, relies on the callback to consume exactly
  // one value.
  template <class Element> void array(Element&& element) {
    expect('[');
    if (take(']'))
      return;
    std::size_t index = 0;
    do
      element(index++);
    while (take(','));
    expect(']');
  }
  // Walks over one value of any kind, nested ones by recursion, so malformed text still throws
  // although the value is not used.
  void skip() {
    space();
    if (at >= end)
      throw 1;
    if (*at == '{')
      object([&](std::string_view) { skip(); });
    else if (*at == '[')
      array([&](std::size_t) { skip(); });
    else if (*at == '"')
      string();
    else if (*at == 't' || *at == 'f')
      boolean();
    else if (end - at >= 4 && std::memcmp(at, "null", 4) == 0)
      at += 4;
    else
      number();
  }
  // A field: a number, or a coded value {"value": n, "name" or "kind": text}.
  std::uint32_t field() {
    space();
    if (at < end && *at != '{')
      return static_cast<std::uint32_t>(number());
    // -1 means no value yet. A second "value" fails the first test, matches no other key and
    // throws; an object without one throws after the loop.
    std::int64_t value = -1;
    object([&](std::string_view key) {
      if (key == "value" && value < 0)
        value = static_cast<std::int64_t>(number());
      else if (key == "name" || key == "kind")
        string();
      else
        throw 1;
    });
    if (value < 0)
      throw 1;
    return static_cast<std::uint32_t>(value);
  }
};

// A field of a record: its key, byte, width in bytes, and bits from shift.
struct Bits {
  const char* key;
  unsigned byte, size, shift, bits;
};

// The entries follow the export's order, so fieldIndex mostly hits at its first try. Several may
// share a byte or word: the seven ev entries split the 16-bit word at byte 10, and bodyColour and
// flip split byte 25. Together they cover bytes 0 to 27.
constexpr Bits baseStats[] = {
    {"hp", 0, 1, 0, 8},
    {"attack", 1, 1, 0, 8},
    {"defense", 2, 1, 0, 8},
    {"speed", 3, 1, 0, 8},
    {"spAttack", 4, 1, 0, 8},
    {"spDefense", 5, 1, 0, 8},
    {"type1", 6, 1, 0, 8},
    {"type2", 7, 1, 0, 8},
    {"catchRate", 8, 1, 0, 8},
    {"baseExperience", 9, 1, 0, 8},
    {"evHp", 10, 2, 0, 2},
    {"evAttack", 10, 2, 2, 2},
    {"evDefense", 10, 2, 4, 2},
    {"evSpeed", 10, 2, 6, 2},
    {"evSpAttack", 10, 2, 8, 2},
    {"evSpDefense", 10, 2, 10, 2},
    {"evBits12To15", 10, 2, 12, 4},
    {"item1", 12, 2, 0, 16},
    {"item2", 14, 2, 0, 16},
    {"genderRatio", 16, 1, 0, 8},
    {"eggCycles", 17, 1, 0, 8},
    {"friendship", 18, 1, 0, 8},
    {"growthRate", 19, 1, 0, 8},
    {"eggGroup1", 20, 1, 0, 8},
    {"eggGroup2", 21, 1, 0, 8},
    {"ability1", 22, 1, 0, 8},
    {"ability2", 23, 1, 0, 8},
    {"safariFleeRate", 24, 1, 0, 8},
    {"bodyColour", 25, 1, 0, 7},
    {"flip", 25, 1, 7, 1},
    {"byte26", 26, 1, 0, 8},
    {"byte27", 27, 1, 0, 8},
};
// One slot of 8 bytes, as four 16-bit words. readSpecies applies it at slot * 8 within the
// species' row.
constexpr Bits evolution[] = {{"method", 0, 2, 0, 16},
                              {"parameter", 2, 2, 0, 16},
                              {"target", 4, 2, 0, 16},
                              {"bytes6To7", 6, 2, 0, 16}};
// Only the numeric fields of a 0x24-byte entry. The category and the description are compared as
// text in readSpecies and have no entry here.
constexpr Bits pokedexFields[] = {
    {"height", 0x0C, 2, 0, 16},       {"weight", 0x0E, 2, 0, 16},
    {"pokemonScale", 0x1A, 2, 0, 16}, {"pokemonOffset", 0x1C, 2, 0, 16},
    {"trainerScale", 0x1E, 2, 0, 16}, {"trainerOffset", 0x20, 2, 0, 16}};

// The index of key among fields, tried from the one after the last found; -1 when none.
template <std::size_t N> int fieldIndex(const Bits (&fields)[N], std::string_view key, int& last) {
  for (std::size_t step = 1; step <= N; ++step) {
    // Step 1 tries last + 1 and the remainder wraps around. With last = -1 the search begins at 0;
    // with 32 fields and last = 31 it begins at 32 % 32 = 0 again.
    const std::size_t i = (static_cast<std::size_t>(last + 1) + step - 1) % N;
    if (key == fields[i].key) {
      last = static_cast<int>(i);
      return last;
    }
  }
  return -1;
}

void setBits(std::uint8_t* record, const Bits& field, std::uint32_t value) {
  // Refuses a value wider than its field, which would spill into its neighbours: for a 2-bit field
  // 3 passes, while 4 >> 2 = 1 throws.
  if (value >> field.bits != 0)
    throw 1;
  // Two-byte fields are little-endian, so the second byte supplies the high half.
  std::uint32_t word = record[field.byte] | (field.size == 2 ? record[field.byte + 1] << 8 : 0);
  // Replaces the field's own bits and keeps the others of the word. evSpeed = 3 has the mask 3 <<
  // 6 = 0xC0, so a word of 0x0041 becomes 0x0001 | 0xC0 = 0x00C1.
  const std::uint32_t mask = ((1u << field.bits) - 1) << field.shift;
  word = (word & ~mask) | value << field.shift;
  record[field.byte] = static_cast<std::uint8_t>(word);
  if (field.size == 2)
    record[field.byte + 1] = static_cast<std::uint8_t>(word >> 8);
}

// A record's fields from an object, each once.
template <std::size_t N>
void readRecord(Reader& in, const Bits (&fields)[N], std::uint8_t* record, bool slotKey) {
  // One bit per field index, so a table passed here can have at most 64 entries. Fields the object
  // leaves out keep what record already holds, which callers fill from the ROM.
  std::uint64_t seen = 0;
  int last = -1;
  in.object([&](std::string_view key) {
    // The slot number is read and dropped: the element's place in the array decides which slot is
    // written.
    if (slotKey && key == "slot") {
      in.number();
      return;
    }
    const int i = fieldIndex(fields, key, last);
    if (i < 0 || (seen >> i & 1) != 0)
      throw 1;
    seen |= std::uint64_t{1} << i;
    setBits(record, fields[i], in.field());
  });
}

std::string jsonGameText(std::span<const std::uint8_t> bytes) {
  return gameText(bytes);
}

// The ROM's tables as read once by readRom. The byte vectors keep the raw rows, to be compared
// with edited copies; lists and eggMoves hold decoded words by species id, without the 0xFFFF that
// ends them.
struct Rom {
  // Stays open after readRom, because readSpecies reads descriptions through it and writeCopy
  // copies the image from it.
  int file = -1;
  std::vector<std::uint8_t> header, stats, evolutions, pointers, machines, names, dex, tutors,
      tutorMoves, eggTable, pokedex;
  std::vector<std::vector<std::uint16_t>> lists, eggMoves;
};

Rom readRom(const char* path) {
  Rom rom;
  rom.file = ::open(path, O_RDONLY | O_CLOEXEC);
  if (rom.file < 0)
    throw 2;
  rom.header = readAt(rom.file, 0xA0, 0x20);
  rom.stats = readAt(rom.file, tables[0].start, species * baseStatsSize);
  rom.evolutions = readAt(rom.file, tables[1].start, species * evolutionsSize);
  rom.pointers = readAt(rom.file, tables[2].start, species * 4);
  rom.machines = readAt(rom.file, tables[3].start, species * 8);
  rom.names = readAt(rom.file, tables[4].start, species * 11);
  // This table has no row for species 0, so species id is found at (id - 1) * 2.
  rom.dex = readAt(rom.file, tables[7].start, (species - 1) * 2);
  rom.tutorMoves = readAt(rom.file, tables[8].start, 15 * 2);
  rom.tutors = readAt(rom.file, tables[9].start, species * 2);
  rom.pokedex = readAt(rom.file, tables[11].start, 387 * 0x24);
  for (std::uint32_t id = 0; id < species; ++id) {
    // The pointers are cartridge addresses; taking cartridge away gives the offset in the file.
    const std::int64_t start = std::int64_t{wordAt(rom.pointers, id * 4)} - cartridge;
    std::vector<std::uint16_t> list;
    std::uint8_t words[64];
    // Reads on in 64-byte blocks until the word 0xFFFF, as the list's length is not stored. i
    // short of the block's size means that the end was found in this block.
    for (std::int64_t at = start;; at += sizeof words) {
      readAt(rom.file, at, words);
      std::size_t i = 0;
      for (; i < sizeof words && (words[i] != 0xFF || words[i + 1] != 0xFF); i += 2)
        list.push_back(static_cast<std::uint16_t>(words[i] | words[i + 1] << 8));
      if (i < sizeof words)
        break;
    }
    rom.lists.push_back(std::move(list));
  }
  // The egg moves: blocks of 20000 + species and its moves, up to 0xFFFF.
  rom.eggMoves.resize(species);
  // Kept outside the block loop, so a species' moves may run over into the next block. While it is
  // null, before the first heading, words are dropped.
  std::vector<std::uint16_t>* current = nullptr;
  std::uint8_t words[64];
  for (std::int64_t at = tables[10].start;; at += sizeof words) {
    readAt(rom.file, at, words);
    std::size_t i = 0;
    for (; i < sizeof words; i += 2) {
      const unsigned word = words[i] | words[i + 1] << 8;
      if (word == 0xFFFF)
        break;
      // A word from 20001 up to 20000 + species - 1 starts the block of that species, so 20001
      // selects species 1. Other words are moves of the current one.
      if (word > 20000 && word - 20000 < species)
        current = &rom.eggMoves[word - 20000];
      else if (current != nullptr)
        current->push_back(static_cast<std::uint16_t>(word));
    }
    if (i < sizeof words)
      break;
  }
  return rom;
}

// Adds one Change per differing byte, not per field. now must be at least as long as was. The old
// byte goes along so that writeCopy can check it against the image.
void compare(std::vector<Change>& changes, std::int64_t offset, std::span<const std::uint8_t> was,
             std::span<const std::uint8_t> now) {
  for (std::size_t i = 0; i < was.size(); ++i)
    if (was[i] != now[i])
      changes.push_back({offset + static_cast<std::int64_t>(i), was[i], now[i]});
}

void readSpecies(Reader& in, const Rom& rom, std::vector<Change>& changes) {
  // -1 until "id" has been read. The members that need a row of a table throw while it is
  // negative, so "id" has to come before them.
  std::int64_t id = -1;
  // Returns a copy of the species' row. The document's values are set in the copy, so whatever it
  // leaves out compares equal and yields no change.
  const auto record = [&](const std::vector<std::uint8_t>& table, std::uint32_t size) {
    if (id < 0)
      throw 1;
    return std::vector<std::uint8_t>(table.begin() + id * size, table.begin() + (id + 1) * size);
  };
  std::uint64_t seen = 0;
  // Throws when a member comes twice. Each member has its own bit, 0 to 11, and a new one needs a
  // free bit.
  const auto once = [&](int bit) {
    if ((seen >> bit & 1) != 0)
      throw 1;
    seen |= std::uint64_t{1} << bit;
  };
  in.object([&](std::string_view key) {
    // Tested before once, so a null neither counts as given nor changes a byte.
    if (in.null())
      return; // a member the export leaves empty
    if (key == "id") {
      once(0);
      id = static_cast<std::int64_t>(in.number());
      if (id < 1 || id >= species)
        throw 1;
    } else if (key == "name") {
      once(1);
      // The name is only checked against the ROM's 11-byte row; a different one fails the import
      // rather than being written.
      if (id < 0 || in.string() != jsonGameText(std::span(rom.names).subspan(
                                       static_cast<std::size_t>(id) * 11, 11)))
        throw 1;
    } else if (key == "nationalDex") {
      once(2);
      if (id < 0 ||
          in.number() != (rom.dex[(id - 1) * 2] | unsigned{rom.dex[(id - 1) * 2 + 1]} << 8))
        throw 1;
    } else if (key == "placeholder") {
      once(3);
      in.boolean();
    } else if (key == "baseStats") {
      once(4);
      std::vector<std::uint8_t> now = record(rom.stats, baseStatsSize);
      readRecord(in, baseStats, now.data(), false);
      compare(
          changes, tables[0].start + id * baseStatsSize,
          std::span(rom.stats).subspan(static_cast<std::size_t>(id) * baseStatsSize, baseStatsSize),
          now);
    } else if (key == "evolutions") {
      once(5);
      std::vector<std::uint8_t> now = record(rom.evolutions, evolutionsSize);
      // A row has five slots. An array with fewer elements leaves the later slots as the ROM has
      // them.
      in.array([&](std::size_t slot) {
        if (slot >= 5)
          throw 1;
        readRecord(in, evolution, now.data() + slot * 8, true);
      });
      compare(changes, tables[1].start + id * evolutionsSize,
              std::span(rom.evolutions)
                  .subspan(static_cast<std::size_t>(id) * evolutionsSize, evolutionsSize),
              now);
    } else if (key == "learnset") {
      once(6);
      if (id < 0)
        throw 1;
      const std::vector<std::uint16_t>& was = rom.lists[static_cast<std::size_t>(id)];
      std::vector<std::uint16_t> now;
      in.object([&](std::string_view member) {
        if (member == "pointer") {
          // The list is rewritten where it lies, so the document has to name the address the ROM
          // already uses.
          if (in.number() != wordAt(rom.pointers, static_cast<std::size_t>(id) * 4))
            throw 1;
        } else if (member == "moves") {
          in.array([&](std::size_t) {
            std::uint32_t level = 0, move = 0;
            // Bit 0 records the level and bit 1 the move. A repeated part falls through to the
            // throw, and only 3 means that both were given.
            int parts = 0;
            in.object([&](std::string_view part) {
              if (part == "level" && !(parts & 1)) {
                level = in.field();
                parts |= 1;
              } else if (part == "move" && !(parts & 2)) {
                move = in.field();
                parts |= 2;
              } else {
                throw 1;
              }
            });
            if (parts != 3 || level < 1 || level > 100 || move > 354)
              throw 1;
            // The level lies above nine bits of move: level 7 with move 33 gives 7 << 9 | 33 =
            // 0x0E21. The limits checked above keep the largest word, 100 << 9 | 354 = 51554,
            // below 0xFFFF, so no entry can be taken for the end of the list.
            now.push_back(static_cast<std::uint16_t>(level << 9 | move));
          });
        } else {
          throw 1;
        }
      });
      if (now != was) {
        if (now.size() > was.size())
          throw 1; // a list that grows needs --repoint
        const std::int64_t start =
            std::int64_t{wordAt(rom.pointers, static_cast<std::size_t>(id) * 4)} - cartridge;
        // Added only after the length check: a list no longer than the old one fits with its end
        // mark into the old list's room. Three moves in place of five put 0xFFFF over the fourth
        // word and leave the words behind it as they were.
        now.push_back(0xFFFF);
        for (std::size_t i = 0; i < now.size(); ++i) {
          // was has no end mark, so for a list of the same length the last word is compared with
          // the 0xFFFF that the ROM holds there.
          const std::uint16_t old = i < was.size() ? was[i] : 0xFFFF;
          // Half 0 is the low byte at the lower address. Each half is compared by itself, so an
          // unchanged byte of a changed word adds no Change.
          for (int half = 0; half < 2; ++half)
            if ((old >> 8 * half & 0xFF) != (now[i] >> 8 * half & 0xFF))
              changes.push_back({start + static_cast<std::int64_t>(2 * i) + half,
                                 static_cast<std::uint8_t>(old >> 8 * half),
                                 static_cast<std::uint8_t>(now[i] >> 8 * half)});
        }
      }
    } else if (key == "tmhm") {
      once(7);
      // The row is 64 bits: TM01 to TM50 at bits 0 to 49, HM01 to HM08 at 50 to 57, and the rest
      // under bits58To63. Machines that are not named keep the ROM's bit.
      std::vector<std::uint8_t> now = record(rom.machines, 8);
      std::uint64_t given = 0;
      in.object([&](std::string_view machine) {
        unsigned bit = 0;
        if (machine == "bits58To63") {
          const std::uint64_t rest = in.number();
          if (rest >= 64)
            throw 1;
          // Bit i of the number goes to bit 58 + i of the row, so bit 0 lands in byte 7 at bit 2.
          for (unsigned i = 0; i < 6; ++i)
            now[(58 + i) / 8] = static_cast<std::uint8_t>(
                (now[(58 + i) / 8] & ~(1 << (58 + i) % 8)) | (rest >> i & 1) << (58 + i) % 8);
          return;
        }
        // The pointer must reach the end of the key, so both characters after the prefix have to
        // be digits.
        if (machine.size() != 4 ||
            std::from_chars(machine.data() + 2, machine.data() + 4, bit).ptr != machine.data() + 4)
          throw 1;
        // Turns the machine's number, counted from 1, into its bit: TM01 gives 0 and HM01 gives 1
        // + 49 = 50, which is byte 6, bit 2.
        if (machine.substr(0, 2) == "TM" && bit >= 1 && bit <= 50)
          bit -= 1;
        else if (machine.substr(0, 2) == "HM" && bit >= 1 && bit <= 8)
          bit += 49;
        else
          throw 1;
        if ((given >> bit & 1) != 0)
          throw 1;
        given |= std::uint64_t{1} << bit;
        const bool on = in.boolean();
        // Clears the bit before setting it, so false takes a machine away as well as true gives
        // one.
        now[bit / 8] = static_cast<std::uint8_t>((now[bit / 8] & ~(1 << bit % 8)) | on << bit % 8);
      });
      compare(changes, tables[3].start + id * 8,
              std::span(rom.machines).subspan(static_cast<std::size_t>(id) * 8, 8), now);
    } else if (key == "tutors") {
      once(8);
      std::vector<std::uint8_t> now = record(rom.tutors, 2);
      in.array([&](std::size_t tutor) {
        if (tutor >= 15)
          throw 1;
        const unsigned bit = static_cast<unsigned>(tutor);
        const bool on = in.boolean();
        // The tutor's place in the array is its bit, so tutor 9 is bit 1 of byte 1. A shorter
        // array leaves the later tutors unchanged.
        now[bit / 8] = static_cast<std::uint8_t>((now[bit / 8] & ~(1 << bit % 8)) | on << bit % 8);
      });
      compare(changes, tables[9].start + id * 2,
              std::span(rom.tutors).subspan(static_cast<std::size_t>(id) * 2, 2), now);
    } else if (key == "fixedTutors") {
      once(9);
      in.array([&](std::size_t) { throw 1; }); // FireRed teaches none
    } else if (key == "eggMoves") {
      once(10);
      if (id < 0)
        throw 1;
      std::vector<std::uint16_t> now;
      in.array([&](std::size_t) { now.push_back(static_cast<std::uint16_t>(in.field())); });
      // Compares the whole list, order and length included, with the moves readRom gathered.
      if (now != rom.eggMoves[static_cast<std::size_t>(id)])
        throw 1; // the benchmark changes none
    } else if (key == "pokedex") {
      once(11);
      std::int64_t national = -1;
      // Empty until "national" has chosen an entry. The other members throw while it is, so
      // "national" has to come first.
      std::vector<std::uint8_t> now;
      int last = -1;
      in.object([&](std::string_view member) {
        if (member == "national") {
          national = static_cast<std::int64_t>(in.number());
          // The bound matches the 387 entries that readRom reads, which keeps the copy below
          // inside the table.
          if (national < 0 || national >= 387)
            throw 1;
          now.assign(rom.pokedex.begin() + national * 0x24,
                     rom.pokedex.begin() + (national + 1) * 0x24);
          return;
        }
        if (now.empty())
          throw 1;
        if (member == "category") {
          // The category has 12 bytes and ends at the first 0xFF; without one all 12 are used.
          const std::span<const std::uint8_t> category(now.data(), 12);
          const auto stop = std::find(category.begin(), category.end(), 0xFF);
          if (in.string() !=
              gameText(category.first(static_cast<std::size_t>(stop - category.begin()))))
            throw 1; // the benchmark changes no text
        } else if (member == "description") {
          const std::uint32_t pointer = wordAt(now, 0x10);
          std::string text;
          // Only a pointer into the 16 MiB from cartridge is followed. For any other, text stays
          // empty and the document has to give an empty description.
          if (pointer >= cartridge && pointer < cartridge + 0x1000000) {
            const std::vector<std::uint8_t> bytes = readAt(rom.file, pointer - cartridge, 64);
            text = gameText(bytes);
          }
          if (in.string() != text)
            throw 1;
        } else {
          const int i = fieldIndex(pokedexFields, member, last);
          if (i < 0)
            throw 1;
          setBits(now.data(), pokedexFields[i], in.field());
        }
      });
      // An object without members chose no entry, so there is nothing to compare.
      if (!now.empty())
        compare(changes, tables[11].start + national * 0x24,
                std::span(rom.pokedex).subspan(static_cast<std::size_t>(national) * 0x24, 0x24),
                now);
    } else {
      throw 1;
    }
  });
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: cli_import_json_floor IMAGE.gba DOCUMENT.json NEW.gba\n");
    return 2;
  }
  // Failures travel as thrown ints: in this program 1 marks a document that is malformed or does
  // not fit, and 2 a file that cannot be opened or examined. Both end in the same message and exit
  // status 2.
  try {
    const Rom rom = readRom(argv[1]);
    const int document = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (document < 0 || ::fstat(document, &status) != 0)
      throw 2;
    // Must outlive the Reader, whose pointers and unescaped strings refer to these bytes.
    std::vector<std::uint8_t> text = readAt(document, 0, static_cast<std::size_t>(status.st_size));
    ::close(document);
    Reader in{reinterpret_cast<const char*>(text.data()),
              reinterpret_cast<const char*>(text.data() + text.size()),
              {}};
    // Gathered in full before anything is written, so a document that throws while it is read does
    // so before writeCopy creates its temporary file.
    std::vector<Change> changes;
    in.object([&](std::string_view key) {
      if (key == "game") {
        in.object([&](std::string_view member) {
          if (member == "code") {
            // The header was read from 0xA0, so the four characters at index 12 lie at 0xAC in the
            // image, and the version at index 0x1C lies at 0xBC.
            if (in.string() != std::string_view(reinterpret_cast<const char*>(&rom.header[12]), 4))
              throw 1;
          } else if (member == "version") {
            if (in.number() != rom.header[0x1C])
              throw 1;
          } else {
            in.skip();
          }
        });
      } else if (key == "species") {
        in.array([&](std::size_t) { readSpecies(in, rom, changes); });
      } else if (key == "names" || key == "machines") {
        // These members are only walked over; nothing in them is compared with the ROM.
        in.skip();
      } else {
        throw 1;
      }
    });
    // Blanks may follow the closing brace, but any other text after it fails the import.
    in.space();
    if (in.at != in.end)
      throw 1;
    // writeCopy goes through the image and the changes once, side by side, and needs ascending
    // offsets. They were gathered species by species, which jumps between tables: the second
    // species' stats come after the first one's learnset.
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.offset < b.offset; });
    floors::import::writeCopy(rom.file, argv[3], changes);
    // Counts changed bytes, so a 16-bit field adds one or two, and a document that matches the ROM
    // prints 0.
    std::printf("%zu bytes\n", changes.size());
  } catch (int) {
    std::fprintf(stderr, "cli_import_json_floor: the import failed\n");
    return 2;
  }
  return 0;
}
