/*
 * Turns JSON documents into edits of a ROM's species records, and edits into the plan of bytes to
 * write. LayoutEdits reads a species when it is first asked for and keeps it twice, as read and as
 * edited. readLayoutJson changes just the edited copy, and planLayoutEdits compares the two to
 * find the changed bytes. Learnsets take a path of their own, since a list may grow or share bytes
 * with another and then needs a new place. Bad input is gathered as problems, while game data that
 * cannot be read ends the work with a CliError.
 */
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

using Json = nlohmann::json;

// A member's number: a plain number, a flag, or {"value": n}; nothing when it is none of them.
std::optional<std::uint32_t> memberNumber(const Json& member) {
  // Comes first because a JSON boolean is not a number and would fail the test below.
  if (member.is_boolean())
    return member.get<bool>() ? 1U : 0U;
  // An object without "value" is passed on as it is and fails the number test, as do text,
  // negative numbers and fractions such as 2.5.
  const Json& value = member.is_object() && member.contains("value") ? member["value"] : member;
  if (!value.is_number_unsigned())
    return std::nullopt;
  // Fetched in 64 bits so that 4294967296 is refused; cut to 32 bits first, it would turn into 0.
  const auto number = value.get<std::uint64_t>();
  if (number > 0xFFFFFFFFU)
    return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

// An entry's member of 16 bits; past 0xFFFF when it is missing or no such number.
std::uint32_t halfwordMember(const Json& entry, const char* key) {
  // One past the largest halfword stands for "no number". A number that is too large, such as
  // 70000, comes back as it is, so one comparison with 0xFFFF catches both cases.
  if (!entry.is_object() || !entry.contains(key))
    return 0x10000;
  return memberNumber(entry[key]).value_or(0x10000);
}

// Works on one species at a time. It holds references to the layout and the problem list, which
// both have to outlive it, and puts source in front of each problem it reports.
struct Planner {
  const RomLayout& layout;
  std::string source; // "FILE: species N"
  std::vector<std::string>& problems;

  // Sets each field the object names into bytes.
  void setFields(const Json& object, std::span<const Field> fields, std::span<std::uint8_t> bytes,
                 const std::string& record) {
    if (!object.is_object()) {
      problems.push_back(source + ": " + record + " is no object");
      return;
    }
    // Goes through the fields and not the object's members: a field that is not named keeps its
    // bytes, and members that are no field, such as an evolution's "slot", are passed over.
    for (const Field& field : fields) {
      const auto member = object.find(std::string(field.key));
      if (member == object.end())
        continue;
      const std::optional<std::uint32_t> value = memberNumber(*member);
      // A value that does not fit is reported and the loop goes on, so one run shows each bad
      // field of the record.
      if (!value || !encodeField(field, *value, bytes))
        problems.push_back(source + ": " + record + " " + std::string(field.key) + " " +
                           member->dump() + " does not fit the field");
    }
  }

  void setEvolutions(const Json& slots, std::span<std::uint8_t> block) {
    if (!slots.is_array()) {
      problems.push_back(source + ": evolutions is no list");
      return;
    }
    // The entries say which slot they mean, so they may come in any order, and slots not named
    // stay as they are.
    for (const Json& entry : slots) {
      const std::optional<std::uint32_t> slot =
          entry.is_object() && entry.contains("slot") ? memberNumber(entry["slot"]) : std::nullopt;
      if (!slot || *slot < 1 || *slot > static_cast<std::uint32_t>(layout.evolutionsPerSpecies)) {
        problems.push_back(source + ": an evolution without a slot from 1 to " +
                           std::to_string(layout.evolutionsPerSpecies));
        continue;
      }
      // The slot counts from 1 in the document and from 0 in the block: with entries of four
      // halfwords slot 3 starts at byte 16. The range check above keeps subspan inside the block.
      setFields(entry, evolutionFields,
                block.subspan((*slot - 1) * std::size_t{evolutionEntrySize}, evolutionEntrySize),
                "evolution " + std::to_string(*slot));
    }
  }

  // Gives the whole list or nothing. The entries replace the old list completely, so going on
  // without a bad one would silently drop a move.
  std::optional<std::vector<LearnsetEntry>> learnset(const Json& moves) {
    if (!moves.is_array()) {
      problems.push_back(source + ": learnset moves is no list");
      return std::nullopt;
    }
    std::vector<LearnsetEntry> entries;
    for (const Json& entry : moves) {
      const std::uint32_t level = halfwordMember(entry, "level");
      const std::uint32_t move = halfwordMember(entry, "move");
      if (level > 0xFFFF || move > 0xFFFF) {
        problems.push_back(source + ": a learnset entry without a level and a move");
        return std::nullopt;
      }
      // The entry takes the move first and then the level, the other way round than the document.
      // The check above makes both casts lossless.
      entries.push_back({static_cast<std::uint16_t>(move), static_cast<std::uint16_t>(level)});
    }
    return entries;
  }
};

using Range = std::pair<std::int64_t, std::int64_t>;

// The file range a species' list takes with its end marker; the list was read.
Range listRange(const RomLayout& layout, const LayoutSpecies& species) {
  // A list that was not read adds no range, and front() on an empty vector is undefined. Callers
  // therefore have to test learnsetRead first.
  std::vector<Range> ranges;
  addLayoutListRange(layout, species, ranges);
  return ranges.front();
}

// The lists of every species of the layout that read, by species.
std::map<int, Range> everyList(OpenedRom& opened, const LayoutTableStarts& starts) {
  // Covers species 0 and those that no import names as well, because any of them may use bytes
  // that a changed list wants.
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
  // Two bytes for each move and one more halfword behind them: 50 moves take 102 bytes.
  if (const std::optional<std::int64_t> at = pointedStarts(*opened.rom, opened.game).tmMoves)
    tables.emplace_back(*at, *at + 2 * static_cast<std::int64_t>(layout.tmMoves.size() + 1));
  return tables;
}

// A learnset already encoded that waits for a new place. Its position in the vector ties it to the
// address found for it later.
struct MovingList {
  int id;
  std::vector<std::uint8_t> bytes;
};

} // namespace

// Sets how many JSON values a document of this layout may hold, growing with its species, slots
// and fields. For five slots the evolutions add 5 * 5 * 5 = 125 values to perSpecies: five members
// for each slot, five values for each member.
std::size_t layoutJsonValues(const RomLayout& layout) {
  constexpr std::size_t perMember = 5; // a key, an object, its value and name keys and values
  const std::size_t perSpecies =
      perMember *
      (baseStatsFieldsOf(layout).size() +
       std::size_t{5} * static_cast<std::size_t>(layout.evolutionsPerSpecies) +
       tmHmFieldsOf(layout).size() + tutorFieldsOf(layout).size() + std::size_t{3 * 64 + 16});
  // The usual limit is the floor, so a small layout does not get a tighter one. A species count
  // below 1 is taken as 1.
  return std::max(mostJsonValues,
                  5 * perSpecies * static_cast<std::size_t>(std::max(layout.speciesCount, 1)));
}

LayoutEdits::LayoutEdits(OpenedRom& opened) : opened_(opened) {
  // Checked before the starts are looked up, because a refused layout gives no sound basis for
  // finding its tables.
  if (!opened.layout.refusals.empty())
    throw CliError(opened.path, "its layout cannot be written: " + opened.layout.refusals.front());
  try {
    starts_ = layoutStarts(opened);
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
}

// Later calls for the same species return the same record, so edits from several sheets or
// documents add up instead of starting over from the ROM.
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
  // Has to be copied before read is moved from on the next line. The learnsetFrom that starts
  // empty there means that no import has set a learnset yet.
  LayoutSpecies edited = read;
  return species_.emplace(id, LayoutEdited{std::move(read), std::move(edited), {}}).first->second;
}

void readLayoutJson(LayoutEdits& edits,
                    const std::vector<std::pair<std::filesystem::path, nlohmann::json>>& documents,
                    std::vector<std::string>& problems) {
  const RomLayout& layout = edits.layout();
  const std::vector<Field> baseStats = baseStatsFieldsOf(layout);
  const std::vector<Field> tmHm = tmHmFieldsOf(layout);
  const std::vector<Field> tutor = tutorFieldsOf(layout);
  // Shared by all the documents, so a species named in two files is caught like one named twice in
  // the same file.
  std::map<int, std::string> named; // every species named, with its file
  for (const auto& [file, document] : documents) {
    const Json* list =
        document.is_object() && document.contains("species") ? &document["species"] : nullptr;
    if (list == nullptr || !list->is_array()) {
      problems.push_back(file.string() + ": no species list");
      continue;
    }
    for (const Json& json : *list) {
      const std::optional<std::uint32_t> id =
          json.is_object() && json.contains("id") ? memberNumber(json["id"]) : std::nullopt;
      if (!id || *id >= static_cast<std::uint32_t>(layout.speciesCount)) {
        problems.push_back(file.string() + ": a species without an id below " +
                           std::to_string(layout.speciesCount));
        continue;
      }
      const int species = static_cast<int>(*id);
      // emplace leaves an existing entry alone and reports false. The first mention is the one
      // that counts, and the later one changes nothing.
      if (!named.emplace(species, file.string()).second) {
        problems.push_back(file.string() + ": species " + std::to_string(species) +
                           " appears twice in the import");
        continue;
      }
      Planner planner{layout, file.string() + ": species " + std::to_string(species), problems};
      LayoutEdited& record = edits.species(species);
      const auto edit = [&](const char* member, std::optional<std::vector<std::uint8_t>>& bytes,
                            const auto& apply) {
        // A member that is missing or null leaves the record alone. The export writes null for a
        // record that did not read, so such a document can be imported again without a problem.
        if (!json.contains(member) || json[member].is_null())
          return;
        // There are no bytes to start from, and the fields named need not cover the whole record,
        // so the edit is refused instead of filling the gaps.
        if (!bytes) {
          problems.push_back(planner.source + ": its " + member + " record does not read");
          return;
        }
        apply(json[member], std::span<std::uint8_t>(*bytes));
      };
      edit("baseStats", record.edited.baseStats,
           [&](const Json& object, std::span<std::uint8_t> bytes) {
             planner.setFields(object, baseStats, bytes, "baseStats");
           });
      edit("evolutions", record.edited.evolutions,
           [&](const Json& slots, std::span<std::uint8_t> bytes) {
             planner.setEvolutions(slots, bytes);
           });
      edit("tmhm", record.edited.tmHm, [&](const Json& object, std::span<std::uint8_t> bytes) {
        planner.setFields(object, tmHm, bytes, "tmhm");
      });
      if (layout.tutorRowSize > 0)
        edit("tutor", record.edited.tutor, [&](const Json& object, std::span<std::uint8_t> bytes) {
          planner.setFields(object, tutor, bytes, "tutor");
        });
      // The learnset is kept as entries and not as bytes, so it does not go through edit. Its
      // "pointer" is not looked at: where a list lies is decided by the plan.
      if (json.contains("learnset") && json["learnset"].is_object() &&
          json["learnset"].contains("moves") && !json["learnset"]["moves"].is_null()) {
        if (std::optional<std::vector<LearnsetEntry>> entries =
                planner.learnset(json["learnset"]["moves"])) {
          record.edited.learnset = std::move(*entries);
          // Names the place to blame in later messages, and tells the plan that an import asked
          // for this learnset.
          record.learnsetFrom = planner.source;
        }
      }
    }
  }
}

// Goes through the edited species in turn and plans what fits where it lies; lists that need a new
// place are gathered and placed together at the end. A null repoint means that lists may not move,
// and one that would have to is reported as a problem.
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
      // Remembered to see whether this species added any bytes. Importing the values that the ROM
      // already holds adds none and does not mark it as changed.
      const std::size_t before = plan.bytes.size();
      // Needs both copies and an offset. A record that did not read, or a tutor row in a layout
      // without them, plans nothing.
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
      // A learnset that did not read comes in here even when both copies are equal, so that an
      // import that named it gets an answer.
      if (read.learnset != edited.learnset || !read.learnsetRead) {
        const std::string& from = species.learnsetFrom;
        std::string why;
        const std::optional<std::vector<std::uint8_t>> bytes =
            read.learnsetRead
                ? encodeLearnset(edited.learnset, layout.learnsetFormat, layout.moveCount, why)
                : std::nullopt;
        // Without an import's name in from, a list that did not read is passed over quietly:
        // nobody asked to change it.
        if (!read.learnsetRead && !from.empty()) {
          plan.problems.push_back(from + ": its learnset does not read from the ROM, so it is " +
                                  "not changed");
        } else if (!bytes && !from.empty()) {
          plan.problems.push_back(from + ": the learnset cannot be written: " + why);
        } else if (bytes) {
          // Reads the learnsets of the whole layout, which is slow, so it waits for the first
          // changed list and is done once.
          if (!lists)
            lists = everyList(opened, starts);
          const Range place = listRange(layout, read);
          const std::int64_t newEnd = place.first + static_cast<std::int64_t>(bytes->size());
          std::string sharer;
          // Two ranges overlap when each starts before the other ends. The new end is used, so
          // growing into a neighbour counts as well: a list at 1000 to 1022 that grows to 1026
          // meets one that starts at 1022. Writing there would change the other species' moves.
          for (const auto& [other, range] : *lists)
            if (other != id && range.first < newEnd && range.second > place.first) {
              sharer = std::to_string(other);
              break;
            }
          // Empty when the new list fits in the old place. In the message below, growth is named
          // before sharing if both hold.
          const std::string grows = newEnd > place.second
                                        ? "it grows from " + std::to_string(read.learnset.size()) +
                                              " to " + std::to_string(edited.learnset.size()) +
                                              " entries"
                                        : std::string();
          // The list stays where it is when it touches no other and does not grow. The old bytes
          // are read again because the species holds decoded entries, and just those that differ
          // are planned. Behind a shorter list the rest of the old bytes are left as they were.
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
    // Placing waits until every species has been judged, and is skipped if any problem was found.
    // Lists are added to moving only when repoint is set and after the learnsets were read, so
    // both can be used here without a test.
    if (!moving.empty() && plan.problems.empty()) {
      // The old places of the moving lists are among those taken, so no list is put where another
      // one is leaving.
      std::vector<Range> taken = repoint->tables;
      for (const auto& [id, range] : *lists)
        taken.push_back(range);
      for (const Range& table : furtherTables(opened, starts))
        taken.push_back(table);
      // Keeps the order of moving, so that places[n] is the address for moving[n] and the callback
      // can name the species.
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
        // Plans the list at its new place and the change of its pointer. The old pointer is known
        // to be there, since a list gets into moving only when it was read.
        addRepointedList(plan, moving[list].id, (*places)[list], moving[list].bytes,
                         species.edited.learnset.size(),
                         layoutLearnsetPointerOffset(starts, moving[list].id),
                         *species.read.learnsetPointer);
      }
    }
  } catch (const GameDataError& error) {
    throw CliError(opened.path, error.what());
  }
  // Problems found so far already begin with their source. Those that sortPlanBytes adds from here
  // on do not, so the loop puts the ROM's path in front of them alone.
  const std::size_t found = plan.problems.size();
  sortPlanBytes(plan);
  for (std::size_t i = found; i < plan.problems.size(); ++i)
    plan.problems[i] = opened.path.string() + ": " + plan.problems[i];
  return plan;
}

} // namespace vendrel::cli
