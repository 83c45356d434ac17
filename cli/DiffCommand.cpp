#include "cli/CliError.h"
#include "cli/Commands.h"
#include "cli/FurtherDiff.h"
#include "cli/LayoutDiff.h"
#include "cli/LocatedGame.h"
#include "cli/RomData.h"
#include "cli/SpeciesChoice.h"
#include "cli/SpeciesDiff.h"
#include "cli/ValueText.h"

#include <nlohmann/json.hpp>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <optional>

namespace vendrel::cli {

namespace {

// The changes as text or as one JSON document; exit 1 when there is any.
// withOther: the bytes outside the species tables were compared (not for chosen species).
int writeDiff(const DiffOptions& options, const std::vector<SpeciesChanges>& changes,
              const OtherBytes& other, bool withOther, std::ostream& out) {
  if (options.format == "json") {
    nlohmann::ordered_json document;
    document["a"] = options.a.string();
    document["b"] = options.b.string();
    document["species"] = nlohmann::ordered_json::array();
    for (const SpeciesChanges& changed : changes)
      document["species"].push_back(changesJson(changed));
    if (withOther)
      document["otherBytes"] = {{"bytes", other.bytes}, {"runs", other.runs}};
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  } else {
    for (const SpeciesChanges& changed : changes)
      out << changesText(changed) << "\n";
    if (withOther)
      out << other.bytes << (other.bytes == 1 ? " other byte differs" : " other bytes differ")
          << " outside the species tables, in " << other.runs
          << (other.runs == 1 ? " run" : " runs") << "\n";
  }
  return changes.empty() && other.bytes == 0 ? 0 : 1;
}

// What differs between the two ROMs' records of one species, with its name and further tables;
// nothing when nothing does.
std::optional<SpeciesChanges> speciesChanges(OpenedRom& a, OpenedRom& b, const GameNames& names,
                                             const GameNames& namesB, const DiffTables& furtherA,
                                             const DiffTables& furtherB,
                                             const SpeciesRecord& recordA,
                                             const SpeciesRecord& recordB) {
  const std::string nameB = speciesName(namesB, recordA.id);
  const int id = recordA.id;
  std::vector<FieldChange> further =
      furtherAlike(a.game, b.game, names, furtherA, furtherB, id)
          ? std::vector<FieldChange>()
          : furtherChanges(names, furtherValuesOf(a, names, furtherA, id),
                           furtherValuesOf(b, names, furtherB, id));
  // Records alike in every byte change nothing: only the name and the further tables are
  // left to compare.
  if (further.empty() && recordA == recordB && nameB == speciesName(names, id))
    return std::nullopt;
  SpeciesChanges changed = diffSpecies(names, recordA, recordB);
  if (nameB != changed.name)
    changed.fields.insert(changed.fields.begin(), {"names", "name", "Name", changed.name, nameB});
  if (changed.pointer) {
    NamedRomReads readsA(a), readsB(b);
    changed.pointer->listBytes =
        differingBytes(readsA, readsB, learnsetListRanges(recordA, recordB));
  }
  for (FieldChange& change : further)
    changed.fields.push_back(std::move(change));
  if (changed.empty())
    return std::nullopt;
  return changed;
}

} // namespace

int runDiff(const DiffOptions& options, const DataFolders& inis, std::ostream& out,
            std::ostream& err) {
  OpenedRom a = openRom(options.a, inis);
  OpenedRom b = openRom(options.b, inis, a.listNames);
  noteFoundByStructure(a, err);
  noteFoundByStructure(b, err);
  warnOfFoundTables(a, err);
  warnOfFoundTables(b, err);
  if (a.game.header.gameCode != b.game.header.gameCode ||
      a.game.header.version != b.game.header.version)
    throw CliError(options.b, "is another game or version (" + b.game.header.gameCode +
                                  " version " + std::to_string(unsigned{b.game.header.version}) +
                                  ") than \"" + options.a.string() + "\" (" +
                                  a.game.header.gameCode + " version " +
                                  std::to_string(unsigned{a.game.header.version}) + ")");
  // Values are named as A names them; a species' own name is compared too.
  const GameNames names = namesFor(a, inis, options.names == "rom");
  const GameNames namesB = namesBeside(b, options.names == "rom", a, names);
  if (!a.layout.isClean() || !b.layout.isClean()) {
    const LayoutChanges changes = diffLayouts(a, b, names, namesB, options.all);
    return writeDiff(options, changes.species, changes.other, true, out);
  }
  const bool chosen = !options.species.empty();
  const std::vector<int> ids =
      chosen ? chosenSpecies(options.species, names, options.a) : std::vector<int>();
  const DiffTables furtherA = readDiffTables(a);
  const DiffTables furtherB = readDiffTablesBeside(b, a, furtherA);
  warnOfUnreadTables(a, furtherA.tables, err);
  warnOfUnreadTables(b, furtherB.tables, err);
  std::vector<SpeciesChanges> changes;
  // A read of either file that fails names it.
  NamedRomReads readsA(a), readsB(b);
  // The bytes the species data takes in either ROM, left out of the other bytes.
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges = sheetTableRanges(a.game);
  const auto compare = [&](const std::vector<SpeciesRecord>& speciesA,
                           const std::vector<SpeciesRecord>& speciesB) {
    for (std::size_t i = 0; i < speciesA.size(); ++i)
      if (std::optional<SpeciesChanges> changed =
              speciesChanges(a, b, names, namesB, furtherA, furtherB, speciesA[i], speciesB[i]))
        changes.push_back(std::move(*changed));
  };
  if (chosen) {
    compare(readChosenSpecies(a, ids), readChosenSpecies(b, ids));
  } else {
    // A part of the species at a time, both ROMs' side by side: a part is compared and let go
    // before the next is read.
    constexpr int partSpecies = 64;
    for (int part = options.all ? 0 : 1; part <= lastSpecies; part += partSpecies) {
      const int last = std::min(part + partSpecies - 1, lastSpecies);
      const std::vector<SpeciesRecord> speciesA =
          readSpeciesRange(readsA, a.game.starts, part, last);
      const std::vector<SpeciesRecord> speciesB =
          readSpeciesRange(readsB, b.game.starts, part, last);
      compare(speciesA, speciesB);
      addLearnsetRanges(speciesA, speciesB, ranges);
    }
  }
  // Chosen species are compared alone: the rest of the files is not read.
  OtherBytes other;
  if (!chosen) {
    const auto further = furtherRanges(furtherA);
    const auto furtherOfB = furtherRanges(furtherB);
    ranges.insert(ranges.end(), further.begin(), further.end());
    if (furtherOfB != further) // the same ranges in B add nothing
      ranges.insert(ranges.end(), furtherOfB.begin(), furtherOfB.end());
    other = diffOtherBytes(readsA, readsB, std::move(ranges));
  }
  return writeDiff(options, changes, other, !chosen, out);
}

RegisteredCommand registerDiff(CLI::App& app) {
  const auto options = std::make_shared<DiffOptions>();
  CLI::App* const command =
      app.add_subcommand("diff", "Species by species, field by field; exit 1 on a difference");
  command->add_option("A", options->a, "The first ROM image")->required();
  command->add_option("B", options->b, "The second ROM image")->required();
  command->add_option("--format", options->format, "text (default) or json")
      ->check(CLI::IsMember({"text", "json"}));
  command->add_option("--names", options->names, "rom (default) or lists")
      ->check(CLI::IsMember({"rom", "lists"}));
  command->add_flag("--all", options->all, "Include internal species 0");
  command->add_option("--species", options->species,
                      "Only these species, each by number or name as A names them; the bytes "
                      "outside the species tables are then not compared");
  return {command, [options](const DataFolders& inis, std::ostream& out, std::ostream& err) {
            return runDiff(*options, inis, out, err);
          }};
}

} // namespace vendrel::cli
