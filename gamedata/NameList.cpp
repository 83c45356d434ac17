#include "gamedata/NameList.h"

#include <algorithm>

namespace vendrel {

NameList::NameList(std::vector<std::optional<std::string>> names) : names_(std::move(names)) {}

void NameList::index() const {
  if (indexed_)
    return;
  // By name, and a name's numbers in their order, over views that compare without reaching
  // through the optionals.
  std::vector<std::pair<std::string_view, std::uint32_t>> named;
  named.reserve(names_.size());
  for (std::size_t value = 0; value < names_.size(); ++value)
    if (names_[value])
      named.emplace_back(*names_[value], static_cast<std::uint32_t>(value));
  std::stable_sort(named.begin(), named.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::uint32_t> byName;
  std::vector<bool> unique(names_.size());
  byName.reserve(named.size());
  for (std::size_t first = 0, last = 0; first < named.size(); first = last) {
    for (last = first; last < named.size() && named[last].first == named[first].first; ++last)
      byName.push_back(named[last].second);
    unique[named[first].second] = last - first == 1;
  }
  byName_ = std::move(byName);
  unique_ = std::move(unique);
  indexed_ = true;
}

std::pair<std::vector<std::uint32_t>::const_iterator, std::vector<std::uint32_t>::const_iterator>
NameList::numbersNamed(std::string_view name) const {
  index();
  struct ByName {
    const NameList* list;
    bool operator()(std::uint32_t value, std::string_view name) const {
      return std::string_view(*list->names_[value]) < name;
    }
    bool operator()(std::string_view name, std::uint32_t value) const {
      return name < std::string_view(*list->names_[value]);
    }
  };
  return std::equal_range(byName_.begin(), byName_.end(), name, ByName{this});
}

const std::string* NameList::name(std::uint32_t value) const {
  if (value >= names_.size() || !names_[value])
    return nullptr;
  return &*names_[value];
}

bool NameList::isUnique(std::string_view name) const {
  const auto [first, last] = numbersNamed(name);
  return last - first == 1;
}

std::optional<std::uint32_t> NameList::valueOf(std::string_view name) const {
  const auto [first, last] = numbersNamed(name);
  if (last - first != 1)
    return std::nullopt;
  return *first;
}

namespace {

// A name made of digits only would read back as another number.
bool looksLikeNumber(const std::string& name) {
  return name.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

bool NameList::hasUniqueName(std::uint32_t value) const {
  index();
  return value < unique_.size() && unique_[value];
}

std::string NameList::cell(std::uint32_t value) const {
  const std::string* const shown = name(value);
  if (shown != nullptr && hasUniqueName(value) && !looksLikeNumber(*shown))
    return *shown;
  return std::to_string(value);
}

} // namespace vendrel
