// The JSON document of another layout read into its edits, every value by its JSON Pointer,
// with the checks of the clean document's values.

#include "cli/LayoutImportJson.h"

#include "cli/JsonInput.h"
#include "cli/LayoutExport.h"
#include "cli/SheetSchema.h"
#include "cli/ShownText.h"
#include "gamedata/RomLayout.h"

#include <span>

namespace vendrel::cli {

namespace {

// The bytes of evolution slot `slot` of a block.
std::span<std::uint8_t> slotBytes(std::vector<std::uint8_t>& block, std::size_t slot) {
  // The slot must lie within the block, since subspan does not check its range; the length limit
  // that readSpecies sets on the evolutions list keeps it so.
  return std::span<std::uint8_t>(block).subspan(slot * evolutionEntrySize, evolutionEntrySize);
}

// A member without a sheet goes by its own key, so that messages have a name for it either way.
std::string recordName(std::string_view member) {
  const Sheet* const sheet = sheetOfMember(member);
  return sheet != nullptr ? std::string(sheet->recordName) : std::string(member);
}

// Whether the document's `game.layout` gives this ROM's shapes; the species count may differ,
// since each species id is checked against this ROM's own.
bool sameShapes(const JsonValue& given, const RomLayout& layout) {
  if (!given.isObject())
    return false;
  // The walk goes over this ROM's own keys: one that the document lacks is a mismatch, while one
  // that only the document has is not looked at. Values are compared as dumped text.
  const nlohmann::ordered_json own = layoutJson(layout);
  for (const auto& [key, value] : own.items()) {
    if (key == "speciesCount")
      continue;
    const std::optional<JsonValue> member = given.find(key);
    if (!member || member->dump() != value.dump())
      return false;
  }
  return true;
}

} // namespace

LayoutJsonReader::LayoutJsonReader(LayoutEdits& edits, SpeciesEditor& checks)
    : edits_(edits), checks_(checks), layoutChecks_(edits, checks) {
  const RomLayout& layout = edits.layout();
  baseStats_ = {baseStatsFieldsOf(layout), {}, recordName("baseStats")};
  evolution_ = {{evolutionFields.begin(), evolutionFields.end()}, {}, recordName("evolutions")};
  tmHm_ = {tmHmFieldsOf(layout), {}, recordName("tmhm")};
  tutor_ = {tutorFieldsOf(layout), {}, "tutor"};
  // Indexing comes last, once each field list has its final contents, because byKey holds pointers
  // into that list. Changing or reassigning the list afterwards would leave them dangling.
  for (Record* record : {&baseStats_, &evolution_, &tmHm_, &tutor_})
    index(*record);
}

void LayoutJsonReader::index(Record& record) {
  // The map's keys are views, so the text of each field's key must outlive the record. Of two
  // fields with the same key, emplace would keep the first.
  for (const Field& field : record.fields)
    record.byKey.emplace(field.key, &field);
}

void LayoutJsonReader::read(const std::filesystem::path& file, const JsonValue& document) {
  const std::string path = file.string();
  const std::optional<JsonValue> species = document.find("species");
  if (!species || !species->isArray()) {
    checks_.addProblem(path + ": is no document of an export (an object with a \"species\" list)");
    return;
  }
  // An unknown member is recorded as a problem without ending the read, so one run can report it
  // together with the problems of the species. The "names" and "machines" members are accepted but
  // not read here.
  for (const JsonValue member : document) {
    const std::string_view key = member.key();
    if (key == "game")
      readGame(path, member);
    else if (key != "species" && key != "names" && key != "machines")
      checks_.addProblem(path + ": " + jsonPointer("", key) +
                         ": is no member of an export's document");
  }
  for (std::size_t i = 0; i < species->size(); ++i) {
    // An entry is counted before it is checked, so refused entries count as well.
    ++checks_.rows_;
    readSpecies(path, (*species)[i], "/species/" + std::to_string(i));
  }
}

// A mismatch is only recorded here: the species are still gone through afterwards, and their
// problems join this one.
void LayoutJsonReader::readGame(const std::string& file, const JsonValue& game) {
  checks_.checkJsonGame(file + ": /game", game);
  const RomLayout& layout = edits_.layout();
  const std::string advice = "; export this ROM for a document of its layout";
  const std::optional<JsonValue> given = game.find("layout");
  if (!given)
    checks_.addProblem(file + ": /game: without a \"layout\" the document is of the clean " +
                       "layout, and this ROM's layout differs (" + layoutText(layout) + ")" +
                       advice);
  else if (!sameShapes(*given, layout))
    checks_.addProblem(file + ": /game/layout: the document is of another layout than this " +
                       "ROM's (" + layoutText(layout) + ")" + advice);
}

void LayoutJsonReader::readSpecies(const std::string& file, const JsonValue& entry,
                                   const std::string& pointer) {
  const std::string at = file + ": " + pointer;
  const std::optional<JsonValue> idJson = entry.find("id"), name = entry.find("name");
  if (!idJson || !name || !name->isString()) {
    checks_.addProblem(at + ": a species needs its \"id\" and \"name\"");
    return;
  }
  // An id that is no unsigned number is passed on as its JSON text, which leaves it to
  // speciesIdOfRow to judge it against the name.
  const std::string idText =
      idJson->isUnsigned() ? std::to_string(idJson->unsignedValue()) : idJson->dump();
  const std::string idAt = at + "/id", nameAt = at + "/name";
  const std::optional<int> id = checks_.speciesIdOfRow(idText, name->string(), idAt, nameAt);
  // A species once among the documents.
  if (!id || !checks_.claim(SpeciesEditor::wholeSpecies, *id, 0, at))
    return;
  // Only a valid id that has been claimed gets this far. The order matters because naming a
  // species here reads it from the ROM, which can throw.
  LayoutEdited& species = edits_.species(*id);
  const RomLayout& layout = edits_.layout();
  // A null member counts as left out and keeps the ROM's value. The id and name were already
  // checked above, and "placeholder" and "unreadable" carry nothing to edit.
  for (const JsonValue member : entry) {
    const std::string_view key = member.key();
    if (key == "id" || key == "name" || key == "placeholder" || key == "unreadable" ||
        member.isNull())
      continue;
    const std::string memberPointer = jsonPointer(pointer, key);
    const std::string memberAt = file + ": " + memberPointer;
    const bool list = key == "evolutions";
    // In a layout without tutor rows, "tutor" is no record and ends up reported as an unknown
    // member.
    const bool record = key == "baseStats" || key == "tmhm" || key == "learnset" ||
                        (key == "tutor" && layout.tutorRowSize > 0);
    // The order of the branches matters: unknown keys and wrong shapes are turned away first, so
    // the readers further down can count on an object, or on an array that fits the species'
    // evolution slots. With five slots, a list of six is refused whole, while a list of three goes
    // on and leaves the last two slots alone.
    if (key == "nationalDex") {
      checks_.nationalDexKept(
          *id, member.isUnsigned() ? std::to_string(member.unsignedValue()) : member.dump(),
          memberAt);
    } else if (!list && !record) {
      checks_.addProblem(memberAt + ": is no member of a species");
    } else if (list ? !member.isArray() ||
                          member.size() > static_cast<std::size_t>(layout.evolutionsPerSpecies)
                    : !member.isObject()) {
      checks_.addProblem(
          memberAt + ": is not what the export writes there (" +
          (list ? "a list of at most " + std::to_string(layout.evolutionsPerSpecies) + " entries"
                : std::string("an object")) +
          ")");
    } else if (list) {
      readEvolutions(file, species, member, memberPointer);
    } else if (key == "learnset") {
      readLearnset(file, species, member, memberPointer);
    } else if (key == "baseStats") {
      readRecord(file, baseStats_, *id, species.read.baseStats, species.edited.baseStats, member,
                 memberPointer);
    } else if (key == "tmhm") {
      readRecord(file, tmHm_, *id, species.read.tmHm, species.edited.tmHm, member, memberPointer);
    } else {
      // Only "tutor" can be left here, since the other record keys have their own branches above.
      readRecord(file, tutor_, *id, species.read.tutor, species.edited.tutor, member,
                 memberPointer);
    }
  }
}

void LayoutJsonReader::readRecord(const std::string& file, const Record& record, int id,
                                  const std::optional<std::vector<std::uint8_t>>& read,
                                  std::optional<std::vector<std::uint8_t>>& edited,
                                  const JsonValue& member, const std::string& here) {
  // Both blocks are dereferenced below, so both must be present: one supplies the ROM's value and
  // the other takes the new one.
  if (!checks_.recordRead(id, read && edited, record.name, file + ": " + here))
    return;
  for (const JsonValue value : member) {
    const std::string_view key = value.key();
    const std::string at = file + ": " + jsonPointer(here, key);
    const auto field = record.byKey.find(key);
    if (field == record.byKey.end()) {
      checks_.addProblem(at + ": is no " + record.name + " field");
      continue;
    }
    // The comparison value is decoded from the ROM's block, not from the edited one. The 0 stands
    // where readEvolutions passes the evolution method, which these records do not have. When no
    // value comes back, the field stays as it was.
    if (const std::optional<std::uint32_t> given =
            checks_.jsonValue(value, *field->second, decodeField(*field->second, *read), 0, at))
      encodeField(*field->second, *given, *edited);
  }
}

void LayoutJsonReader::readEvolutions(const std::string& file, LayoutEdited& species,
                                      const JsonValue& member, const std::string& here) {
  if (!checks_.recordRead(species.read.id, species.read.evolutions && species.edited.evolutions,
                          evolution_.name, file + ": " + here))
    return;
  for (std::size_t slot = 0; slot < member.size(); ++slot) {
    const JsonValue entry = member[slot];
    const std::string slotAt = file + ": " + here + "/" + std::to_string(slot);
    if (!entry.isObject()) {
      checks_.addProblem(slotAt + ": is no " + evolution_.name + " entry");
      continue;
    }
    // The "slot" member is optional and only confirms the place, which the list order decides: the
    // entry at index 0 must say slot 1. Slots therefore cannot be swapped by renumbering them.
    if (const std::optional<JsonValue> given = entry.find("slot");
        given && !given->sameNumber(static_cast<std::int64_t>(slot + 1)))
      checks_.addProblem(slotAt + "/slot: entry " + std::to_string(slot) + " of the list is slot " +
                         std::to_string(slot + 1));
    // Unknown keys need a pass of their own, because the loop further down goes by the known
    // fields and would not come across them.
    for (const JsonValue value : entry)
      if (value.key() != "slot" && evolution_.byKey.count(value.key()) == 0)
        checks_.addProblem(jsonPointer(slotAt, value.key()) + ": is no " + evolution_.name +
                           " field");
    // Both spans are views into the species' blocks, so encoding through the second one changes
    // the edits directly.
    const std::span<std::uint8_t> read = slotBytes(*species.read.evolutions, slot);
    const std::span<std::uint8_t> edited = slotBytes(*species.edited.evolutions, slot);
    // The method first: the parameter is read by the method the entry gives.
    for (const Field& field : evolution_.fields) {
      const std::optional<JsonValue> value = entry.find(field.key);
      if (!value)
        continue;
      const std::string at = jsonPointer(slotAt, field.key);
      // Decoded anew for each field, from the edited block: if the ROM has method 4 and the entry
      // gives 7, the parameter is checked under 7. An entry without a method has its parameter
      // checked under the one already in the block. This relies on evolutionFields starting with
      // the method.
      const std::uint32_t method = decodeField(evolutionFields[0], edited);
      if (const std::optional<std::uint32_t> given =
              checks_.jsonValue(*value, field, decodeField(field, read), method, at))
        encodeField(field, *given, edited);
    }
  }
}

void LayoutJsonReader::readLearnset(const std::string& file, LayoutEdited& species,
                                    const JsonValue& member, const std::string& here) {
  const LayoutSpecies& read = species.read;
  for (const JsonValue value : member) {
    const std::string_view key = value.key();
    const std::string memberAt = file + ": " + jsonPointer(here, key);
    if (key == "pointer") {
      // The pointer is accepted when it is null or equals the ROM's, so an export passes with this
      // member untouched. If the ROM gave no pointer, only null passes.
      if (!value.isNull() && !(read.learnsetPointer && value.sameNumber(*read.learnsetPointer)))
        checks_.addProblem(memberAt + ": the learnset pointer is set by the import itself "
                                      "(see --repoint), not by the document");
      continue;
    }
    if (key != "moves") {
      checks_.addProblem(memberAt + ": is no member of a learnset");
      continue;
    }
    // Null keeps the ROM's list, unlike an empty array, which goes on to applyLearnset with no
    // rows.
    if (value.isNull())
      continue;
    if (!value.isArray()) {
      checks_.addProblem(memberAt + ": is no list of moves");
      continue;
    }
    // Rows are gathered for the whole list before the edits are touched, and a single bad one
    // clears the flag and keeps all of them out.
    std::vector<SpeciesEditor::LearnsetRow> rows;
    bool good = true;
    for (std::size_t i = 0; i < value.size() && good; ++i) {
      const JsonValue move = value[i];
      const std::string moveAt = memberAt + "/" + std::to_string(i);
      if (!move.isObject()) {
        checks_.addProblem(moveAt + ": is no learnset move (an object with level and move)");
        good = false;
        break;
      }
      // With ten entries in the ROM, index 9 still has an old value to compare with, while index
      // 10 is new and is checked against noValue.
      const bool known = i < read.learnset.size();
      // The row names its place as memberAt/i, memberAt outliving the rows.
      SpeciesEditor::LearnsetRow row{
          static_cast<std::uint32_t>(i + 1), {std::nullopt, std::nullopt}, &memberAt, i, true};
      for (const JsonValue partValue : move) {
        const std::string_view part = partValue.key();
        const std::string partAt = jsonPointer(moveAt, part);
        if (part != "level" && part != "move") {
          checks_.addProblem(partAt + ": is no member of a learnset move");
          // This does not clear the flag, so the other parts of the move are still read and
          // checked.
          continue;
        }
        // Level goes to index 0 and move to index 1, the order in which applyLearnset takes them
        // out again.
        std::optional<std::uint32_t>& given = row.values[part == "level" ? 0 : 1];
        // The upper bound depends on the learnset format, so a level of 110 is in range for 2-byte
        // words and out of range otherwise.
        if (part == "level")
          given = checks_.jsonNumber(partValue, 0, layoutChecks_.highestLevel(),
                                     known ? read.learnset[i].level : SpeciesEditor::noValue,
                                     "level", partAt);
        else
          given =
              checks_.jsonValue(partValue, layoutMoveField,
                                known ? read.learnset[i].move : SpeciesEditor::noValue, 0, partAt);
        // An empty result has two meanings. After a null it is a value left out, which
        // applyLearnset fills from the ROM or refuses at a new position; after anything else the
        // value was refused, and the list must not be applied.
        if (!partValue.isNull() && !given)
          good = false;
      }
      rows.push_back(row);
    }
    // The positions run from 1 without gaps here, because each index either adds its row or ends
    // the loop with the flag cleared.
    if (good)
      layoutChecks_.applyLearnset(read.id, std::move(rows), memberAt);
  }
}

} // namespace vendrel::cli
