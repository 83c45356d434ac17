/*
 * Finds the numbers of a name in a list, first by exact text and then by loose form. NameIndex
 * sorts the loose forms once, so each later lookup is a binary search. It holds a reference to the
 * list, which must outlive it.
 */
#include "cli/NameMatch.h"

#include <algorithm>
#include <type_traits>

namespace vendrel::cli {

std::string looseName(std::string_view name) {
  constexpr std::string_view gameApostrophe = "\xE2\x80\x99"; // U+2019 in UTF-8
  std::string loose;
  loose.reserve(name.size());
  for (std::size_t at = 0; at < name.size(); ++at) {
    // The apostrophe takes three bytes: two are skipped here and the third by the loop's own step.
    // Near the end substr gives a shorter piece, which cannot match.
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
      loose_.emplace_back(looseName(*name), value);
  // Stable, so numbers that share a loose name stay in rising order.
  std::stable_sort(loose_.begin(), loose_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::vector<std::uint32_t> NameIndex::numbersOf(std::string_view name) const {
  if (const std::optional<std::uint32_t> exact = list_.valueOf(name))
    return {*exact};
  const std::string loose = looseName(name);
  // equal_range calls the comparison with entry and text in either order, so text() takes both
  // kinds. An unknown name gives an empty range and no numbers.
  const auto [first, last] =
      std::equal_range(loose_.begin(), loose_.end(), loose, [](const auto& a, const auto& b) {
        const auto text = [](const auto& x) -> std::string_view {
          if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
            return x;
          else
            return x.first;
        };
        return text(a) < text(b);
      });
  std::vector<std::uint32_t> numbers;
  for (auto it = first; it != last; ++it)
    numbers.push_back(it->second);
  return numbers;
}

} // namespace vendrel::cli
