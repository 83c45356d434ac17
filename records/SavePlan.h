#pragma once

#include "records/TableRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel {

class TextBox;

struct PlannedByte {
  std::int64_t offset;
  std::uint8_t value;
};

// The bytes "Save ROM" will write, in order, gathered before the file is opened. The first
// field that gives no byte refuses the whole save; refusal says why, for the user.
struct SavePlan {
  std::vector<PlannedByte> bytes;
  std::string refusal;

  bool refused() const { return !refusal.empty(); }
  void refuse(std::string reason) {
    if (refusal.empty())
      refusal = std::move(reason);
  }
  // Adds the byte that the field's text gives, or refuses with
  // <area> "<caption>" holds "<text>", which is not a number from 0 to 255.
  void addField(std::int64_t offset, const TextBox& field, std::string_view area,
                std::string_view caption);
  void add(std::int64_t offset, std::uint8_t value) { bytes.push_back({offset, value}); }
};

// The file offset of a species' record from the table base in `base`; a table base that is not
// a number gives no offset and refuses.
bool tableOffset(SavePlan& plan, const TextBox& base, TableField field, int speciesIndex,
                 std::string_view area, std::int64_t& offset);

} // namespace vendrel
