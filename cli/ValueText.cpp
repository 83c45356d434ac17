/*
 * Turns field values into text or JSON, with names where the field's coding has a list. One lookup
 * picks the list from the coding, and for evolution parameters from the method; the cell and both
 * JSON forms build on it, so they agree on which names apply.
 */
#include "cli/ValueText.h"

namespace vendrel::cli {

const NameList* namesOfField(const GameNames& names, const Field& field, std::uint32_t method) {
  if (field.coding == Coding::EvolutionParameter)
    return evolutionParameterKind(method) == EvolutionParameterKind::Item ? &names.items : nullptr;
  return names.forCoding(field.coding);
}

std::string valueCell(const GameNames& names, const Field& field, std::uint32_t value,
                      std::uint32_t method) {
  const NameList* const list = namesOfField(names, field, method);
  return list != nullptr ? list->cell(value) : std::to_string(value);
}

namespace {

// The members of a coded value's JSON object beside "value"; not coded: a plain number.
struct CodedParts {
  bool coded = false;
  const char* kind = nullptr;        // evolution parameters: what the value is
  const std::string* name = nullptr; // where the list has one
};

// An evolution parameter counts as coded even when it has no name list, so a level of 16 becomes
// {"value": 16, "kind": "level"} instead of a bare 16.
CodedParts codedParts(const Field& field, std::uint32_t method) {
  CodedParts parts;
  parts.coded =
      field.coding != Coding::Number && field.coding != Coding::Raw && field.coding != Coding::Flag;
  if (!parts.coded)
    return parts;
  if (field.coding == Coding::EvolutionParameter) {
    // Indexed by the number behind EvolutionParameterKind, so the order here must follow that
    // enum's.
    static constexpr const char* kinds[] = {"none", "level", "item", "beauty"};
    parts.kind = kinds[static_cast<int>(evolutionParameterKind(method))];
  }
  return parts;
}

// Null both when the field has no list and when the list lacks the value; either way the JSON
// leaves out "name".
const std::string* nameOf(const GameNames& names, const Field& field, std::uint32_t value,
                          std::uint32_t method) {
  const NameList* const list = namesOfField(names, field, method);
  return list != nullptr ? list->name(value) : nullptr;
}

} // namespace

nlohmann::ordered_json valueJson(const GameNames& names, const Field& field, std::uint32_t value,
                                 std::uint32_t method) {
  const CodedParts parts = codedParts(field, method);
  if (!parts.coded)
    return value;
  nlohmann::ordered_json json = {{"value", value}};
  if (parts.kind != nullptr)
    json["kind"] = parts.kind;
  if (const std::string* const name = nameOf(names, field, value, method))
    json["name"] = *name;
  return json;
}

// Must give the same members in the same order as valueJson: value, kind, name. A change to one
// belongs in the other.
void writeValueJson(JsonWriter& json, const GameNames& names, const Field& field,
                    std::uint32_t value, std::uint32_t method) {
  const CodedParts parts = codedParts(field, method);
  if (!parts.coded) {
    json.value(value);
    return;
  }
  json.beginObject();
  json.member("value", value);
  if (parts.kind != nullptr)
    json.member("kind", parts.kind);
  if (const std::string* const name = nameOf(names, field, value, method))
    json.member("name", *name);
  json.end();
}

std::string speciesName(const GameNames& names, int id) {
  const std::string* const name = names.species.name(static_cast<std::uint32_t>(id));
  return name != nullptr ? *name : std::string();
}

} // namespace vendrel::cli
