#include "cli/LayoutImport.h"

#include "cli/CliError.h"
#include "cli/JsonInput.h"
#include "cli/LayoutExport.h"
#include "gamedata/LayoutRecords.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>

namespace vendrel::cli {

namespace {

using Json = nlohmann::json;

// A member's number: a plain number, a flag, or {"value": n}; nothing when it is none of them.
std::optional<std::uint32_t> memberNumber(const Json& member) {
  if (member.is_boolean())
    return member.get<bool>() ? 1U : 0U;
  const Json& value = member.is_object() && member.contains("value") ? member["value"] : member;
  if (!value.is_number_unsigned())
    return std::nullopt;
  const auto number = value.get<std::uint64_t>();
  if (number > 0xFFFFFFFFU)
    return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

// An entry's member of 16 bits; past 0xFFFF when it is missing or no such number.
std::uint32_t halfwordMember(const Json& entry, const char* key) {
  if (!entry.is_object() || !entry.contains(key))
    return 0x10000;
  return memberNumber(entry[key]).value_or(0x10000);
}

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
    for (const Field& field : fields) {
      const auto member = object.find(std::string(field.key));
      if (member == object.end())
        continue;
      const std::optional<std::uint32_t> value = memberNumber(*member);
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
    for (const Json& entry : slots) {
      const std::optional<std::uint32_t> slot =
          entry.is_object() && entry.contains("slot") ? memberNumber(entry["slot"]) : std::nullopt;
      if (!slot || *slot < 1 || *slot > static_cast<std::uint32_t>(layout.evolutionsPerSpecies)) {
        problems.push_back(source + ": an evolution without a slot from 1 to " +
                           std::to_string(layout.evolutionsPerSpecies));
        continue;
      }
      setFields(entry, evolutionFields,
                block.subspan((*slot - 1) * std::size_t{evolutionEntrySize}, evolutionEntrySize),
                "evolution " + std::to_string(*slot));
    }
  }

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
      entries.push_back({static_cast<std::uint16_t>(move), static_cast<std::uint16_t>(level)});
    }
    return entries;
  }
};

// The bytes of a record that differ from what the ROM holds.
void addChanged(std::int64_t offset, std::span<const std::uint8_t> before,
                std::span<const std::uint8_t> after, std::vector<GuardedByte>& bytes) {
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
    if (before[i] != after[i])
      bytes.push_back({offset + static_cast<std::int64_t>(i), before[i], after[i]});
}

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

LayoutImport
planLayoutImport(OpenedRom& opened,
                 const std::vector<std::pair<std::filesystem::path, nlohmann::json>>& documents) {
  const RomLayout& layout = opened.layout;
  LayoutImport plan;
  if (!layout.refusals.empty())
    throw CliError(opened.path, "its layout cannot be written: " + layout.refusals.front());
  const LayoutTableStarts starts = layoutStarts(opened);
  const std::vector<Field> baseStats = baseStatsFieldsOf(layout);
  const std::vector<Field> tmHm = tmHmFieldsOf(layout);
  const std::vector<Field> tutor = tutorFieldsOf(layout);
  std::map<int, bool> changed; // every species named, true when a byte of it changes
  for (const auto& [file, document] : documents) {
    const Json* list =
        document.is_object() && document.contains("species") ? &document["species"] : nullptr;
    if (list == nullptr || !list->is_array()) {
      plan.problems.push_back(file.string() + ": no species list");
      continue;
    }
    for (const Json& json : *list) {
      const std::optional<std::uint32_t> id =
          json.is_object() && json.contains("id") ? memberNumber(json["id"]) : std::nullopt;
      if (!id || *id >= static_cast<std::uint32_t>(layout.speciesCount)) {
        plan.problems.push_back(file.string() + ": a species without an id below " +
                                std::to_string(layout.speciesCount));
        continue;
      }
      const int species = static_cast<int>(*id);
      if (!changed.emplace(species, false).second) {
        plan.problems.push_back(file.string() + ": species " + std::to_string(species) +
                                " appears twice in the import");
        continue;
      }
      Planner planner{layout, file.string() + ": species " + std::to_string(species),
                      plan.problems};
      LayoutSpecies record;
      try {
        record = readLayoutSpecies(*opened.rom, layout, starts, species);
      } catch (const GameDataError& error) {
        throw CliError(opened.path, error.what());
      }
      const std::size_t before = plan.bytes.size();
      const auto edit = [&](const char* member, std::optional<std::vector<std::uint8_t>>& bytes,
                            std::int64_t offset, const auto& apply) {
        if (!json.contains(member) || json[member].is_null())
          return;
        if (!bytes) {
          plan.problems.push_back(planner.source + ": its " + member + " record does not read");
          return;
        }
        std::vector<std::uint8_t> edited = *bytes;
        apply(json[member], std::span<std::uint8_t>(edited));
        addChanged(offset, *bytes, edited, plan.bytes);
      };
      edit("baseStats", record.baseStats, layoutBaseStatsOffset(starts, species),
           [&](const Json& object, std::span<std::uint8_t> bytes) {
             planner.setFields(object, baseStats, bytes, "baseStats");
           });
      edit("evolutions", record.evolutions, layoutEvolutionOffset(layout, starts, species, 0),
           [&](const Json& slots, std::span<std::uint8_t> bytes) {
             planner.setEvolutions(slots, bytes);
           });
      edit("tmhm", record.tmHm, layoutTmHmOffset(layout, starts, species),
           [&](const Json& object, std::span<std::uint8_t> bytes) {
             planner.setFields(object, tmHm, bytes, "tmhm");
           });
      if (const auto tutorAt = layoutTutorOffset(layout, starts, species))
        edit("tutor", record.tutor, *tutorAt,
             [&](const Json& object, std::span<std::uint8_t> bytes) {
               planner.setFields(object, tutor, bytes, "tutor");
             });
      if (json.contains("learnset") && json["learnset"].is_object() &&
          json["learnset"].contains("moves") && !json["learnset"]["moves"].is_null()) {
        const std::optional<std::vector<LearnsetEntry>> entries =
            planner.learnset(json["learnset"]["moves"]);
        if (entries && (!record.learnsetRead || *entries != record.learnset)) {
          std::string why;
          const std::optional<std::vector<std::uint8_t>> encoded =
              record.learnsetRead ? encodeLearnsetInPlace(layout, record, *entries, why)
                                  : std::nullopt;
          if (!encoded) {
            plan.problems.push_back(planner.source + ": the learnset cannot be written where it " +
                                    "lies" + (why.empty() ? std::string() : ": " + why));
          } else {
            const std::int64_t start = std::int64_t{*record.learnsetPointer} - cartridgeAddress;
            std::vector<std::uint8_t> old(encoded->size());
            try {
              opened.rom->read(start, old);
            } catch (const GameDataError& error) {
              throw CliError(opened.path, error.what());
            }
            addChanged(start, old, *encoded, plan.bytes);
          }
        }
      }
      if (plan.bytes.size() != before)
        changed[species] = true;
    }
  }
  for (const auto& [species, bytesChanged] : changed)
    if (bytesChanged)
      plan.changedSpecies.push_back(species);
  return plan;
}

} // namespace vendrel::cli
