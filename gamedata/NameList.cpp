/*
 * Maps numbers to names and back, doing the costly work only when it is asked for. Names given as
 * game text are decoded at the first look by decoded, and indexed then builds the sorted lookups
 * on top of that. Both steps run under once flags kept in the shared Names, so copies of a list,
 * also on several threads, share one result.
 */
#include "gamedata/NameList.h"

#include "gamedata/CharacterTable.h"

#include <algorithm>

namespace vendrel {

NameList::NameList(std::vector<std::optional<std::string>> names)
    : names_(std::make_shared<Names>()) {
  names_->size = names.size();
  names_->names = std::move(names);
}

NameList NameList::ofGameText(std::vector<std::uint8_t> text, std::size_t nameSize,
                              std::size_t unnamed) {
  NameList list;
  list.names_ = std::make_shared<Names>();
  // The size is known without decoding: 26 bytes of text with 13 to a name, after 3 unnamed
  // numbers, make 5.
  list.names_->size = unnamed + (nameSize == 0 ? 0 : text.size() / nameSize);
  list.names_->names.resize(unnamed);
  list.names_->gameText = std::move(text);
  list.names_->nameSize = nameSize;
  return list;
}

const NameList::Names* NameList::decoded() const {
  if (!names_)
    return nullptr;
  Names& list = *names_;
  std::call_once(list.decoded, [&list] {
    // A list built from ready names has no game text and is used as it stands.
    if (list.gameText.empty())
      return;
    list.names.reserve(list.size);
    // The decoded names are added behind the unnamed entries, so positions in the vector remain
    // the coded numbers.
    for (std::size_t at = 0; at + list.nameSize <= list.gameText.size(); at += list.nameSize)
      list.names.emplace_back(
          decodeGameText(std::span(list.gameText).subspan(at, list.nameSize)).text);
    list.gameText = {};
  });
  return &list;
}

const NameList::Names* NameList::indexed() const {
  if (decoded() == nullptr)
    return nullptr;
  Names& list = *names_;
  std::call_once(list.indexed, [&list] {
    // By name, and a name's numbers in their order, over views that compare without reaching
    // through the optionals.
    std::vector<std::pair<std::string_view, std::uint32_t>> named;
    // The views point into list.names, which must not change while they are in use.
    named.reserve(list.names.size());
    for (std::size_t value = 0; value < list.names.size(); ++value)
      if (list.names[value])
        named.emplace_back(*list.names[value], static_cast<std::uint32_t>(value));
    // Pairs enter in number order and a stable sort keeps it among equal names, as numbersNamed
    // promises.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    list.byName.reserve(named.size());
    list.unique.resize(list.names.size());
    // Each round takes one run of equal names. For A, B, A the runs are A with 0 and 2, then B
    // with 1: byName becomes 0, 2, 1 and only number 1 is unique. Other members of a longer run
    // stay false from the resize.
    for (std::size_t first = 0, last = 0; first < named.size(); first = last) {
      for (last = first; last < named.size() && named[last].first == named[first].first; ++last)
        list.byName.push_back(named[last].second);
      list.unique[named[first].second] = last - first == 1;
    }
  });
  return &list;
}

std::span<const std::uint32_t> NameList::numbersNamed(std::string_view name) const {
  const Names* const list = indexed();
  if (list == nullptr)
    return {};
  // equal_range compares in both directions, number with name and name with number, hence two
  // overloads. Only numbers that have a name are in byName, so the optionals hold a value.
  struct ByName {
    const Names* list;
    bool operator()(std::uint32_t value, std::string_view name) const {
      return std::string_view(*list->names[value]) < name;
    }
    bool operator()(std::string_view name, std::uint32_t value) const {
      return name < std::string_view(*list->names[value]);
    }
  };
  const auto [first, last] =
      std::equal_range(list->byName.begin(), list->byName.end(), name, ByName{list});
  return {first, last};
}

const std::string* NameList::name(std::uint32_t value) const {
  // An empty list has size 0, so the first test also keeps decoded's nullptr from being followed.
  if (value >= size() || !decoded()->names[value])
    return nullptr;
  return &*names_->names[value];
}

bool NameList::isUnique(std::string_view name) const {
  return numbersNamed(name).size() == 1;
}

std::optional<std::uint32_t> NameList::valueOf(std::string_view name) const {
  const std::span<const std::uint32_t> numbers = numbersNamed(name);
  if (numbers.size() != 1)
    return std::nullopt;
  return numbers.front();
}

namespace {

// A name made of digits only would read back as another number.
bool looksLikeNumber(const std::string& name) {
  // An empty name passes too, so cell shows its number instead of a blank.
  return name.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

bool NameList::hasUniqueName(std::uint32_t value) const {
  const Names* const list = indexed();
  return list != nullptr && value < list->unique.size() && list->unique[value];
}

std::string NameList::cell(std::uint32_t value) const {
  const std::string* const shown = name(value);
  if (shown != nullptr && hasUniqueName(value) && !looksLikeNumber(*shown))
    return *shown;
  return std::to_string(value);
}

} // namespace vendrel
