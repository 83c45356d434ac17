/*
 * Turns form texts into planned bytes and table offsets, recording a refusal where a text is no
 * number. A refused field adds no byte, yet planTmHmWrite goes on to the next, so the bytes of a
 * refused plan can have gaps.
 */
#include "records/SavePlan.h"

#include "controls/Controls.h"
#include "numtext/NumberText.h"
#include "platform/RoutineFailure.h"

namespace vendrel {

void SavePlan::addField(std::int64_t offset, const TextBox& field, std::string_view area,
                        std::string_view caption) {
  const auto value = parseByte(field.text());
  if (!value) {
    refuse(std::string(area) + " \"" + std::string(caption) + "\" holds \"" + field.text() +
           "\", which is not a number from 0 to 255");
    return;
  }
  add(offset, *value);
}

bool tableOffset(SavePlan& plan, const TextBox& base, TableField field, int speciesIndex,
                 std::string_view area, std::int64_t& offset) {
  try {
    offset = recordInTable(textToWholeNumber(base.text()), field, speciesIndex);
    return true;
  } catch (const RoutineFailure&) {
    // offset keeps its old value here, so the caller must stop on false.
    plan.refuse(std::string(area) + ": the table base \"" + base.text() + "\" is not a number");
    return false;
  }
}

} // namespace vendrel
