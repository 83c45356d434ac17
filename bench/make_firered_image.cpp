// Writes a 16 MiB FireRed-shaped ROM image (game code BPRE, version 0) whose 412 species all
// hold plausible records at the game's table starts, learnsets of 4 to 23 moves in free space,
// name tables at the starts of the shipped tables file, names taken from the shipped lists, and
// 0xFF bytes over the free range 0x800000-0xCFFFFF.
// The image holds the words that name its tables: the header words and the code words of
// FireRed 1.0. With --moved the base-stats table is copied to 0xC00000 and every word that named
// it points there, as a hack's tool moves it; the old table stays as a stale copy.
// The vendrel-cli benchmarks and the README's examples read it.
//
//   make_firered_image OUT.gba [INIS] [--moved]     (INIS defaults to the shipped data folder)
#include "gamedata/GameIdentity.h"
#include "gamedata/ListFiles.h"
#include "tests/fixture/SpeciesRom.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace vendrel::testing;

std::string upper(std::string name) {
  for (char& c : name)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

void writeNames(SpeciesRom& rom, const std::filesystem::path& inis) {
  const std::vector<std::string> species = vendrel::readListFile(inis / "pokemon.ini");
  const std::vector<std::string> moves = vendrel::readListFile(inis / "attacken.ini");
  const std::vector<std::string> abilities = vendrel::readListFile(inis / "abilities.ini");
  // FireRed's name tables, from inis/tables/BPRE.ini.
  constexpr std::int64_t speciesNames = 0x245EE0, moveNames = 0x247094, abilityNames = 0x24FC40,
                         nationalDex = 0x251FEE, items = 0x3DB028;
  rom.setName(speciesNames, "NONE", 11);
  for (int id = 1; id <= 411; ++id) {
    const bool placeholder = id >= 252 && id <= 276;
    rom.image.set(speciesNames + 11 * id, {0xAC, 0xFF}); // "?"
    if (!placeholder)
      rom.setName(speciesNames + 11 * id,
                  upper(species[static_cast<std::size_t>(id - 1)]).substr(0, 10), 11);
    rom.image.setWord(nationalDex + 2 * (id - 1), static_cast<std::uint16_t>(id));
  }
  for (std::size_t move = 0; move < moves.size(); ++move)
    rom.setName(moveNames + 13 * static_cast<std::int64_t>(move), upper(moves[move]).substr(0, 12),
                13);
  rom.image.set(abilityNames, {0xAE, 0xAE, 0xAE, 0xAE, 0xAE, 0xAE, 0xAE, 0xFF});
  for (std::size_t ability = 1; ability < abilities.size(); ++ability)
    rom.setName(abilityNames + 13 * static_cast<std::int64_t>(ability),
                upper(abilities[ability]).substr(0, 12), 13);
  for (int item = 0; item < 375; ++item)
    rom.setName(items + 44 * item, item == 0 ? "NONE" : "ITEM " + std::to_string(item), 14);
  rom.setName(items + 44 * 202, "LIGHT BALL", 14);
  rom.setName(items + 44 * 96, "THUNDERSTONE", 14);
}

FullSpecies speciesOf(int id) {
  const auto byte = [id](int salt, int range) {
    return static_cast<std::uint8_t>((id * 37 + salt * 101 + id * salt) % range);
  };
  FullSpecies species;
  for (int stat = 0; stat < 6; ++stat)
    species.baseStats[static_cast<std::size_t>(stat)] =
        static_cast<std::uint8_t>(20 + byte(stat, 200));
  const std::uint8_t rest[] = {byte(6, 18),
                               byte(7, 18),
                               byte(8, 255),
                               byte(9, 255),
                               byte(10, 256),
                               byte(11, 16),
                               byte(12, 200),
                               0,
                               0,
                               0,
                               byte(16, 256),
                               byte(17, 40),
                               70,
                               byte(19, 6),
                               byte(20, 16),
                               byte(21, 16),
                               byte(22, 78),
                               byte(23, 78),
                               byte(24, 100),
                               byte(25, 10),
                               0,
                               0};
  std::copy(std::begin(rest), std::end(rest), species.baseStats.begin() + 6);
  if (id < 411 && id % 3 != 0)
    species.evolutions = {4,
                          0,
                          static_cast<std::uint8_t>(16 + id % 30),
                          0,
                          static_cast<std::uint8_t>((id + 1) & 0xFF),
                          static_cast<std::uint8_t>((id + 1) >> 8),
                          0,
                          0};
  const int moves = 4 + id % 20;
  for (int i = 0; i < moves; ++i)
    species.learnset.push_back(word(1 + i * 4, 1 + (id * 7 + i * 13) % 354));
  for (int k = 0; k < 8; ++k)
    species.tmHm[static_cast<std::size_t>(k)] = byte(k + 30, 256);
  species.tmHm[7] &= 0x03;
  return species;
}

// Two species with the records the games give them, so that examples read familiar values.
void placeKnownSpecies(SpeciesRom& rom) {
  FullSpecies bulbasaur;
  bulbasaur.baseStats = {45, 49, 49, 45, 65, 65, 12, 3, 45, 64, 0x00, 0x01, 0, 0,
                         0,  0,  31, 20, 70, 3,  1,  7, 65, 0,  0,    3,    0, 0};
  bulbasaur.evolutions = {4, 0, 16, 0, 2, 0, 0, 0};
  bulbasaur.learnset = {word(1, 33),  word(4, 45),   word(7, 73),  word(10, 22),
                        word(15, 77), word(15, 79),  word(20, 75), word(25, 230),
                        word(32, 74), word(39, 235), word(46, 76)};
  bulbasaur.tmHm = {0x20, 0x03, 0x80, 0x10, 0x00, 0x00, 0x41, 0x02};
  rom.place(1, bulbasaur);
  FullSpecies pikachu;
  pikachu.baseStats = {35,  55, 30,  90, 50, 40, 13, 13, 190, 82, 0x80, 0x00, 0, 0,
                       202, 0,  127, 10, 70, 0,  5,  6,  9,   0,  6,    2,    0, 0};
  pikachu.evolutions = {7, 0, 96, 0, 26, 0, 0, 0};
  pikachu.learnset = {word(1, 84),  word(1, 45),   word(5, 39),  word(8, 86),
                      word(11, 98), word(15, 104), word(20, 21), word(26, 85),
                      word(33, 97), word(41, 87),  word(50, 113)};
  pikachu.tmHm = {0x40, 0x06, 0x60, 0x03, 0x08, 0x00, 0x00, 0x00};
  rom.place(25, pikachu);
}

} // namespace

int main(int argc, char* argv[]) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto movedFlag = std::find(arguments.begin(), arguments.end(), "--moved");
  const bool moved = movedFlag != arguments.end();
  if (moved)
    arguments.erase(movedFlag);
  if (arguments.empty() || arguments.size() > 2) {
    std::fprintf(stderr, "usage: make_firered_image OUT.gba [INIS] [--moved]\n");
    return 2;
  }
  try {
    const std::filesystem::path inis =
        arguments.size() > 1 ? arguments[1] : std::string(VENDREL_SHIPPED_INIS);
    SpeciesRom rom(fireRedTables(), 16 << 20, "BPRE");
    const char title[] = "POKEMON FIRE";
    for (int i = 0; i < 12; ++i)
      rom.image.bytes[0xA0 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(title[i]);
    // The game's free range as a clean dump has it: 0xFF bytes, where import --repoint puts
    // learnsets that grow.
    std::fill(rom.image.bytes.begin() + 0x800000, rom.image.bytes.begin() + 0xD00000, 0xFF);
    for (int id = 0; id <= 411; ++id)
      rom.place(id, speciesOf(id));
    placeKnownSpecies(rom);
    writeNames(rom, inis);
    rom.names.speciesNames = 0x245EE0;
    rom.names.moveNames = 0x247094;
    rom.names.abilityNames = 0x24FC40;
    rom.writeTableWords(true);
    if (moved)
      rom.moveTable(rom.tables.baseStats, 0xC00000, 412 * 28);
    vendrel::HeaderFieldBytes header{};
    std::copy_n(rom.image.bytes.begin() + vendrel::headerFieldsOffset, header.size(),
                header.begin());
    rom.image.bytes[0xBD] = vendrel::parseRomHeader(header).expectedComplement;
    rom.image.writeTo(arguments[0]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_firered_image: %s\n", error.what());
    return 2;
  }
  return 0;
}
