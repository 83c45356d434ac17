#pragma once

#include "gamedata/RecordLayout.h"
#include "gamedata/SpeciesTables.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vendrel {

// One of the four tables of the offsets file (BaseStats, Evolutions, LearnsetPointers, TmHm).
using TableField = TableKey;

// The file offset of a species' record in one of the four tables: the offsets file's base less
// its step gives the table's start, and the chooser's index 0 is internal species 1.
std::int64_t recordInTable(std::int64_t base, TableField field, int speciesIndex);

// The byte place of a field of a record layout; the field must exist.
std::int64_t placeIn(std::span<const Field> fields, std::string_view key);

// The size of one species' record in the table.
std::int64_t recordSize(TableField field);

} // namespace vendrel
