/*
 * Works out where records and their fields lie from the sizes, steps and places in the layout
 * tables.
 */
#include "records/TableRecord.h"

#include "gamedata/GameIdentity.h"
#include "gamedata/RecordLayout.h"
#include "gamedata/SpeciesTables.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace vendrel {

std::int64_t recordSize(TableField field) {
  return speciesTable(field).recordSize;
}

std::int64_t placeIn(std::span<const Field> fields, std::string_view key) {
  for (const Field& field : fields)
    if (field.key == key)
      return field.offset;
  throw std::logic_error("the record layout has no field " + std::string(key));
}

std::int64_t recordInTable(std::int64_t base, TableField field, int speciesIndex) {
  const std::int64_t start =
      base - offsetsFileSteps[static_cast<std::size_t>(speciesTable(field).offsetsColumn)];
  // With 8-byte records, index 0 lands 8 bytes past start and index 2 lands 24; index -1 gives
  // start itself, not an error.
  return start + recordSize(field) * (std::int64_t{speciesIndex} + 1);
}

} // namespace vendrel
