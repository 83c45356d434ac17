#pragma once

#include "cli/JsonWriter.h"
#include "gamedata/GameNames.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/SpeciesRecords.h"

#include <nlohmann/json.hpp>
#include <string>

namespace vendrel::cli {

// The names that give a field's value its name; for an evolution parameter they depend on
// the entry's method. nullptr for plain numbers.
const NameList* namesOfField(const GameNames& names, const Field& field, std::uint32_t method);

// A value as a CSV cell or a diff shows it: its name where that name is unique in its list,
// else the number.
std::string valueCell(const GameNames& names, const Field& field, std::uint32_t value,
                      std::uint32_t method = 0);

// A value in JSON: a plain number, or {"value": n, "name": ...} for a coded value (the name
// left out where the list has none).
nlohmann::ordered_json valueJson(const GameNames& names, const Field& field, std::uint32_t value,
                                 std::uint32_t method = 0);
// The same value written as it goes.
void writeValueJson(JsonWriter& json, const GameNames& names, const Field& field,
                    std::uint32_t value, std::uint32_t method = 0);

// The species' name as the export writes it, and the empty text where there is none.
std::string speciesName(const GameNames& names, int id);

} // namespace vendrel::cli
