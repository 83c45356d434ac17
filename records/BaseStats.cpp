#include "records/BaseStats.h"

#include "gamedata/RecordLayout.h"
#include "numtext/NumberText.h"
#include "platform/Diagnostics.h"
#include "platform/RomFile.h"
#include "platform/RoutineFailure.h"
#include "records/ReadFailure.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <variant>

namespace vendrel {

namespace {

constexpr const char* basicStats = "Basic stats";
constexpr const char* other = "Other";

// The byte's entry when the type list has one; otherwise no entry, and the byte is kept so
// that a save writes it back unchanged.
void showType(ComboBox& chooser, std::optional<std::uint8_t>& kept, std::uint8_t byte) {
  if (byte < chooser.count()) {
    kept.reset();
    chooser.setListIndex(byte);
  } else {
    kept = byte;
    chooser.setListIndex(-1);
  }
}

void planType(SavePlan& plan, std::int64_t offset, const ComboBox& chooser,
              const std::optional<std::uint8_t>& kept, const char* which) {
  if (chooser.listIndex() > 255) {
    plan.refuse(std::string(basicStats) + ": the " + which + " type entry " +
                std::to_string(chooser.listIndex()) + " is beyond 255 and gives no byte");
  } else if (chooser.listIndex() >= 0) {
    plan.add(offset, static_cast<std::uint8_t>(chooser.listIndex()));
  } else if (kept) {
    plan.add(offset, *kept);
  } else {
    plan.refuse(std::string(basicStats) + ": no " + which + " type is chosen");
  }
}

// A type byte: shown by its chooser's entry, or kept while the chooser has none for it.
struct TypeByte {
  ComboBox Form1::*chooser;
  std::optional<std::uint8_t> EditorState::*kept;
  const char* which; // "first" or "second", for a refusal
};

// Each byte of the base-stats record the window shows, in the order it is read and written:
// its field in the record layout, the control that shows it, and the area and caption that
// name it in a refusal (a type names itself).
struct BaseStatsByte {
  std::string_view field;
  std::variant<TextBox Form1::*, TypeByte> shownIn;
  const char* area;
  Label Form1::*caption;
};

const BaseStatsByte baseStatsBytes[] = {
    {"hp", &Form1::Text1, basicStats, &Form1::Label1},
    {"attack", &Form1::Text2, basicStats, &Form1::Label2},
    {"defense", &Form1::Text3, basicStats, &Form1::Label3},
    {"speed", &Form1::Text4, basicStats, &Form1::Label4},
    {"spAttack", &Form1::Text5, basicStats, &Form1::Label5},
    {"spDefense", &Form1::Text6, basicStats, &Form1::Label6},
    {"type1", TypeByte{&Form1::Combo1, &EditorState::keptFirstType, "first"}, basicStats, nullptr},
    {"type2", TypeByte{&Form1::Combo2, &EditorState::keptSecondType, "second"}, basicStats,
     nullptr},
    {"catchRate", &Form1::Text55, other, &Form1::Label18},
    {"baseExperience", &Form1::Text56, other, &Form1::Label19},
};

std::int64_t placeOf(const BaseStatsByte& byte) {
  return placeIn(baseStatsFields, byte.field);
}

// The bytes from the record's start to the last byte shown: what a read needs in the file.
std::int64_t shownSpan() {
  std::int64_t span = 0;
  for (const BaseStatsByte& byte : baseStatsBytes)
    span = std::max(span, placeOf(byte) + 1);
  return span;
}

} // namespace

void ReadBaseStats(EditorState& state) {
  Form1& form = state.form;
  state.reads.baseStats = false;
  state.reads.baseStatsWhyNot.clear();
  runRoutine(
      state.diagnostics, "ReadBaseStats",
      [&] {
        if (speciesIndex(state) < 0)
          return;
        const std::int64_t record = speciesRecord(state, form.Text8, TableField::BaseStats);
        RomFile rom(state.romPath, RomFile::Mode::Read);
        requireInFile(rom, record, shownSpan(), "the base-stats record");
        for (const BaseStatsByte& byte : baseStatsBytes) {
          const std::uint8_t value = rom.readByte(record + placeOf(byte));
          if (const auto* text = std::get_if<TextBox Form1::*>(&byte.shownIn))
            (form.**text).setText(std::to_string(value));
          else if (const auto* type = std::get_if<TypeByte>(&byte.shownIn))
            showType(form.*type->chooser, state.*type->kept, value);
        }
        state.readBytes.baseStats = rom.bytesRead();
        state.reads.baseStats = true;
      },
      [&](const RoutineFailure& failure) {
        // Nothing of another species or file may look current: the area shows no values.
        state.reads.baseStatsWhyNot = whyNotOf(failure);
        for (const BaseStatsByte& byte : baseStatsBytes)
          if (const auto* text = std::get_if<TextBox Form1::*>(&byte.shownIn))
            (form.**text).setText("");
        for (const BaseStatsByte& byte : baseStatsBytes)
          if (const auto* type = std::get_if<TypeByte>(&byte.shownIn))
            (state.*type->kept).reset();
        for (const BaseStatsByte& byte : baseStatsBytes)
          if (const auto* type = std::get_if<TypeByte>(&byte.shownIn))
            (form.*type->chooser).setListIndex(-1);
      });
}

void planBaseStatsWrite(const EditorState& state, SavePlan& plan) {
  const Form1& form = state.form;
  std::int64_t record = 0;
  if (!tableOffset(plan, form.Text8, TableField::BaseStats, speciesIndex(state), basicStats,
                   record))
    return;
  for (const BaseStatsByte& byte : baseStatsBytes) {
    const std::int64_t offset = record + placeOf(byte);
    if (const auto* text = std::get_if<TextBox Form1::*>(&byte.shownIn))
      plan.addField(offset, form.**text, byte.area, (form.*byte.caption).caption());
    else if (const auto* type = std::get_if<TypeByte>(&byte.shownIn))
      planType(plan, offset, form.*type->chooser, state.*type->kept, type->which);
  }
}

std::size_t baseStatsBytesWritten() {
  return std::size(baseStatsBytes);
}

} // namespace vendrel
