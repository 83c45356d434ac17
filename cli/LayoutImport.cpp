#include "cli/LayoutImport.h"

#include "cli/CliError.h"
#include "cli/JsonInput.h"
#include "cli/LayoutDiff.h"
#include "cli/LayoutExport.h"
#include "gamedata/HexText.h"
#include "gamedata/LayoutDetection.h"
#include "gamedata/TablePlan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>

namespace vendrel::cli {

namespace {

using Range = std::pair<std::int64_t, std::int64_t>;

// The file range a species' list takes with its end marker; the list was read.
Range listRange(const RomLayout& layout, const LayoutSpecies& species) {
  std::vector<Range> ranges;
  addLayoutListRange(layout, species, ranges);
  return ranges.front();
}

// The lists of every species of the layout that read, by species.
std::map<int, Range> everyList(OpenedRom& opened, const LayoutTableStarts& starts) {
  std::map<int, Range> lists;
  for (int id = 0; id < opened.layout.speciesCount; ++id) {
    const LayoutSpecies species = readLayoutSpecies(*opened.rom, opened.layout, starts, id);
    if (species.learnsetRead)
      lists.emplace(id, listRange(opened.layout, species));
  }
  return lists;
}

// The tutor table and the TM move list, which the finder's tables do not hold: no free space.
std::vector<Range> furtherTables(OpenedRom& opened, const LayoutTableStarts& starts) {
  const RomLayout& layout = opened.layout;
  std::vector<Range> tables;
  if (starts.tutor)
    tables.emplace_back(*starts.tutor,
                        *starts.tutor + std::int64_t{layout.tutorRowSize} * layout.speciesCount);
  if (const std::optional<std::int64_t> at = pointedStarts(*opened.rom, opened.game).tmMoves)
    tables.emplace_back(*at, *at + 2 * static_cast<std::int64_t>(layout.tmMoves.size() + 1));
  return tables;
}

struct MovingList {
  int id;
  std::vector<std::uint8_t> bytes;
};

} // namespace

std::size_t layoutJsonValues(const RomLayout& layout) {
  constexpr std::size_t perMember = 5; // a key, an object, its value and name keys and values
  const std::size_t perSpecies =
      perMember *
      (baseStatsFieldsOf(layout).size() +
       std::size_t{5} * static_cast<std::size_t>(layout.evolutionsPerSpecies) +
       tmHmFieldsOf(layout).size() + tutorFieldsOf(layout).size() + std::size_t{3 * 64 + 16});
  return std::max(mostJsonValues,
                  5 * perSpecies * static_cast<std::size_t>(std::max(layout.speciesCount, 1)));
}

LayoutEdits::LayoutEdits(OpenedRom& opened) : opened_(opened) {
  if (!opened.layout.refusals.empty())
    throw CliError(opened.path, "its layout cannot be written: " + opened.layout.refusals.front());
  try {
    starts_ = layoutStarts(opened);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
}

LayoutEdited& LayoutEdits::species(int id) {
  const auto found = species_.find(id);
  if (found != species_.end())
    return found->second;
  LayoutSpecies read;
  try {
    read = readLayoutSpecies(*opened_.rom, opened_.layout, starts_, id);
  } catch (const GameDataError& error) {
    throw CliError(opened_.path, error.what());
  }
  LayoutSpecies edited = read;
  return species_.emplace(id, LayoutEdited{std::move(read), std::move(edited), {}}).first->second;
}

ImportPlan planLayoutEdits(const LayoutEdits& edits, const RepointSpace* repoint) {
  OpenedRom& opened = edits.opened();
  const RomLayout& layout = edits.layout();
  const LayoutTableStarts& starts = edits.starts();
  ImportPlan plan;
  std::optional<std::map<int, Range>> lists; // read once a learnset changes
  std::vector<MovingList> moving;
  try {
    for (const auto& [id, species] : edits.all()) {
      const LayoutSpecies& read = species.read;
      const LayoutSpecies& edited = species.edited;
      const std::size_t before = plan.bytes.size();
      const auto compare = [&](const std::optional<std::vector<std::uint8_t>>& was,
                               const std::optional<std::vector<std::uint8_t>>& now,
                               std::optional<std::int64_t> offset) {
        if (was && now && offset)
          addChangedBytes(plan.bytes, *offset, *was, *now);
      };
      compare(read.baseStats, edited.baseStats, layoutBaseStatsOffset(starts, id));
      compare(read.evolutions, edited.evolutions, layoutEvolutionOffset(layout, starts, id, 0));
      compare(read.tmHm, edited.tmHm, layoutTmHmOffset(layout, starts, id));
      compare(read.tutor, edited.tutor, layoutTutorOffset(layout, starts, id));
      if (read.learnset != edited.learnset || !read.learnsetRead) {
        const std::string& from = species.learnsetFrom;
        std::string why;
        const std::optional<std::vector<std::uint8_t>> bytes =
            read.learnsetRead
                ? encodeLearnset(edited.learnset, layout.learnsetFormat, layout.moveCount, why)
                : std::nullopt;
        if (!read.learnsetRead && !from.empty()) {
          plan.problems.push_back(from + ": its learnset does not read from the ROM, so it is " +
                                  "not changed");
        } else if (!bytes && !from.empty()) {
          plan.problems.push_back(from + ": the learnset cannot be written: " + why);
        } else if (bytes) {
          if (!lists)
            lists = everyList(opened, starts);
          const Range place = listRange(layout, read);
          const std::int64_t newEnd = place.first + static_cast<std::int64_t>(bytes->size());
          std::string sharer;
          for (const auto& [other, range] : *lists)
            if (other != id && range.first < newEnd && range.second > place.first) {
              sharer = std::to_string(other);
              break;
            }
          const std::string grows = newEnd > place.second
                                        ? "it grows from " + std::to_string(read.learnset.size()) +
                                              " to " + std::to_string(edited.learnset.size()) +
                                              " entries"
                                        : std::string();
          if (sharer.empty() && grows.empty()) {
            std::vector<std::uint8_t> old(bytes->size());
            opened.rom->read(place.first, old);
            addChangedBytes(plan.bytes, place.first, old, *bytes);
          } else if (repoint != nullptr) {
            moving.push_back({id, *bytes});
          } else {
            plan.problems.push_back(
                from + ": the learnset cannot be written where it lies at " + hexText(place.first) +
                ": " + (grows.empty() ? "its bytes are shared with species " + sharer : grows) +
                "; --repoint with --free-space START-END moves it into free space");
          }
        }
      }
      if (plan.bytes.size() != before)
        plan.changedSpecies.push_back(id);
    }
    if (!moving.empty() && plan.problems.empty()) {
      std::vector<Range> taken = repoint->tables;
      for (const auto& [id, range] : *lists)
        taken.push_back(range);
      for (const Range& table : furtherTables(opened, starts))
        taken.push_back(table);
      std::vector<std::vector<std::uint8_t>> bytes;
      bytes.reserve(moving.size());
      for (const MovingList& list : moving)
        bytes.push_back(list.bytes);
      std::string problem;
      const std::optional<std::vector<std::int64_t>> places = placeInFreeSpace(
          *opened.rom, *repoint, std::move(taken), bytes,
          [&](std::size_t list) { return std::to_string(moving[list].id); }, problem);
      if (!places) {
        plan.problems.push_back(opened.path.string() + ": " + problem);
        return plan;
      }
      for (std::size_t list = 0; list < moving.size(); ++list) {
        const LayoutEdited& species = edits.all().at(moving[list].id);
        addRepointedList(plan, moving[list].id, (*places)[list], moving[list].bytes,
                         species.edited.learnset.size(),
                         layoutLearnsetPointerOffset(starts, moving[list].id),
                         *species.read.learnsetPointer);
      }
    }
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  const std::size_t found = plan.problems.size();
  sortPlanBytes(plan);
  for (std::size_t i = found; i < plan.problems.size(); ++i)
    plan.problems[i] = opened.path.string() + ": " + plan.problems[i];
  return plan;
}

} // namespace vendrel::cli
