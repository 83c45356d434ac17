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

nlohmann::ordered_json valueJson(const GameNames& names, const Field& field, std::uint32_t value,
                                 std::uint32_t method) {
  const bool coded =
      field.coding != Coding::Number && field.coding != Coding::Raw && field.coding != Coding::Flag;
  if (!coded)
    return value;
  nlohmann::ordered_json json = {{"value", value}};
  if (field.coding == Coding::EvolutionParameter) {
    static constexpr const char* kinds[] = {"none", "level", "item", "beauty"};
    json["kind"] = kinds[static_cast<int>(evolutionParameterKind(method))];
  }
  const NameList* const list = namesOfField(names, field, method);
  if (list != nullptr) {
    if (const std::string* const name = list->name(value))
      json["name"] = *name;
  }
  return json;
}

std::string speciesName(const GameNames& names, int id) {
  const std::string* const name = names.species.name(static_cast<std::uint32_t>(id));
  return name != nullptr ? *name : std::string();
}

} // namespace vendrel::cli
