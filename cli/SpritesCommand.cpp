/*
 * Writes four PNG files for each chosen picture index: front and back, each in plain and shiny
 * colours. The run opens the ROM, finds its picture tables and names, builds one entry per index,
 * narrows these to the requested ones and makes the output folder. Then each entry is decoded in
 * full, given a file stem and written. An entry whose data cannot be decoded is reported and
 * skipped, and the run ends with an error once the others are through.
 */
#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/LocatedGame.h"
#include "cli/PictureTables.h"
#include "cli/PngFile.h"
#include "cli/Progress.h"
#include "cli/RomData.h"
#include "cli/SpriteNames.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/SpritePicture.h"

#include <charconv>
#include <system_error>

#include <CLI/CLI.hpp>
#include <memory>

namespace vendrel::cli {

namespace {

constexpr int lastPictureIndex = pictureTableEntries - 1;

struct Sprite {
  std::string suffix;
  IndexedImage image;
};

// The four pictures of an index, read and decoded before any is written.
std::vector<Sprite> spritesOf(RomSource& rom, const PictureTables& tables, int index,
                              const std::string& species) {
  const auto picture = [&](const PictureTable& table) {
    return decodePicture(pictureEntryData(rom, table, index, pictureLengths, species));
  };
  const auto palettes = [&](const PictureTable& table) {
    return decodePalettes(pictureEntryData(rom, table, index, paletteLengths, species));
  };
  const PictureFrames front = picture(tables.front);
  const PictureFrames back = picture(tables.back);
  const std::vector<Palette> normal = palettes(tables.palettes);
  const std::vector<Palette> shiny = palettes(tables.shinyPalettes);
  // The frames are decoded once and coloured twice, so a shiny picture differs from its plain one
  // by palette alone. Each suffix ends the file name, as in "025-pikachu-front-shiny.png".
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

// Entries are pushed in index order from 0 without gaps, so an entry's position equals its index;
// chosenEntries relies on this to look up numbers.
std::vector<Entry> allEntries(const GameNames& names) {
  std::vector<Entry> entries;
  for (int index = 0; index <= lastPictureIndex; ++index) {
    const std::string extra = extraPictureName(index);
    const std::string* name = names.species.name(static_cast<std::uint32_t>(index));
    // A fixed extra name wins over the ROM's name for that index; an index with neither keeps an
    // empty text, which leaves its files named by number only.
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
    // The whole text must parse to count as a number: "25" and "025" both give 25, while "25x"
    // stops early and is tried as a name, as is "440", which is out of range.
    const bool isNumber = error == std::errc() && end == wanted.data() + wanted.size();
    if (isNumber && index >= 0 && index <= lastPictureIndex) {
      chosen.push_back(all[static_cast<std::size_t>(index)]);
      continue;
    }
    const std::string word = fileNameWord(wanted);
    std::vector<const Entry*> matches;
    // An empty word matches nothing, since entries without a name have an empty word too and input
    // such as "?" would hit them.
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
  // create_directories returns false for a folder that already exists, so the outcome is judged by
  // whether a folder is there now; the error text is added only if the system gave one.
  if (!std::filesystem::is_directory(folder))
    throw CliError(folder,
                   "cannot be made as a folder" + (error ? ": " + error.message() : std::string()));
}

} // namespace

int runSprites(const SpritesOptions& options, const DataFolders& inis, std::ostream& err) {
  OpenedRom opened = openRom(options.rom, inis);
  noteFoundByStructure(opened, err);
  warnOfFoundTables(opened, err);
  const PictureTables tables = pictureTablesOf(opened);
  const GameNames names = namesFor(opened, inis, true);
  // Names are resolved before the folder is made, so a mistyped --species ends the run without
  // leaving a new folder behind.
  const std::vector<Entry> entries = chosenEntries(allEntries(names), options);
  makeFolder(options.out);

  Progress progress(err, options.progressOnTerminal, "sprites", static_cast<int>(entries.size()));
  int failed = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    const std::string species = "species " + std::to_string(entry.index) + " (" +
                                (entry.shownName.empty() ? "no name" : entry.shownName) + ")";
    std::vector<Sprite> sprites;
    // Only GameDataError is caught, and only around decoding: anything thrown while writing the
    // files ends the run.
    try {
      sprites = spritesOf(*opened.rom, tables, entry.index, species);
    } catch (const GameDataError& error) {
      // One species' bad data costs its own pictures only; the status says so at the end.
      err << "vendrel-cli: " << opened.path.string() << ": " << error.what() << "\n";
      ++failed;
      continue;
    }
    // A species' four files go to the disk together, its folder synced once for them.
    const std::string stem = spriteFileStem(entry.index, entry.word);
    // The outputs point into sprites, which must stay unchanged until writePngFiles returns.
    std::vector<PngOutput> outputs;
    outputs.reserve(sprites.size());
    for (const Sprite& sprite : sprites)
      outputs.push_back({options.out / (stem + "-" + sprite.suffix + ".png"), &sprite.image});
    writePngFiles(outputs);
    progress.done(static_cast<int>(i + 1));
  }
  if (failed > 0)
    throw CliError(opened.path, std::to_string(failed) + " of " + std::to_string(entries.size()) +
                                    " species' pictures cannot be read (see above); the others "
                                    "were written");
  return 0;
}

RegisteredCommand registerSprites(CLI::App& app) {
  // CLI11 fills the options by reference when it parses, after this function has returned, so they
  // live on the heap and are shared with the returned callback.
  const auto options = std::make_shared<SpritesOptions>();
  CLI::App* const command = app.add_subcommand(
      "sprites", "Each species' front and back pictures, plain and shiny, as PNG files");
  command->add_option("ROM", options->rom, "The ROM image")->required();
  command->add_option("--out", options->out, "The folder for the files (made if missing)")
      ->required();
  command->add_option("--species", options->species,
                      "Only these: internal numbers (0-439) or names; repeatable");
  return {command, [options](const DataFolders& inis, std::ostream&, std::ostream& err) {
            options->progressOnTerminal = isTerminalErr(err);
            return runSprites(*options, inis, err);
          }};
}

} // namespace vendrel::cli
