// The export's JSON document read into the editor, every member by its JSON Pointer.

#include "cli/FurtherImport.h"
#include "cli/ImportEdits.h"

#include "cli/JsonInput.h"
#include "cli/ShownText.h"
#include "cli/ValueText.h"

#include <algorithm>

namespace vendrel::cli {

namespace {

using Json = nlohmann::json;

// The number or name a JSON value gives, checked by `check` as a cell's text is: a number's
// digits, a string, a flag's true or false, or the "value" of a coded value.
template <class Check>
std::optional<std::uint32_t> checkedJson(SpeciesEditor& editor, const Json& json, bool flag,
                                         const Where& where, const Check& check) {
  if (json.is_null())
    return std::nullopt;
  if (json.is_object()) {
    for (const auto& [key, member] : json.items())
      if (key != "value" && key != "name" && key != "kind")
        editor.addProblem(jsonPointer(where.text(), key) + ": is no member of a coded value");
    if (!json.contains("value")) {
      editor.addProblem(where.text() + ": a coded value needs its \"value\"");
      return std::nullopt;
    }
    const std::string valueAt = jsonPointer(where.text(), "value");
    return checkedJson(editor, json["value"], flag, valueAt, check);
  }
  if (json.is_boolean() && flag)
    return json.get<bool>() ? 1 : 0;
  if (json.is_number_unsigned())
    return check(std::to_string(json.get<std::uint64_t>()), where);
  if (json.is_string())
    return check(json.get<std::string>(), where);
  editor.addProblem(
      where.text() + ": " + shownText(json.dump(-1, ' ', false, Json::error_handler_t::replace)) +
      " is not " + (json.is_number() ? "a whole number from 0 on" : "a number or a name"));
  return std::nullopt;
}

} // namespace

std::optional<std::uint32_t> SpeciesEditor::jsonValue(const Json& json, const Field& field,
                                                      std::uint32_t current, std::uint32_t method,
                                                      const Where& where,
                                                      std::string_view valueWord) {
  return checkedJson(*this, json, field.coding == Coding::Flag, where,
                     [&](std::string_view text, const Where& at) {
                       return value(text, field, current, method, at, valueWord);
                     });
}

std::optional<std::uint32_t> SpeciesEditor::jsonNumber(const Json& json, std::uint32_t lowest,
                                                       std::uint32_t highest, std::uint32_t current,
                                                       std::string_view what, const Where& where) {
  return checkedJson(*this, json, false, where, [&](std::string_view text, const Where& at) {
    return number(text, nullptr, nullptr, lowest, highest, current, what, at);
  });
}

void SpeciesEditor::checkJsonGame(const std::string& place, const Json& game) {
  const RomHeader& header = game_.header;
  checkGame(place, game.is_object() && game.contains("code") && game.contains("version") &&
                       game["code"] == header.gameCode && game["version"] == header.version);
}

void SpeciesEditor::readJson(const std::filesystem::path& file, const Json& document) {
  const std::string path = file.string();
  if (!document.is_object() || !document.contains("species") || !document["species"].is_array()) {
    addProblem(path + ": is no document of an export (an object with a \"species\" list)");
    return;
  }
  for (const auto& [key, member] : document.items()) {
    if (key == "game") {
      checkJsonGame(path + ": /game", member);
    } else if (key != "species" && key != "names" && key != "machines") {
      addProblem(path + ": " + jsonPointer("", key) + ": is no member of an export's document");
    }
  }
  const Json& species = document["species"];
  for (std::size_t i = 0; i < species.size(); ++i) {
    ++rows_;
    readJsonSpecies(path, species[i], "/species/" + std::to_string(i));
  }
}

void SpeciesEditor::readJsonSpecies(const std::string& file, const Json& entry,
                                    const std::string& pointer) {
  const std::string at = file + ": " + pointer;
  if (!entry.is_object() || !entry.contains("id") || !entry.contains("name") ||
      !entry["name"].is_string()) {
    addProblem(at + ": a species needs its \"id\" and \"name\"");
    return;
  }
  const Json& id = entry["id"];
  const std::string idText = id.is_number_unsigned()
                                 ? std::to_string(id.get<std::uint64_t>())
                                 : id.dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string idAt = at + "/id", nameAt = at + "/name";
  SpeciesRecord* const species =
      speciesOfRow(idText, entry["name"].get<std::string>(), idAt, nameAt);
  if (species == nullptr)
    return;
  const auto where = [&](const std::string& key) {
    return file + ": " + jsonPointer(pointer, key);
  };
  // A species once among the documents; each record it gives once among all the files.
  if (!claim(wholeSpecies, species->id, 0, at))
    return;

  for (const auto& [key, member] : entry.items()) {
    if (key == "id" || key == "name" || key == "placeholder" || key == "unreadable" ||
        member.is_null())
      continue;
    const Sheet* const sheet = sheetOfMember(key);
    if (key == "nationalDex") {
      const std::size_t index = static_cast<std::size_t>(species->id);
      const bool same = index < names_.nationalDex.size() && names_.nationalDex[index] &&
                        member == *names_.nationalDex[index];
      if (!same)
        addProblem(where(key) + ": the national dex number comes from the game's own table "
                                "and is not changed by an import");
    } else if (sheet == nullptr && further_ != nullptr &&
               further_->readJson(key, member, species->id, where(key))) {
      continue; // a further table's member, read by its own editor
    } else if (sheet == nullptr) {
      addProblem(where(key) + ": is no member of a species");
    } else if (sheet->rows == SheetRows::PerListEntry ? member.is_object()
               : sheet->rows == SheetRows::PerSlot
                   ? member.is_array() && member.size() <= static_cast<std::size_t>(sheet->slots())
                   : member.is_object()) {
      if (sheet->rows == SheetRows::PerListEntry)
        readJsonLearnset(file, *sheet, *species, member, jsonPointer(pointer, key));
      else
        readJsonRecord(file, *sheet, *species, member, jsonPointer(pointer, key));
    } else {
      addProblem(where(key) + ": is not what the export writes there (" +
                 (sheet->rows == SheetRows::PerSlot
                      ? "a list of at most " + std::to_string(sheet->slots()) + " entries"
                      : std::string("an object")) +
                 ")");
    }
  }
}

void SpeciesEditor::readJsonRecord(const std::string& file, const Sheet& sheet,
                                   SpeciesRecord& species, const Json& member,
                                   const std::string& here) {
  const SpeciesRecord& read = original_[static_cast<std::size_t>(species.id)];
  const int kind = sheetIndex(sheet);
  const std::string recordName(sheet.recordName);
  const auto at = [&](const std::string& pointer, const std::string& name) {
    return file + ": " + jsonPointer(pointer, name);
  };
  // The fields of one slot (or of the whole record) given by an object.
  const auto readFields = [&](const Json& object, int slot, const std::string& objectAt) {
    for (const auto& [name, value] : object.items()) {
      const Field* const field = sheet.fieldOfKey(name);
      if (field == nullptr) {
        if (!(sheet.rows == SheetRows::PerSlot && name == "slot"))
          addProblem(at(objectAt, name) + ": is no " + recordName + " field");
        continue;
      }
      if (sheet.rows == SheetRows::PerSlot)
        continue; // each slot's fields in the table's order, below: the method first
      if (const auto given =
              jsonValue(value, *field, sheet.value(read, 0, *field), 0, at(objectAt, name)))
        sheet.set(species, slot, *field, *given);
    }
    if (sheet.rows != SheetRows::PerSlot)
      return;
    for (const Field& field : sheet.table->fields) {
      const std::string fieldKey(field.key);
      if (!object.contains(fieldKey))
        continue;
      const std::uint32_t method = sheet.value(species, slot, sheet.table->fields[0]);
      if (const auto given = jsonValue(object[fieldKey], field, sheet.value(read, slot, field),
                                       method, at(objectAt, fieldKey)))
        sheet.set(species, slot, field, *given);
    }
  };

  if (sheet.rows != SheetRows::PerSlot) {
    if (!claim(kind, species.id, 0, file + ": " + here) ||
        !recordRead(read, sheet.record(read).has_value(), sheet.recordName, file + ": " + here))
      return;
    readFields(member, 0, here);
    return;
  }
  if (!recordRead(read, sheet.record(read).has_value(), sheet.recordName, file + ": " + here))
    return;
  for (std::size_t i = 0; i < member.size(); ++i) {
    const Json& slotJson = member[i];
    const std::string slotAt = here + "/" + std::to_string(i);
    if (!slotJson.is_object()) {
      addProblem(file + ": " + slotAt + ": is no " + recordName + " entry");
      continue;
    }
    const int slot = static_cast<int>(i);
    if (!claim(kind, species.id, static_cast<std::uint32_t>(i + 1), file + ": " + slotAt))
      continue;
    if (slotJson.contains("slot") && slotJson["slot"] != slot + 1)
      addProblem(file + ": " + slotAt + "/slot: entry " + std::to_string(i) +
                 " of the list is slot " + std::to_string(slot + 1));
    readFields(slotJson, slot, slotAt);
  }
}

void SpeciesEditor::readJsonLearnset(const std::string& file, const Sheet& sheet,
                                     SpeciesRecord& species, const Json& member,
                                     const std::string& here) {
  const SpeciesRecord& read = original_[static_cast<std::size_t>(species.id)];
  const int kind = sheetIndex(sheet);
  const std::vector<const SheetColumn*> entryColumns = sheet.entryColumns();
  for (const auto& [name, value] : member.items()) {
    const std::string memberAt = file + ": " + jsonPointer(here, name);
    if (name == "pointer") {
      if (!value.is_null() && !(read.learnsetPointer && value == *read.learnsetPointer))
        addProblem(memberAt + ": the learnset pointer is set by the import itself "
                              "(see --repoint), not by the document");
    } else if (name == "moves") {
      if (value.is_null())
        continue;
      if (!value.is_array()) {
        addProblem(memberAt + ": is no list of moves");
        continue;
      }
      std::vector<LearnsetRow> rows;
      bool good = true;
      for (std::size_t i = 0; i < value.size() && good; ++i) {
        const Json& move = value[i];
        const std::string moveAt = memberAt + "/" + std::to_string(i);
        const bool known = i < read.learnset.size();
        LearnsetRow row{static_cast<std::uint32_t>(i + 1),
                        std::vector<std::optional<std::uint32_t>>(entryColumns.size()), moveAt, 0};
        if (!move.is_object()) {
          addProblem(moveAt + ": is no learnset move (an object with level and move)");
          good = false;
          break;
        }
        if (!claim(kind, species.id, static_cast<std::uint32_t>(i + 1), moveAt)) {
          good = false;
          break;
        }
        for (const auto& [part, partValue] : move.items()) {
          const std::string partAt = jsonPointer(moveAt, part);
          const std::string_view key = part;
          const auto column =
              std::find_if(entryColumns.begin(), entryColumns.end(),
                           [key](const SheetColumn* entry) { return entry->field->key == key; });
          if (column == entryColumns.end()) {
            addProblem(partAt + ": is no member of a learnset move");
            continue;
          }
          const Field& field = *(*column)->field;
          std::optional<std::uint32_t>& given =
              row.values[static_cast<std::size_t>(column - entryColumns.begin())];
          given = jsonValue(partValue, field, known ? entryValue(field, read.learnset[i]) : noValue,
                            0, partAt, (*column)->valueWord);
          if (!partValue.is_null() && !given)
            good = false;
        }
        rows.push_back(row);
      }
      if (good)
        applyLearnset(sheet, species, std::move(rows), memberAt);
    } else {
      addProblem(memberAt + ": is no member of a learnset");
    }
  }
}

} // namespace vendrel::cli
