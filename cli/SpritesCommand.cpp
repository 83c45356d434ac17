#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/LocatedGame.h"
#include "cli/PngFile.h"
#include "cli/Progress.h"
#include "cli/RomData.h"
#include "cli/SpriteNames.h"
#include "gamedata/HexText.h"
#include "gamedata/Lz77.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/SpritePicture.h"
#include "gamedata/TablesFile.h"

#include <charconv>
#include <system_error>

namespace vendrel::cli {

namespace {

constexpr int lastPictureIndex = pictureTableEntries - 1;
constexpr std::uint32_t romAddress = 0x08000000;
constexpr std::uint32_t romAddressEnd = 0x0A000000;

struct PictureTable {
  const char* key;
  TableSpan span;
};

struct PictureTables {
  PictureTable front, back, palettes, shinyPalettes;
};

// Where the four picture tables lie: for now the starts of the game's tables file.
PictureTables pictureTablesOf(const OpenedRom& opened) {
  const GameTables& tables = opened.game.tables;
  if (!tables.frontPics || !tables.backPics || !tables.palettes || !tables.shinyPalettes)
    throw CliError(opened.path,
                   "the data folder does not say where this game's pictures lie (front_pics, "
                   "back_pics, palettes and shiny_palettes in " +
                       (opened.game.tablesFile.empty() ? std::string("its tables file")
                                                       : opened.game.tablesFile.string()) +
                       ")");
  return {{"front_pics", *tables.frontPics},
          {"back_pics", *tables.backPics},
          {"palettes", *tables.palettes},
          {"shiny_palettes", *tables.shinyPalettes}};
}

// The LZ77 data that a table's entry points to, decompressed.
std::vector<std::uint8_t> entryData(RomSource& rom, const PictureTable& table, int index,
                                    const Lz77Lengths& lengths, const std::string& species) {
  const std::string subject = species + ", " + table.key;
  const std::int64_t entry = table.span.start + std::int64_t{pictureRecordSize} * index;
  if (std::int64_t{pictureRecordSize} * (index + 1) > table.span.size ||
      !rom.holds(entry, pictureRecordSize))
    throw GameDataError(subject + ": the entry at " + hexText(entry) +
                        " lies outside the table or the file");
  const std::uint32_t pointer = rom.readDword(entry);
  if (pointer < romAddress || pointer >= romAddressEnd)
    throw GameDataError(subject + ": the entry at " + hexText(entry) + " holds " +
                        hexText(pointer, 8) + ", no address in the ROM");
  return readLz77(rom, pointer - romAddress, lengths, subject);
}

struct Sprite {
  std::string suffix;
  IndexedImage image;
};

// The four pictures of an index, read and decoded before any is written.
std::vector<Sprite> spritesOf(RomSource& rom, const PictureTables& tables, int index,
                              const std::string& species) {
  const auto picture = [&](const PictureTable& table) {
    return decodePicture(entryData(rom, table, index, pictureLengths, species));
  };
  const auto palettes = [&](const PictureTable& table) {
    return decodePalettes(entryData(rom, table, index, paletteLengths, species));
  };
  const PictureFrames front = picture(tables.front);
  const PictureFrames back = picture(tables.back);
  const std::vector<Palette> normal = palettes(tables.palettes);
  const std::vector<Palette> shiny = palettes(tables.shinyPalettes);
  return {{"front", spriteImage(front, normal)},
          {"back", spriteImage(back, normal)},
          {"front-shiny", spriteImage(front, shiny)},
          {"back-shiny", spriteImage(back, shiny)}};
}

struct Entry {
  int index;
  std::string shownName; // as the ROM or the list file names it
  std::string word;      // its file-name form
};

std::vector<Entry> allEntries(const GameNames& names) {
  std::vector<Entry> entries;
  for (int index = 0; index <= lastPictureIndex; ++index) {
    const std::string extra = extraPictureName(index);
    const std::string* name = names.species.name(static_cast<std::uint32_t>(index));
    const std::string shown = !extra.empty() ? extra : name ? *name : std::string();
    entries.push_back({index, shown, extra.empty() ? fileNameWord(shown) : extra});
  }
  return entries;
}

// Each --species as an index (0 to 439) or a name in any form that gives the same file name;
// without any, every species from 1 and the Egg and Unown forms, but not the placeholders.
std::vector<Entry> chosenEntries(const std::vector<Entry>& all, const SpritesOptions& options) {
  std::vector<Entry> chosen;
  if (options.species.empty()) {
    for (const Entry& entry : all)
      if (entry.index > 0 && !isPlaceholder(entry.index))
        chosen.push_back(entry);
    return chosen;
  }
  for (const std::string& wanted : options.species) {
    int index = -1;
    const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), index);
    const bool isNumber = error == std::errc() && end == wanted.data() + wanted.size();
    if (isNumber && index >= 0 && index <= lastPictureIndex) {
      chosen.push_back(all[static_cast<std::size_t>(index)]);
      continue;
    }
    const std::string word = fileNameWord(wanted);
    std::vector<const Entry*> matches;
    for (const Entry& entry : all)
      if (!word.empty() && entry.word == word)
        matches.push_back(&entry);
    if (matches.size() != 1)
      throw CliError(options.rom, matches.empty() ? "has no species \"" + wanted +
                                                        "\" (give a number from 0 to 439 or a name)"
                                                  : "has several species named \"" + wanted +
                                                        "\"; give its number instead");
    chosen.push_back(*matches.front());
  }
  return chosen;
}

void makeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder))
    throw CliError(folder,
                   "cannot be made as a folder" + (error ? ": " + error.message() : std::string()));
}

} // namespace

int runSprites(const SpritesOptions& options, const DataFolders& inis, std::ostream& err) {
  OpenedRom opened = openRom(options.rom, inis);
  noteFoundByStructure(opened, err);
  const PictureTables tables = pictureTablesOf(opened);
  const GameNames names = namesFor(opened, inis, true);
  const std::vector<Entry> entries = chosenEntries(allEntries(names), options);
  makeFolder(options.out);

  Progress progress(err, options.progressOnTerminal, "sprites", static_cast<int>(entries.size()));
  int failed = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    const std::string species = "species " + std::to_string(entry.index) + " (" +
                                (entry.shownName.empty() ? "no name" : entry.shownName) + ")";
    std::vector<Sprite> sprites;
    try {
      sprites = spritesOf(*opened.rom, tables, entry.index, species);
    } catch (const GameDataError& error) {
      // One species' bad data costs its own pictures only; the status says so at the end.
      err << "vendrel-cli: " << opened.path.string() << ": " << error.what() << "\n";
      ++failed;
      continue;
    }
    const std::string stem = spriteFileStem(entry.index, entry.word);
    for (const Sprite& sprite : sprites)
      writePngFile(options.out / (stem + "-" + sprite.suffix + ".png"), sprite.image);
    progress.done(static_cast<int>(i + 1));
  }
  if (failed > 0)
    throw CliError(opened.path, std::to_string(failed) + " of " + std::to_string(entries.size()) +
                                    " species' pictures cannot be read (see above); the others "
                                    "were written");
  return 0;
}

} // namespace vendrel::cli
