/*
 * Turns the values given to --species into internal numbers and reads those species' records.
 * chosenSpecies resolves each text through speciesOf against one index of the names, and its
 * result is what readChosenSpecies takes. Failures of either step are thrown as CliError with the
 * ROM's path.
 */
#include "cli/SpeciesChoice.h"
#include "cli/CliError.h"
#include "cli/NameMatch.h"
#include "gamedata/RecordLayout.h"

#include <algorithm>
#include <charconv>

namespace vendrel::cli {

namespace {

int speciesOf(const std::string& text, const NameIndex& index, const std::filesystem::path& rom) {
  int id = 0;
  const char* const end = text.data() + text.size();
  // Text made of digits alone is taken as a number and never looked up as a name; "-1" is not, and
  // goes to the name lookup.
  if (!text.empty() &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const auto [stop, error] = std::from_chars(text.data(), end, id);
    // A number too large for int fails in from_chars and gets the same message as one past the
    // last species.
    if (error != std::errc() || stop != end || id > lastSpecies)
      throw CliError(rom, "--species " + text + ": the game's species are 0 to " +
                              std::to_string(lastSpecies));
    return id;
  }
  const std::vector<std::uint32_t> numbers = index.numbersOf(text);
  if (numbers.size() == 1 && numbers.front() <= static_cast<std::uint32_t>(lastSpecies))
    return static_cast<int>(numbers.front());
  if (numbers.empty())
    throw CliError(rom, "--species \"" + text + "\" is no species name of this game");
  throw CliError(rom, "--species \"" + text + "\" names more than one species; give the number");
}

} // namespace

std::vector<int> chosenSpecies(const std::vector<std::string>& given, const GameNames& names,
                               const std::filesystem::path& rom) {
  const NameIndex index(names.species);
  std::vector<int> ids;
  ids.reserve(given.size());
  for (const std::string& text : given)
    ids.push_back(speciesOf(text, index, rom));
  // Sorting first brings repeats together for unique: 25, 1, 25 becomes 1, 25. A species given
  // both by number and by name is thus read once.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

std::vector<SpeciesRecord> readChosenSpecies(OpenedRom& opened, const std::vector<int>& ids) {
  std::vector<SpeciesRecord> species;
  species.reserve(ids.size());
  try {
    // Reads at the table starts found for this ROM. The first species that cannot be read ends the
    // whole call, with no partial result.
    for (const int id : ids)
      species.push_back(readSpecies(*opened.rom, opened.game.starts, id));
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  return species;
}

} // namespace vendrel::cli
