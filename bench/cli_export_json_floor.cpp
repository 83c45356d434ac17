// The floor of vendrel-cli's JSON export of the FireRed benchmark image: the same document,
// byte for byte. It reads the header, the four species tables, every learnset, the ROM's name
// tables, the national dex and the tutor, egg-move and Pokédex tables in a block each, the
// data folder's lists, and the whole file once more for the CRC-32; it appends the document to
// one text as it goes, with an indent of two spaces, and writes it through a temporary file,
// fsync, rename and a sync of the folder. It knows only FireRed 1.0's tables
// (bench/cli_floor_firered.h).
//
//   cli_export_json_floor IMAGE.gba OUT.json INIS
#include "bench/cli_floor_export.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

using namespace floors::firered;

// The document's text, with the separator and indent of each member or element.
struct Json {
  std::string text;
  // any[d] tells whether the container open at depth d already has a member. Depth 0 is outside
  // the document, so that entry stays unused. Nesting must stay below 16; the deepest here is 7,
  // the coded move of a learnset entry.
  bool any[16] = {};
  int depth = 0;
  // Set by key so that the value that follows stays on the key's line.
  bool afterKey = false;

  // Runs before every key, value and opening bracket. A value after a key needs nothing; otherwise
  // a comma is added if the container already has a member, then a new line and the indent. The
  // second member at depth 2 gets ",", a line break and four spaces.
  void place() {
    if (afterKey) {
      afterKey = false;
      return;
    }
    if (depth == 0)
      return;
    text += any[depth] ? ",\n" : "\n";
    any[depth] = true;
    text.append(static_cast<std::size_t>(2 * depth), ' ');
  }
  // The bracket is placed as a member of the parent, so place has to run before depth grows. The
  // flag of the new depth is cleared because an earlier container at that depth may have left it
  // set.
  void open(char c) {
    place();
    text += c;
    any[++depth] = false;
  }
  // The flag is read at the depth being closed, and the indent then uses the parent's depth. An
  // empty container skips the line break and closes as "[]" or "{}". The caller has to pass the
  // bracket that matches its open.
  void close(char c) {
    if (any[depth--]) {
      text += '\n';
      text.append(static_cast<std::size_t>(2 * depth), ' ');
    }
    text += c;
  }
  void quoted(std::string_view value) {
    text += '"';
    bool plain = true;
    for (const char c : value)
      plain &= c != '"' && c != '\\' && c != '\n';
    // A value with no quote, backslash or line break is appended whole, which spares the loop over
    // single characters.
    if (plain) {
      text += value;
      text += '"';
      return;
    }
    for (const char c : value) {
      // The backslash goes in front and the character itself follows below, while a line break is
      // replaced by a backslash and the letter n.
      if (c == '"' || c == '\\')
        text += '\\';
      if (c == '\n')
        text += "\\n";
      else
        text += c;
    }
    text += '"';
  }
  void key(std::string_view name) {
    place();
    quoted(name);
    text += ": ";
    // Set last, because the place at the top of this method would otherwise use it up for the key
    // itself.
    afterKey = true;
  }
  void number(unsigned value) {
    place();
    char digits[16];
    // to_chars writes no terminating zero; the pointer it returns marks the end of the digits.
    // Sixteen characters are ample for the ten digits of a 32-bit value.
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }
  void string(std::string_view value) {
    place();
    quoted(value);
  }
  void boolean(bool value) {
    place();
    text += value ? "true" : "false";
  }
  void null() {
    place();
    text += "null";
  }
  // A coded value: {"value": n, "kind": ..., "name": ...}, the name where the list has one.
  void coded(const char* name, unsigned value, const Names* names, const char* kind = nullptr) {
    key(name);
    codedValue(value, names, kind);
  }
  // Separate from coded so that array elements, which have no key, can use it; the egg moves do.
  void codedValue(unsigned value, const Names* names, const char* kind = nullptr) {
    open('{');
    key("value");
    number(value);
    if (kind != nullptr) {
      key("kind");
      string(kind);
    }
    // A value past the end of the list keeps its number and simply has no "name": with five names,
    // value 5 gets none.
    if (names != nullptr && value < names->names.size()) {
      key("name");
      string(names->names[value]);
    }
    close('}');
  }
  void plain(const char* name, unsigned value) {
    key(name);
    number(value);
  }
};

void writeFile(const std::string& target, const std::string& text) {
  // mkstemp needs the six X at the end and overwrites them in place. As the name extends target,
  // the temporary file lies in the same folder, so the rename stays within one file system.
  std::string temporary = target + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  // The order matters: the data is synced and the descriptor closed before the rename, so target
  // is replaced only by a complete file. The first step that fails stops the chain, and a short
  // write counts as a failure.
  if (descriptor < 0 ||
      ::write(descriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      ::fsync(descriptor) != 0 || ::close(descriptor) != 0 ||
      ::rename(temporary.c_str(), target.c_str()) != 0)
    throw 2;
  // The slash is kept so that "/a.json" gives "/" rather than an empty name. "out/a.json" gives
  // "out/" and a bare name gives ".".
  const std::size_t slash = target.rfind('/');
  syncFolder(slash == std::string::npos ? "." : target.substr(0, slash + 1));
}

// Both lists follow the order of the record: bytes 0 to 5 for the stats and, from the lowest bits
// up, the pairs of the yield halfword.
constexpr const char* statKeys[6] = {"hp", "attack", "defense", "speed", "spAttack", "spDefense"};
constexpr const char* evKeys[6] = {"evHp",    "evAttack",   "evDefense",
                                   "evSpeed", "evSpAttack", "evSpDefense"};

} // namespace

int main(int argc, char* argv[]) {
  if (argc != 4)
    return 2;
  const int file = ::open(argv[1], O_RDONLY);
  if (file < 0)
    return 2;
  try {
    const floors::CleanTables read = floors::readCleanTables(file, argv[3]);
    const Names &types = read.types, &growth = read.growth, &eggGroups = read.eggGroups,
                &colours = read.colours, &methods = read.methods, &machineNames = read.machineNames,
                &speciesNames = read.speciesNames, &moves = read.moves, &abilities = read.abilities,
                &itemNames = read.itemNames;
    const std::vector<std::uint8_t>&header = read.header, &dex = read.dex, &stats = read.stats,
          &evos = read.evos, &pointers = read.pointers, &flags = read.flags;
    const Further& more = read.more;
    // The checksum belongs to the "game" object at the head of the document, so the whole file is
    // read before any text is built.
    const Pass pass = wholeFile(file, false);

    Json json;
    // Room for 3 MiB up front saves repeated copying while the text grows; a longer document would
    // still fit, as the string can grow.
    json.text.reserve(3 << 20);
    json.open('{');
    json.key("game");
    json.open('{');
    json.key("code");
    // Within the header block the title takes bytes 0 to 11, the code bytes 12 to 15, and the
    // version is at 0x1C.
    json.string(std::string(header.begin() + 12, header.begin() + 16));
    json.key("title");
    json.string(std::string(header.begin(), header.begin() + 12));
    json.plain("version", header[0x1C]);
    json.key("crc32");
    json.string(hex(pass.crc, 8));
    json.key("publishedDump");
    json.null();
    json.close('}');
    json.key("names");
    json.open('{');
    for (const char* kind :
         {"species names", "move names", "ability names", "item names", "national dex"}) {
      json.key(kind);
      json.string("rom");
    }
    json.close('}');
    json.key("machines");
    json.open('[');
    for (std::size_t machine = 0; machine < machineNames.names.size(); ++machine) {
      json.open('{');
      json.key("key");
      // The first four characters of a machine's name serve as its key. The "tmhm" object of each
      // species uses the same keys, so the two cuts must stay alike.
      json.string(std::string_view(machineNames.names[machine]).substr(0, 4));
      json.key("name");
      json.string(machineNames.names[machine]);
      json.close('}');
    }
    json.close(']');
    json.key("species");
    json.open('[');
    for (std::uint32_t id = 1; id < species; ++id) {
      const std::uint8_t* const record = &stats[id * baseStatsSize];
      json.open('{');
      json.plain("id", id);
      json.key("name");
      json.string(speciesNames.names[id]);
      const unsigned national = halfword(dex, (id - 1) * 2);
      json.plain("nationalDex", national);
      json.key("placeholder");
      // Both ends of the placeholder range are included. These species are still exported in full,
      // only marked.
      json.boolean(id >= firstPlaceholder && id <= lastPlaceholder);

      json.key("baseStats");
      json.open('{');
      for (int stat = 0; stat < 6; ++stat)
        json.plain(statKeys[stat], record[stat]);
      json.coded("type1", record[6], &types);
      json.coded("type2", record[7], &types);
      json.plain("catchRate", record[8]);
      json.plain("baseExperience", record[9]);
      const unsigned yields = halfword(std::span(record, baseStatsSize), 10);
      // Two bits per stat, HP lowest: a halfword of 6 gives evHp 2 and evAttack 1. The top four
      // bits belong to no stat and are written separately.
      for (int stat = 0; stat < 6; ++stat)
        json.plain(evKeys[stat], yields >> (2 * stat) & 3);
      json.plain("evBits12To15", yields >> 12);
      json.coded("item1", halfword(std::span(record, baseStatsSize), 12), &itemNames);
      json.coded("item2", halfword(std::span(record, baseStatsSize), 14), &itemNames);
      json.key("genderRatio");
      json.open('{');
      json.plain("value", record[16]);
      // Only 0, 254 and 255 have a name; for a ratio in between the value stands alone.
      if (record[16] == 0 || record[16] >= 254) {
        json.key("name");
        json.string(record[16] == 0     ? "Male only"
                    : record[16] == 254 ? "Female only"
                                        : "Genderless");
      }
      json.close('}');
      json.plain("eggCycles", record[17]);
      json.plain("friendship", record[18]);
      json.coded("growthRate", record[19], &growth);
      json.coded("eggGroup1", record[20], &eggGroups);
      json.coded("eggGroup2", record[21], &eggGroups);
      json.coded("ability1", record[22], &abilities);
      json.coded("ability2", record[23], &abilities);
      json.plain("safariFleeRate", record[24]);
      // Byte 25 holds two fields: 0x83 is colour 3 with flip 1.
      json.coded("bodyColour", record[25] & 0x7F, &colours);
      json.plain("flip", record[25] >> 7);
      json.plain("byte26", record[26]);
      json.plain("byte27", record[27]);
      json.close('}');

      json.key("evolutions");
      json.open('[');
      for (unsigned slot = 0; slot < 5; ++slot) {
        const std::size_t at = id * evolutionsSize + slot * 8;
        const unsigned method = halfword(evos, at), parameter = halfword(evos, at + 2);
        // The method decides what the parameter means: methods 4 and 8 to 14 give "level", 6 and 7
        // "item", 15 "beauty" and the rest "none". Only an item is looked up by name.
        const bool level = method == 4 || (method >= 8 && method <= 14);
        const bool item = method == 6 || method == 7;
        json.open('{');
        json.plain("slot", slot + 1);
        json.coded("method", method, &methods);
        json.coded("parameter", parameter, item ? &itemNames : nullptr,
                   level          ? "level"
                   : item         ? "item"
                   : method == 15 ? "beauty"
                                  : "none");
        json.coded("target", halfword(evos, at + 4), &speciesNames);
        json.plain("bytes6To7", halfword(evos, at + 6));
        json.close('}');
      }
      json.close(']');

      json.key("learnset");
      json.open('{');
      const std::uint32_t pointer = wordAt(pointers, id * 4);
      // The pointer is written as it stands in the table; cartridge is subtracted only for the
      // reads below.
      json.plain("pointer", pointer);
      json.key("moves");
      json.open('[');
      std::uint8_t words[64];
      for (std::int64_t at = std::int64_t{pointer} - cartridge;; at += sizeof words) {
        readAt(file, at, words);
        std::size_t i = 0;
        for (; i < sizeof words && (words[i] != 0xFF || words[i + 1] != 0xFF); i += 2) {
          // The level is in the top seven bits and the move in the low nine: bytes 2D 1A make
          // 0x1A2D, which is level 13 and move 45.
          const unsigned entry = words[i] | unsigned{words[i + 1]} << 8;
          json.open('{');
          json.plain("level", entry >> 9);
          json.coded("move", entry & 0x1FF, &moves);
          json.close('}');
        }
        if (i < sizeof words)
          break;
      }
      json.close(']');
      json.close('}');

      json.key("tmhm");
      json.open('{');
      for (unsigned bit = 0; bit < machineNames.names.size(); ++bit) {
        json.key(std::string_view(machineNames.names[bit]).substr(0, 4));
        json.boolean((flags[id * 8 + bit / 8] >> (bit % 8) & 1) != 0);
      }
      // Byte 7 holds bits 56 to 63, and the shift drops 56 and 57: a byte of 0x07 gives 1.
      json.plain("bits58To63", flags[id * 8 + 7] >> 2);
      json.close('}');

      json.key("tutors");
      json.open('[');
      for (unsigned tutor = 0; tutor < tutorCount; ++tutor)
        json.boolean(more.teaches(id, tutor));
      json.close(']');
      json.key("fixedTutors");
      json.open('[');
      json.close(']');
      json.key("eggMoves");
      json.open('[');
      for (const std::uint16_t move : more.eggMoves[id])
        json.codedValue(move, &moves);
      json.close(']');
      json.key("pokedex");
      // The member "pokedex" is present either way: a national number past the entry table gives
      // null, where the CSV export leaves out the row.
      if (national < dexEntryCount) {
        const DexValues values = dexValues(file, more, national);
        json.open('{');
        json.plain("national", national);
        json.key("category");
        json.string(values.category);
        const char* const keys[6] = {"height",        "weight",       "pokemonScale",
                                     "pokemonOffset", "trainerScale", "trainerOffset"};
        // The keys must match the order of values.fields. The description follows all six here,
        // not after the weight as in the CSV.
        for (std::size_t field = 0; field < 6; ++field)
          json.plain(keys[field], values.fields[field]);
        json.key("description");
        json.string(values.description);
        json.close('}');
      } else {
        json.null();
      }
      json.close('}');
    }
    json.close(']');
    json.close('}');
    // Appended directly, since place writes nothing at depth 0 and the final line break is not
    // part of any value.
    json.text += '\n';
    ::close(file);
    // Writing starts only once the document is complete, so an int thrown while reading leaves an
    // existing output file as it was.
    writeFile(argv[2], json.text);
  } catch (int) {
    return 2;
  }
  return 0;
}
