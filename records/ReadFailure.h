#pragma once

#include "platform/RoutineFailure.h"
#include "records/EditorState.h"
#include "records/TableRecord.h"

#include <cstdint>
#include <string>

namespace vendrel {

class RomFile;

// A record read that stopped for a cause the user can be told; what() gives it in words
// ("the file is shorter than the base-stats record").
class ReadFailure : public RoutineFailure {
public:
  using RoutineFailure::RoutineFailure;
};

// The table base as a whole number, or ReadFailure naming the offsets file and its field:
// BPRE.ini: the first field "&H25479G" is not a number.
std::int64_t tableBase(const EditorState& state, const TextBox& base, TableField field);
// The file offset of the chosen species' record in the table whose base `base` holds; throws
// as tableBase does.
std::int64_t speciesRecord(const EditorState& state, const TextBox& base, TableField field);

// ReadFailure unless the count bytes from first lie in the file; record names them
// ("the base-stats record").
void requireInFile(const RomFile& rom, std::int64_t first, std::int64_t count,
                   const std::string& record);

// "species 1 (Bulbasaur)": the species chosen, counted from 1 as the games count them.
std::string speciesLabel(const EditorState& state);

// "16 MiB" for whole mebibytes, "1000 bytes" otherwise.
std::string fileSizeText(std::int64_t size);

// The reason a read stopped: a ReadFailure's words; any other failure is byte access, so the
// file could not be opened or read.
std::string whyNotOf(const RoutineFailure& failure);

} // namespace vendrel
