/*
 * Turns key=value text into a GameTables and writes part of it back as text. readGameTables cleans
 * each line and hands key and value to store, which finds the field through number(), span() or
 * its own lists and parses the value. Errors travel as GameDataError, and the reader adds the line
 * number on the way out. A field that no line sets stays empty.
 */
#include "gamedata/TablesFile.h"

#include "gamedata/HexText.h"
#include "gamedata/RomSource.h"
#include "numtext/NumberText.h"
#include "platform/RoutineFailure.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace vendrel {

std::optional<std::int64_t>* GameTables::number(std::string_view key) {
  // The const overload does the search; casting its result back is allowed because the object
  // itself is not const here.
  return const_cast<std::optional<std::int64_t>*>(std::as_const(*this).number(key));
}

// An unknown key gives nullptr instead of an error, which lets store try the next group of keys.
const std::optional<std::int64_t>* GameTables::number(std::string_view key) const {
  const std::pair<std::string_view, const std::optional<std::int64_t>*> fields[] = {
      {"species_names", &speciesNames},
      {"move_names", &moveNames},
      {"ability_names", &abilityNames},
      {"national_dex", &nationalDex},
      {"items", &items},
      {"item_count", &itemCount}};
  for (const auto& [name, field] : fields)
    if (name == key)
      return field;
  return nullptr;
}

std::optional<TableSpan>* GameTables::span(std::string_view key) {
  return const_cast<std::optional<TableSpan>*>(std::as_const(*this).span(key));
}

const std::optional<TableSpan>* GameTables::span(std::string_view key) const {
  const std::pair<std::string_view, const std::optional<TableSpan>*> fields[] = {
      {"front_pics", &frontPics},
      {"back_pics", &backPics},
      {"palettes", &palettes},
      {"shiny_palettes", &shinyPalettes},
      {"egg_moves", &eggMoves},
      {"tutor_moves", &tutorMoves},
      {"tutor_compatibility", &tutorCompatibility},
      {"pokedex_entries", &pokedexEntries}};
  for (const auto& [name, field] : fields)
    if (name == key)
      return field;
  return nullptr;
}

namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos)
    return {};
  // The second search cannot fail, as a character other than a blank was found above.
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::int64_t number(const std::string& text) {
  try {
    // The failure is turned into a GameDataError because that is the type readGameTables catches
    // to add the line number.
    return textToWholeNumber(trimmed(text));
  } catch (const RoutineFailure&) {
    throw GameDataError("\"" + trimmed(text) + "\" is not a number");
  }
}

void store(GameTables& tables, const std::string& key, const std::string& value) {
  // A key that appears twice overwrites the earlier value, so the last line wins.
  if (std::optional<std::int64_t>* const field = tables.number(key)) {
    *field = number(value);
    return;
  }
  if (std::optional<TableSpan>* const field = tables.span(key)) {
    // Split at the first comma: "4096,512" gives start 4096 and size 512.
    const auto comma = value.find(',');
    if (comma == std::string::npos)
      throw GameDataError(key + " needs two numbers, start,size");
    *field = TableSpan{number(value.substr(0, comma)), number(value.substr(comma + 1))};
    return;
  }
  const std::pair<const char*, std::optional<std::vector<std::int64_t>>*> lists[] = {
      {"frenzy_plant_species", &tables.frenzyPlantSpecies},
      {"blast_burn_species", &tables.blastBurnSpecies},
      {"hydro_cannon_species", &tables.hydroCannonSpecies}};
  for (const auto& [name, field] : lists) {
    if (key == name) {
      std::vector<std::int64_t> numbers; // an empty value: no species
      // For "3,153" the commas are found at 1 and then at the end, 5, giving 3 and 153; from
      // becomes 6 and the loop ends. The cap to value.size() replaces npos for the last number.
      for (std::size_t from = 0; !trimmed(value).empty() && from <= value.size();) {
        const std::size_t comma = std::min(value.find(',', from), value.size());
        numbers.push_back(number(value.substr(from, comma - from)));
        from = comma + 1;
      }
      *field = std::move(numbers);
      return;
    }
  }
  if (key == "free_space") {
    const auto comma = value.find(',');
    if (comma == std::string::npos)
      throw GameDataError("free_space needs two numbers, start,end");
    // The second number is an end here, not a size as in the table spans.
    tables.freeSpace = {number(value.substr(0, comma)), number(value.substr(comma + 1))};
    return;
  }
  throw GameDataError("\"" + key + "\" is not a known table");
}

} // namespace

// Writes only fields that are set, and of those the single numbers and free_space; spans and
// species lists are not part of the text.
std::string tablesFileText(const GameTables& tables) {
  const std::pair<const char*, const std::optional<std::int64_t>*> offsets[] = {
      {"species_names", &tables.speciesNames},
      {"move_names", &tables.moveNames},
      {"ability_names", &tables.abilityNames},
      {"national_dex", &tables.nationalDex},
      {"items", &tables.items}};
  std::string text;
  for (const auto& [key, value] : offsets) {
    if (*value)
      text += std::string(key) + "=" + dataFileNumber(**value) + "\r\n";
  }
  // Written apart from the loop because it is a count, in plain decimal, and not an offset.
  if (tables.itemCount)
    text += "item_count=" + std::to_string(*tables.itemCount) + "\r\n";
  if (tables.freeSpace)
    text += "free_space=" + dataFileNumber(tables.freeSpace->first) + "," +
            dataFileNumber(tables.freeSpace->second) + "\r\n";
  return text;
}

GameTables readGameTables(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream)
    throw GameDataError("cannot be read");
  GameTables tables;
  std::string line;
  for (int lineNumber = 1; std::getline(stream, line); ++lineNumber) {
    // A text editor may save the file with a UTF-8 byte-order mark, as the other data files.
    if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF"))
      line.erase(0, 3);
    // The stream is binary, so a Windows line still ends in \r here; trimming removes it.
    const std::string content = trimmed(line);
    if (content.empty() || content[0] == '#')
      continue;
    const auto equals = content.find('=');
    try {
      if (equals == std::string::npos)
        throw GameDataError("is not key=value");
      store(tables, trimmed(content.substr(0, equals)), content.substr(equals + 1));
    } catch (const GameDataError& error) {
      throw GameDataError("line " + std::to_string(lineNumber) + ": " + error.what());
    }
  }
  // getline also stops on a read failure, which would otherwise pass for the end of the file and
  // return half the tables.
  if (stream.bad())
    throw GameDataError("cannot be read");
  return tables;
}

// For data/offsets/a.txt this gives data/offsets/tables/a.txt: same file name, one folder down.
std::filesystem::path tablesFileFor(const std::filesystem::path& offsetsFile) {
  return offsetsFile.parent_path() / "tables" / offsetsFile.filename();
}

} // namespace vendrel
