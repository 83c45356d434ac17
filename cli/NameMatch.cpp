#include "cli/NameMatch.h"

namespace vendrel::cli {

std::string looseName(std::string_view name) {
  constexpr std::string_view gameApostrophe = "\xE2\x80\x99"; // U+2019 in UTF-8
  std::string loose;
  loose.reserve(name.size());
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (name.substr(at, gameApostrophe.size()) == gameApostrophe) {
      loose.push_back('\'');
      at += gameApostrophe.size() - 1;
      continue;
    }
    const char c = name[at];
    loose.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return loose;
}

NameIndex::NameIndex(const NameList& list) : list_(list) {
  for (std::uint32_t value = 0; value < list.size(); ++value)
    if (const std::string* const name = list.name(value))
      loose_[looseName(*name)].push_back(value);
}

std::vector<std::uint32_t> NameIndex::numbersOf(std::string_view name) const {
  if (const std::optional<std::uint32_t> exact = list_.valueOf(name))
    return {*exact};
  const auto found = loose_.find(looseName(name));
  return found != loose_.end() ? found->second : std::vector<std::uint32_t>();
}

} // namespace vendrel::cli
