#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/LocatedGame.h"
#include "cli/RomData.h"
#include "cli/SpeciesDiff.h"
#include "cli/ValueText.h"

#include <nlohmann/json.hpp>

namespace vendrel::cli {

int runDiff(const DiffOptions& options, const DataFolders& inis, std::ostream& out,
            std::ostream& err) {
  OpenedRom a = openRom(options.a, inis);
  OpenedRom b = openRom(options.b, inis);
  noteFoundByStructure(a, err);
  noteFoundByStructure(b, err);
  if (a.game.header.gameCode != b.game.header.gameCode ||
      a.game.header.version != b.game.header.version)
    throw CliError(options.b, "is another game or version (" + b.game.header.gameCode +
                                  " version " + std::to_string(unsigned{b.game.header.version}) +
                                  ") than \"" + options.a.string() + "\" (" +
                                  a.game.header.gameCode + " version " +
                                  std::to_string(unsigned{a.game.header.version}) + ")");
  // Values are named as A names them; a species' own name is compared too.
  const GameNames names = namesFor(a, inis, options.names == "rom");
  const GameNames namesB = namesFor(b, inis, options.names == "rom");
  const std::vector<SpeciesRecord> speciesA = readAllSpecies(a, options.all);
  const std::vector<SpeciesRecord> speciesB = readAllSpecies(b, options.all);
  std::vector<SpeciesChanges> changes;
  OtherBytes other;
  try {
    for (std::size_t i = 0; i < speciesA.size(); ++i) {
      SpeciesChanges changed = diffSpecies(names, speciesA[i], speciesB[i]);
      const std::string nameB = speciesName(namesB, speciesA[i].id);
      if (nameB != changed.name)
        changed.fields.insert(changed.fields.begin(),
                              {"names", "name", "Name", changed.name, nameB});
      if (changed.pointer)
        changed.pointer->listBytes =
            differingBytes(*a.rom, *b.rom, learnsetListRanges(speciesA[i], speciesB[i]));
      if (!changed.empty())
        changes.push_back(std::move(changed));
    }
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
