#include "gamedata/NameList.h"

namespace vendrel {

NameList::NameList(std::vector<std::optional<std::string>> names) : names_(std::move(names)) {
  for (std::size_t value = 0; value < names_.size(); ++value)
    if (names_[value])
      numbers_[*names_[value]].push_back(static_cast<std::uint32_t>(value));
}

const std::string* NameList::name(std::uint32_t value) const {
  if (value >= names_.size() || !names_[value])
    return nullptr;
  return &*names_[value];
}

bool NameList::isUnique(std::string_view name) const {
  const auto found = numbers_.find(name);
  return found != numbers_.end() && found->second.size() == 1;
}

std::optional<std::uint32_t> NameList::valueOf(std::string_view name) const {
  const auto found = numbers_.find(name);
  if (found == numbers_.end() || found->second.size() != 1)
    return std::nullopt;
  return found->second.front();
}

namespace {

// A name made of digits only would read back as another number.
bool looksLikeNumber(const std::string& name) {
  return name.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::string NameList::cell(std::uint32_t value) const {
  const std::string* const shown = name(value);
  if (shown != nullptr && !looksLikeNumber(*shown) && isUnique(*shown))
    return *shown;
  return std::to_string(value);
}

} // namespace vendrel
