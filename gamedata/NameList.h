#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vendrel {

// Names of a coded value by its number. A number may have no name; several numbers may share
// one (the games' unused items, the placeholder species), and such a name does not stand for
// one number.
class NameList {
public:
  NameList() = default;
  explicit NameList(std::vector<std::optional<std::string>> names);

  std::size_t size() const { return names_.size(); }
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
  // The numbers that have a name, sorted by name: a name's numbers are one run of it. One
  // vector in place of a map of lists keeps a list of 400 names to one allocation.
  std::pair<std::vector<std::uint32_t>::const_iterator, std::vector<std::uint32_t>::const_iterator>
  numbersNamed(std::string_view name) const;
  // Sorts the names the first time a name is looked up or a cell written: many lists a command
  // reads are only ever asked for a number's name.
  void index() const;

  std::vector<std::optional<std::string>> names_;
  mutable bool indexed_ = false;
  mutable std::vector<std::uint32_t> byName_;
  // By number: its name is no other number's, found once so that a cell costs no search.
  mutable std::vector<bool> unique_;
};

} // namespace vendrel
