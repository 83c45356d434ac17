/*
 * Finds where a species' record lies and puts what stops a read into words for the user. The read
 * routines take the offset from speciesRecord, pass it through requireInFile before reading the
 * record's bytes, and give whatever was thrown to whyNotOf. A base that is not a number is
 * rethrown as a ReadFailure, because whyNotOf would report any other failure as a file that cannot
 * be opened.
 */
#include "records/ReadFailure.h"

#include "numtext/NumberText.h"
#include "platform/RomFile.h"

#include <array>

namespace vendrel {

std::int64_t tableBase(const EditorState& state, const TextBox& base, TableField field) {
  try {
    return textToWholeNumber(base.text());
  } catch (const RoutineFailure&) {
    constexpr std::array<const char*, 4> ordinals = {"first", "second", "third", "fourth"};
    const std::string file =
        state.offsetsFileName.empty() ? std::string("the offsets file") : state.offsetsFileName;
    throw ReadFailure(file + ": the " + ordinals[static_cast<std::size_t>(field)] + " field \"" +
                      base.text() + "\" is not a number");
  }
}

std::int64_t speciesRecord(const EditorState& state, const TextBox& base, TableField field) {
  return recordInTable(tableBase(state, base, field), field, speciesIndex(state));
}

void requireInFile(const RomFile& rom, std::int64_t first, std::int64_t count,
                   const std::string& record) {
  if (first < 0)
    throw ReadFailure(record + " would start before the beginning of the file");
  // Subtracting from the size keeps first + count from overflowing. With 1000 bytes and a count of
  // 8, 992 is the last start accepted; a count above the size refuses every start.
  if (first > rom.size() - count)
    throw ReadFailure("the file is shorter than " + record);
}

std::string speciesLabel(const EditorState& state) {
  const int species = speciesIndex(state);
  if (species < 0)
    return "no species";
  return "species " + std::to_string(species + 1) + " (" + state.form.Combo7.entry(species) + ")";
}

std::string fileSizeText(std::int64_t size) {
  constexpr std::int64_t mebibyte = std::int64_t{1} << 20;
  if (size > 0 && size % mebibyte == 0)
    return std::to_string(size / mebibyte) + " MiB";
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

std::string whyNotOf(const RoutineFailure& failure) {
  if (dynamic_cast<const ReadFailure*>(&failure) != nullptr)
    return failure.what();
  return "the ROM file cannot be opened or read";
}

} // namespace vendrel
