#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vendrel {

// Names of a coded value by its number. A number may have no name; several numbers may share
// one (the games' unused items, the placeholder species), and such a name does not stand for
// one number. A list never changes once made, so copies share its names.
class NameList {
public:
  NameList() = default;
  explicit NameList(std::vector<std::optional<std::string>> names);
  // Names in the game's text, nameSize bytes each (each ends in 0xFF within them), after
  // `unnamed` numbers without a name; decoded at the list's first look at a name, so that a list
  // a command never names a value from costs no decoding.
  static NameList ofGameText(std::vector<std::uint8_t> text, std::size_t nameSize,
                             std::size_t unnamed);

  std::size_t size() const { return names_ ? names_->size : 0; }
  // The name of the number, or nullptr.
  const std::string* name(std::uint32_t value) const;
  // True when exactly one number has this name.
  bool isUnique(std::string_view name) const;
  // True when the number has a name and no other number has it.
  bool hasUniqueName(std::uint32_t value) const;
  // The number whose unique name this is.
  std::optional<std::uint32_t> valueOf(std::string_view name) const;
  // The unique name of the number, else the number in decimal: no value is lost in a cell.
  std::string cell(std::uint32_t value) const;

private:
  struct Names {
    std::size_t size = 0;
    // ofGameText: the names still in the game's text, decoded into `names` at the first look.
    std::vector<std::uint8_t> gameText;
    std::size_t nameSize = 0;
    std::once_flag decoded;
    std::vector<std::optional<std::string>> names;
    // The lookups by name, built at the first one: a command that only shows names sorts none.
    std::once_flag indexed;
    // The numbers that have a name, sorted by name: a name's numbers are one run of it. One
    // vector in place of a map of lists keeps a list of 400 names to one allocation.
    std::vector<std::uint32_t> byName;
    // By number: its name is no other number's, found once so that a cell costs no search.
    std::vector<bool> unique;
  };

  // The names decoded; nullptr for an empty list.
  const Names* decoded() const;
  // The names with their lookups by name built; nullptr for an empty list.
  const Names* indexed() const;
  // The numbers with this name, in their order.
  std::span<const std::uint32_t> numbersNamed(std::string_view name) const;

  std::shared_ptr<Names> names_;
};

} // namespace vendrel
