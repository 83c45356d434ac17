#include "records/BaseStats.h"

#include "numtext/NumberText.h"
#include "platform/Diagnostics.h"
#include "platform/RomFile.h"
#include "platform/RoutineFailure.h"
#include "records/ReadFailure.h"

#include <array>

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

} // namespace

void ReadBaseStats(EditorState& state) {
  Form1& form = state.form;
  state.reads.baseStats = false;
  state.reads.baseStatsWhyNot.clear();
  const std::array<TextBox*, 6> stats = {&form.Text1, &form.Text2, &form.Text3,
                                         &form.Text4, &form.Text5, &form.Text6};
  runRoutine(
      state.diagnostics, "ReadBaseStats",
      [&] {
        const int species = speciesIndex(state);
        if (species < 0)
          return;
        const std::int64_t record =
            tableBase(state, form.Text8, TableField::BaseStats) + 28 * std::int64_t{species} + 1;
        RomFile rom(state.romPath, RomFile::Mode::Read);
        requireInFile(rom, record, 10, "the base-stats record");
        for (std::size_t i = 0; i < stats.size(); ++i)
          stats[i]->setText(std::to_string(rom.readByte(record + static_cast<std::int64_t>(i))));
        showType(form.Combo1, state.keptFirstType, rom.readByte(record + 6));
        showType(form.Combo2, state.keptSecondType, rom.readByte(record + 7));
        form.Text55.setText(std::to_string(rom.readByte(record + 8)));
        form.Text56.setText(std::to_string(rom.readByte(record + 9)));
        state.readBytes.baseStats = rom.bytesRead();
        state.reads.baseStats = true;
      },
      [&](const RoutineFailure& failure) {
        // Nothing of another species or file may look current: the area shows no values.
        state.reads.baseStatsWhyNot = whyNotOf(failure);
        for (TextBox* box : stats)
          box->setText("");
        form.Text55.setText("");
        form.Text56.setText("");
        state.keptFirstType.reset();
        state.keptSecondType.reset();
        form.Combo1.setListIndex(-1);
        form.Combo2.setListIndex(-1);
      });
}

void planBaseStatsWrite(const EditorState& state, SavePlan& plan) {
  const Form1& form = state.form;
  std::int64_t record = 0;
  if (!tableOffset(plan, form.Text8, 28 * std::int64_t{speciesIndex(state)} + 1, basicStats,
                   record))
    return;
  plan.addField(record, form.Text1, basicStats, form.Label1.caption());
  plan.addField(record + 1, form.Text2, basicStats, form.Label2.caption());
  plan.addField(record + 2, form.Text3, basicStats, form.Label3.caption());
  plan.addField(record + 3, form.Text4, basicStats, form.Label4.caption());
  plan.addField(record + 4, form.Text5, basicStats, form.Label5.caption());
  plan.addField(record + 5, form.Text6, basicStats, form.Label6.caption());
  planType(plan, record + 6, form.Combo1, state.keptFirstType, "first");
  planType(plan, record + 7, form.Combo2, state.keptSecondType, "second");
  plan.addField(record + 8, form.Text55, other, form.Label18.caption());
  plan.addField(record + 9, form.Text56, other, form.Label19.caption());
}

} // namespace vendrel
