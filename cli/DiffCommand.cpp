#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/RomData.h"
#include "cli/SpeciesDiff.h"

#include <nlohmann/json.hpp>

namespace vendrel::cli {

int runDiff(const DiffOptions& options, const std::filesystem::path& inis, std::ostream& out) {
  OpenedRom a = openRom(options.a, inis);
  OpenedRom b = openRom(options.b, inis);
  if (a.game.header.gameCode != b.game.header.gameCode ||
      a.game.header.version != b.game.header.version)
    throw CliError(options.b, "is another game or version (" + b.game.header.gameCode +
                                  " version " + std::to_string(unsigned{b.game.header.version}) +
                                  ") than \"" + options.a.string() + "\" (" +
                                  a.game.header.gameCode + " version " +
                                  std::to_string(unsigned{a.game.header.version}) + ")");
  const GameNames names = namesFor(a, inis, options.names == "rom");
  const std::vector<SpeciesRecord> speciesA = readAllSpecies(a, options.all);
  const std::vector<SpeciesRecord> speciesB = readAllSpecies(b, options.all);
  std::vector<SpeciesChanges> changes;
  for (std::size_t i = 0; i < speciesA.size(); ++i) {
    SpeciesChanges changed = diffSpecies(names, speciesA[i], speciesB[i]);
    if (!changed.empty())
      changes.push_back(std::move(changed));
  }
  OtherBytes other;
  try {
    other = diffOtherBytes(*a.rom, *b.rom, speciesTableRanges(a.game.starts, speciesA, speciesB));
  } catch (const GameDataError& error) {
    throw CliError(options.a, error.what());
  }

  if (options.format == "json") {
    nlohmann::ordered_json document;
    document["a"] = options.a.string();
    document["b"] = options.b.string();
    document["species"] = nlohmann::ordered_json::array();
    for (const SpeciesChanges& changed : changes)
      document["species"].push_back(changesJson(changed));
    document["otherBytes"] = {{"bytes", other.bytes}, {"runs", other.runs}};
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  } else {
    for (const SpeciesChanges& changed : changes)
      out << changesText(changed) << "\n";
    out << other.bytes << (other.bytes == 1 ? " other byte differs" : " other bytes differ")
        << " outside the species tables, in " << other.runs << (other.runs == 1 ? " run" : " runs")
        << "\n";
  }
  return changes.empty() && other.bytes == 0 ? 0 : 1;
}

} // namespace vendrel::cli
