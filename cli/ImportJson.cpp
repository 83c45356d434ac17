// The export's JSON document read into the editor, every member by its JSON Pointer, put into
// words only for a problem.

#include "cli/FurtherImport.h"
#include "cli/ImportEdits.h"

#include "cli/JsonInput.h"
#include "cli/ShownText.h"
#include "cli/ValueText.h"

#include <algorithm>
#include <charconv>

namespace vendrel::cli {

namespace {

// Declared ahead because the two templates call each other: checkedJson passes on what it can't
// take as a plain value, and checkedOtherJson hands the "value" it unwraps back.
template <class Check>
std::optional<std::uint32_t> checkedJson(SpeciesEditor& editor, const JsonValue& json, bool flag,
                                         std::uint32_t current, bool known, const Where& where,
                                         const Check& check);

// What checkedJson takes besides a plain value: the "value" of a coded value, its other members
// checked; any other value is refused. Out of the way of the plain values, which most are.
template <class Check>
[[gnu::noinline]] std::optional<std::uint32_t>
checkedOtherJson(SpeciesEditor& editor, const JsonValue& json, bool flag, std::uint32_t current,
                 bool known, const Where& where, const Check& check) {
  // In a coded value only "value" counts: "name" and "kind" are accepted unread, so editing them
  // alone changes nothing. An unknown member adds a problem, but the value is still read.
  if (json.isObject()) {
    std::optional<JsonValue> value;
    for (const JsonValue member : json) {
      const std::string_view key = member.key();
      if (key == "value")
        value = member;
      else if (key != "name" && key != "kind")
        editor.addProblem(Where(where, key).text() + ": is no member of a coded value");
    }
    if (!value) {
      editor.addProblem(where.text() + ": a coded value needs its \"value\"");
      return std::nullopt;
    }
    // The inner value takes the whole path again, so a null, a flag's true or false and a name
    // work here as they do bare. The temporary Where refers to `where` and lives until this call
    // returns, which is as long as the check needs it.
    return checkedJson(editor, *value, flag, current, known, Where(where, "value"), check);
  }
  // Arrays end here, as do true or false for a field that is no flag, and numbers that
  // isUnsigned() turned down.
  editor.addProblem(where.text() + ": " + shownText(json.dump()) + " is not " +
                    (json.isNumber() ? "a whole number from 0 on" : "a number or a name"));
  return std::nullopt;
}

// The number or name a JSON value gives, checked by `check` as a cell's text is: a number's
// digits, a string, a flag's true or false, or the "value" of a coded value. current: what the
// ROM holds, if `known`; a number equal to it passes every check, so it is taken as it is.
template <class Check>
std::optional<std::uint32_t> checkedJson(SpeciesEditor& editor, const JsonValue& json, bool flag,
                                         std::uint32_t current, bool known, const Where& where,
                                         const Check& check) {
  // Null counts as not given: no value and no problem. The empty result looks the same as a
  // refused value, so a caller that must tell them apart tests isNull() itself, as
  // readJsonLearnset does.
  if (json.isNull())
    return std::nullopt;
  // A flag's boolean skips `check`; for any other field it falls through to checkedOtherJson and
  // is refused.
  if (json.isBoolean() && flag)
    return json.boolean() ? 1 : 0;
  if (json.isUnsigned()) {
    if (known && json.unsignedValue() == current)
      return current;
    // The number's digits, checked as a cell's text is.
    char digits[24];
    // The longest 64-bit unsigned number has 20 digits, so the buffer is large enough and `error`
    // needs no test. to_chars writes no terminating zero, hence the view's length is taken from
    // `end`.
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, json.unsignedValue());
    return check(std::string_view(digits, static_cast<std::size_t>(end - digits)), where);
  }
  if (json.isString())
    return check(json.string(), where);
  return checkedOtherJson(editor, json, flag, current, known, where, check);
}

} // namespace

// Checks a JSON value by value(), the way a cell is checked. A current of noValue means the ROM
// holds nothing here, which turns off the shortcut for equal numbers; otherwise a given 4294967295
// would pass unchecked. The parameter is called json because the name `value` would hide the
// member function the lambda calls.
std::optional<std::uint32_t> SpeciesEditor::jsonValue(const JsonValue& json, const Field& field,
                                                      std::uint32_t current, std::uint32_t method,
                                                      const Where& where,
                                                      std::string_view valueWord) {
  return checkedJson(*this, json, field.coding == Coding::Flag, current, current != noValue, where,
                     [&](std::string_view text, const Where& at) {
                       return value(text, field, current, method, at, valueWord);
                     });
}

// As jsonValue, but for a plain number: no name lists are passed to number(), and true or false is
// refused because flag is false.
std::optional<std::uint32_t> SpeciesEditor::jsonNumber(const JsonValue& json, std::uint32_t lowest,
                                                       std::uint32_t highest, std::uint32_t current,
                                                       std::string_view what, const Where& where) {
  return checkedJson(*this, json, false, current, current != noValue, where,
                     [&](std::string_view text, const Where& at) {
                       return number(text, nullptr, nullptr, lowest, highest, current, what, at);
                     });
}

// A missing code or version, or a code that is no string, counts as another game just as a
// differing one does; checkGame gets the single verdict.
void SpeciesEditor::checkJsonGame(const std::string& place, const JsonValue& game) {
  const RomHeader& header = game_.header;
  const std::optional<JsonValue> code = game.find("code"), version = game.find("version");
  checkGame(place, code && version && code->isString() && code->string() == header.gameCode &&
                       version->sameNumber(header.version));
}

void SpeciesEditor::readJson(const std::filesystem::path& file, const JsonValue& document) {
  const std::string path = file.string();
  const std::optional<JsonValue> species = document.find("species");
  // Without a species list nothing else of the document is looked at, so a wrong file gives this
  // one problem instead of one for each member.
  if (!species || !species->isArray()) {
    addProblem(path + ": is no document of an export (an object with a \"species\" list)");
    return;
  }
  // The top-level members are checked before any species is read. "names" and "machines" are
  // accepted but not read, and an unknown member adds a problem without stopping the import.
  for (const JsonValue member : document) {
    const std::string_view key = member.key();
    if (key == "game") {
      checkJsonGame(path + ": /game", member);
    } else if (key != "species" && key != "names" && key != "machines") {
      addProblem(path + ": " + jsonPointer("", key) + ": is no member of an export's document");
    }
  }
  for (std::size_t i = 0; i < species->size(); ++i) {
    // Counted before the species is checked, so refused ones are in rows() too. The second species
    // of a.json gets the place "a.json: /species/1".
    ++rows_;
    readJsonSpecies((*species)[i], path + ": /species/" + std::to_string(i));
  }
}

void SpeciesEditor::readJsonSpecies(const JsonValue& entry, const std::string& at) {
  const std::optional<JsonValue> id = entry.find("id"), name = entry.find("name");
  if (!id || !name || !name->isString()) {
    addProblem(at + ": a species needs its \"id\" and \"name\"");
    return;
  }
  // An id that is no unsigned number goes on as its JSON text, so speciesOfRow judges it as it
  // would a cell's text.
  const std::string idText = id->isUnsigned() ? std::to_string(id->unsignedValue()) : id->dump();
  const Where here(at);
  SpeciesRecord* const species =
      speciesOfRow(idText, name->string(), Where(here, "id"), Where(here, "name"));
  if (species == nullptr)
    return;
  // A species once among the documents; each record it gives once among all the files.
  if (!claim(wholeSpecies, species->id, 0, at))
    return;

  // A null member is passed over like an absent one, so it changes nothing in the species.
  for (const JsonValue member : entry) {
    const std::string_view key = member.key();
    if (key == "id" || key == "name" || key == "placeholder" || key == "unreadable" ||
        member.isNull())
      continue;
    const Where where(here, key);
    const Sheet* const sheet = sheetOfMember(key);
    // The number may be given but must equal the one in the game's table; a species without an
    // entry there can't match, so any number for it is a problem.
    if (key == "nationalDex") {
      const std::size_t index = static_cast<std::size_t>(species->id);
      const bool same = index < names_.nationalDex.size() && names_.nationalDex[index] &&
                        member.sameNumber(*names_.nationalDex[index]);
      if (!same)
        addProblem(where.text() + ": the national dex number comes from the game's own table "
                                  "and is not changed by an import");
    } else if (sheet == nullptr && further_ != nullptr &&
               further_->readJson(key, member, species->id, at)) {
      continue; // a further table's member, read by its own editor
    } else if (sheet == nullptr) {
      addProblem(where.text() + ": is no member of a species");
    } else if (sheet->rows == SheetRows::PerListEntry ? member.isObject()
               : sheet->rows == SheetRows::PerSlot
                   ? member.isArray() && member.size() <= static_cast<std::size_t>(sheet->slots())
                   : member.isObject()) {
      // The member has the shape its sheet needs. A slot list may be shorter than slots(): the
      // slots it leaves out stay as they are.
      if (sheet->rows == SheetRows::PerListEntry)
        readJsonLearnset(*sheet, *species, member, at, where);
      else
        readJsonRecord(*sheet, *species, member, at, where);
    } else {
      addProblem(where.text() + ": is not what the export writes there (" +
                 (sheet->rows == SheetRows::PerSlot
                      ? "a list of at most " + std::to_string(sheet->slots()) + " entries"
                      : std::string("an object")) +
                 ")");
    }
  }
}

void SpeciesEditor::readJsonRecord(const Sheet& sheet, SpeciesRecord& species,
                                   const JsonValue& member, const std::string& at,
                                   const Where& here) {
  // Values are compared with this untouched record, while the changes go into `species`. Its id
  // must be a valid index into original_.
  const SpeciesRecord& read = original_[static_cast<std::size_t>(species.id)];
  const int kind = sheetIndex(sheet);
  const std::string recordName(sheet.recordName);
  // The fields of one slot (or of the whole record) given by an object.
  const std::vector<const Field*>& byKey = fieldsByKey(sheet);
  const std::span<const Field> fields = sheet.table->fields;
  // A slot's members by the position of their field in the table.
  std::vector<std::optional<JsonValue>> slotValues;
  // The bytes of one slot (or of the whole record), as Sheet::value and Sheet::set take them.
  const auto slotBytes = [&](auto bytes, int slot) {
    // A slotSize of 0 means the record is one piece. Otherwise slot 2 of size 8 is bytes 16 to 23.
    // The parameter is auto so that both the read-only and the writable span fit.
    return sheet.slotSize == 0 ? bytes
                               : bytes.subspan(static_cast<std::size_t>(slot) * sheet.slotSize,
                                               static_cast<std::size_t>(sheet.slotSize));
  };
  const auto readFields = [&](const JsonValue& object, int slot, const Where& objectAt) {
    // Cleared for each slot, or a field given for one slot would be applied to the next slot that
    // leaves it out.
    if (sheet.rows == SheetRows::PerSlot)
      slotValues.assign(fields.size(), std::nullopt);
    // Dereferenced without a test: both callers below pass recordRead first.
    const std::span<const std::uint8_t> readBytes = slotBytes(*sheet.record(read), slot);
    const std::span<std::uint8_t> editedBytes = slotBytes(sheet.record(species), slot);
    // The members come in the order of their keys, as the fields in byKey: one walk finds each,
    // most often the next one.
    auto next = byKey.begin();
    // With fields a, b, d and members b, c, d: b skips a and matches, c finds no field and leaves
    // `next` at d, and d matches at once. The walk only moves forward, so it depends on both sides
    // being sorted by key.
    for (const JsonValue value : object) {
      const std::string_view name = value.key();
      const Field* field = next != byKey.end() && (*next)->key == name ? *next : nullptr;
      if (field == nullptr) {
        while (next != byKey.end() && (*next)->key < name)
          ++next;
        field = next != byKey.end() && (*next)->key == name ? *next : nullptr;
      }
      if (field == nullptr) {
        // "slot" is no field of the table; the loop over the list below checks it against the
        // entry's position.
        if (!(sheet.rows == SheetRows::PerSlot && name == "slot"))
          addProblem(Where(objectAt, name).text() + ": is no " + recordName + " field");
        continue;
      }
      ++next; // the keys of one object differ
      if (sheet.rows == SheetRows::PerSlot) {
        // each slot's fields in the table's order, below: the method first
        slotValues[static_cast<std::size_t>(field - fields.data())] = value;
        continue;
      }
      // No value, from a null or a refused one, leaves the edited bytes as they were.
      if (const auto given =
              jsonValue(value, *field, decodeField(*field, readBytes), 0, Where(objectAt, name)))
        encodeField(*field, *given, editedBytes);
    }
    if (sheet.rows != SheetRows::PerSlot)
      return;
    // Applied in table order, whatever the order of the JSON keys, because the first field is the
    // method by which the others are checked.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!slotValues[i])
        continue;
      const Field& field = fields[i];
      // Decoded anew from the edited bytes for each field: once a new method is stored, the fields
      // after it are checked by that one. If the slot gives no method, this is the one already
      // there.
      const std::uint32_t method = decodeField(fields[0], editedBytes);
      if (const auto given = jsonValue(*slotValues[i], field, decodeField(field, readBytes), method,
                                       Where(objectAt, field.key)))
        encodeField(field, *given, editedBytes);
    }
  };

  // A whole record is claimed as part 0, the entries of a slot list as parts from 1 on.
  if (sheet.rows != SheetRows::PerSlot) {
    if (!claimMember(kind, species.id, 0, at, std::nullopt) ||
        !recordRead(read, sheet.record(read).has_value(), sheet.recordName, here))
      return;
    readFields(member, 0, here);
    return;
  }
  // Tested once before the loop, so an unread record gives one problem for the list, not one for
  // each slot.
  if (!recordRead(read, sheet.record(read).has_value(), sheet.recordName, here))
    return;
  for (std::size_t i = 0; i < member.size(); ++i) {
    const JsonValue slotJson = member[i];
    const Where slotAt = Where::element(here, i);
    // A bad entry is skipped alone; the later ones keep their slot numbers because the index
    // counts it.
    if (!slotJson.isObject()) {
      addProblem(slotAt.text() + ": is no " + recordName + " entry");
      continue;
    }
    const int slot = static_cast<int>(i);
    if (!claimMember(kind, species.id, static_cast<std::uint32_t>(i + 1), at, i))
      continue;
    // The position decides the slot, and "slot" may be left out. Entry 0 must say 1 if it says
    // anything; a mismatch adds a problem, and the fields are still read for the entry's position.
    if (const std::optional<JsonValue> given = slotJson.find("slot");
        given && !given->sameNumber(slot + 1))
      addProblem(slotAt.text() + "/slot: entry " + std::to_string(i) + " of the list is slot " +
                 std::to_string(slot + 1));
    readFields(slotJson, slot, slotAt);
  }
}

// Collects all the moves of the list as rows first and hands them to applyLearnset together, so a
// refused move keeps the whole list from being applied.
void SpeciesEditor::readJsonLearnset(const Sheet& sheet, SpeciesRecord& species,
                                     const JsonValue& member, const std::string& at,
                                     const Where& here) {
  const SpeciesRecord& read = original_[static_cast<std::size_t>(species.id)];
  const int kind = sheetIndex(sheet);
  const std::vector<const SheetColumn*> entryColumns = sheet.entryColumns();
  for (const JsonValue value : member) {
    const std::string_view name = value.key();
    const Where memberAt(here, name);
    if (name == "pointer") {
      // Null or the ROM's own pointer passes, so an unedited export reads without a problem. If
      // the ROM's pointer is not known, any number is refused.
      if (!value.isNull() && !(read.learnsetPointer && value.sameNumber(*read.learnsetPointer)))
        addProblem(memberAt.text() + ": the learnset pointer is set by the import itself "
                                     "(see --repoint), not by the document");
    } else if (name == "moves") {
      // Null leaves the learnset alone. An empty list is different: it goes on to applyLearnset
      // with no rows.
      if (value.isNull())
        continue;
      if (!value.isArray()) {
        addProblem(memberAt.text() + ": is no list of moves");
        continue;
      }
      // memberAt's text, built from the species' place in one go: both keys are plain.
      std::string list;
      // The 2 is for the two slashes. Each row keeps a pointer to this string, so it must stay in
      // place and unchanged until applyLearnset returns.
      list.reserve(at.size() + sheet.member().size() + name.size() + 2);
      list.append(at).append("/").append(sheet.member()).append("/").append(name);
      std::vector<LearnsetRow> rows;
      rows.reserve(value.size());
      bool good = true;
      // Stops after the first bad move, since the list will not be applied anyway.
      for (std::size_t i = 0; i < value.size() && good; ++i) {
        const JsonValue move = value[i];
        const Where moveAt = Where::element(memberAt, i);
        // For a move past the end of the ROM's learnset there is nothing to compare with: with 10
        // moves there, index 10 is checked against noValue.
        const bool known = i < read.learnset.size();
        LearnsetRow row{
            static_cast<std::uint32_t>(i + 1), {std::nullopt, std::nullopt}, &list, i, true};
        if (!move.isObject()) {
          addProblem(moveAt.text() + ": is no learnset move (an object with level and move)");
          good = false;
          break;
        }
        // Claimed by position, counted from 1, while the row's index and the place in messages
        // count from 0.
        if (!claimMember(kind, species.id, static_cast<std::uint32_t>(i + 1), at, i)) {
          good = false;
          break;
        }
        for (const JsonValue partValue : move) {
          const std::string_view key = partValue.key();
          const Where partAt(moveAt, key);
          // The column's index in entryColumns is also the index of its value in the row, so both
          // must keep the same order.
          const auto column =
              std::find_if(entryColumns.begin(), entryColumns.end(),
                           [key](const SheetColumn* entry) { return entry->field->key == key; });
          if (column == entryColumns.end()) {
            addProblem(partAt.text() + ": is no member of a learnset move");
            continue;
          }
          const Field& field = *(*column)->field;
          std::optional<std::uint32_t>& given =
              row.values[static_cast<std::size_t>(column - entryColumns.begin())];
          given = jsonValue(partValue, field, known ? entryValue(field, read.learnset[i]) : noValue,
                            0, partAt, (*column)->valueWord);
          // A null part stays empty and is no error; a part that was given but refused spoils the
          // list. The move's other parts are still checked, so their problems are reported too.
          if (!partValue.isNull() && !given)
            good = false;
        }
        rows.push_back(row);
      }
      if (good)
        applyLearnset(sheet, species, std::move(rows), memberAt);
    } else {
      addProblem(memberAt.text() + ": is no member of a learnset");
    }
  }
}

} // namespace vendrel::cli
