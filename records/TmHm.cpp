#include "records/TmHm.h"

#include "gamedata/RecordLayout.h"
#include "numtext/NumberText.h"
#include "platform/Diagnostics.h"
#include "platform/RomFile.h"
#include "platform/RoutineFailure.h"
#include "records/ReadFailure.h"

#include <array>
#include <cstdio>
#include <optional>
#include <tuple>

namespace vendrel {

namespace {

constexpr const char* tmHmArea = "TM/HM Compatibility";
// Flag bytes 0 to 6 and bits 0, 1 of flag byte 7: one bit per machine.
constexpr int committedEntries = machineCount;
// The window shows flag byte k of the record in tmHmByteTexts[k] and its bits in tmHmBitTexts[k].
static_assert(std::tuple_size_v<decltype(Form1::tmHmByteTexts)> == tmHmSize);
static_assert(std::tuple_size_v<decltype(Form1::tmHmBitTexts)> == tmHmSize);

std::string hexWithoutLeadingZeros(std::uint8_t byte) {
  char text[4];
  std::snprintf(text, sizeof text, "%X", unsigned{byte});
  return text;
}

// The bit of an entry in a bit text of 8 digits, leftmost entry 8k + 7; a text of another
// length (nothing read yet) gives 0.
char bitOf(const std::string& bits, int entry) {
  return bits.size() == 8 ? bits[static_cast<std::size_t>(7 - entry % 8)] : '0';
}

// Checklist entries that "Save" turns into flag bits: 0 to 57, those the checklist has.
int committedEntriesShown(const CheckList& list) {
  return list.count() < committedEntries ? list.count() : committedEntries;
}

} // namespace

void ReadTmHm(EditorState& state) {
  Form1& form = state.form;
  state.reads.tmHm = false;
  state.reads.tmHmWhyNot.clear();
  runRoutine(
      state.diagnostics, "ReadTmHm",
      [&] {
        if (speciesIndex(state) < 0)
          return;
        const std::int64_t block = speciesRecord(state, form.Text54, TableField::TmHm);
        {
          RomFile rom(state.romPath, RomFile::Mode::Read);
          requireInFile(rom, block, tmHmSize, "the TM/HM block");
          for (std::size_t k = 0; k < tmHmSize; ++k)
            form.tmHmByteTexts[k].setText(
                hexWithoutLeadingZeros(rom.readByte(block + static_cast<std::int64_t>(k))));
          for (std::size_t k = 0; k < tmHmSize; ++k) {
            std::string bits = HexInBin(form.tmHmByteTexts[k].text());
            if (bits.size() == 4)
              bits = "0000" + bits;
            form.tmHmBitTexts[k].setText(bits);
          }
          for (TextBox& byteText : form.tmHmByteTexts)
            byteText.setText(std::to_string(InDez(byteText.text())));
          state.readBytes.tmHm = rom.bytesRead();
        }
        state.reads.tmHm = true;
        ShowTmHm(state);
      },
      [&](const RoutineFailure& failure) {
        // Nothing of another species or file may look current: no entry is ticked.
        state.reads.tmHmWhyNot = whyNotOf(failure);
        for (int entry = 0; entry < form.List1.count(); ++entry)
          form.List1.setChecked(entry, false);
      });
}

void ShowTmHm(EditorState& state) {
  Form1& form = state.form;
  for (int j = 0; j < 8; ++j) {
    for (int k = 0; k < tmHmSize; ++k) {
      const std::string& bits = form.tmHmBitTexts[static_cast<std::size_t>(k)].text();
      const int entry = 8 * k + j;
      // A checklist shorter than 64 entries shows the flags it has; the bytes stay as read.
      if (entry >= form.List1.count() || bits.size() < 8)
        continue;
      form.List1.setChecked(entry, bits[static_cast<std::size_t>(7 - j)] == '1');
    }
  }
}

void Command3Click(EditorState& state) {
  Form1& form = state.form;
  // An entry the checklist does not have keeps its bit as read.
  std::array<std::string, tmHmSize> asRead;
  for (std::size_t k = 0; k < tmHmSize; ++k) {
    asRead[k] = form.tmHmBitTexts[k].text();
    form.tmHmBitTexts[k].setText("");
  }
  for (int entry = 0; entry < committedEntries; ++entry) {
    const auto k = static_cast<std::size_t>(entry / 8);
    const char bit = entry < form.List1.count() ? (form.List1.checked(entry) ? '1' : '0')
                                                : bitOf(asRead[k], entry);
    TextBox& bits = form.tmHmBitTexts[k];
    bits.setText(bit + bits.text());
  }
  form.tmHmBitTexts[tmHmSize - 1].setText("000000" + form.tmHmBitTexts[tmHmSize - 1].text());
  for (std::size_t k = 0; k < tmHmSize; ++k)
    form.tmHmByteTexts[k].setText(BaseConvert(form.tmHmBitTexts[k].text(), 2, 10));
  form.Label15.setVisible(true);
  form.Timer1.start();
}

void Timer1Timer(EditorState& state) {
  state.form.Label15.setVisible(false);
  state.form.Timer1.stop();
}

void planTmHmWrite(const EditorState& state, SavePlan& plan) {
  const Form1& form = state.form;
  std::int64_t block = 0;
  if (!tableOffset(plan, form.Text54, TableField::TmHm, speciesIndex(state), tmHmArea, block))
    return;
  for (std::size_t k = 0; k < tmHmSize; ++k)
    plan.addField(block + static_cast<std::int64_t>(k), form.tmHmByteTexts[k], tmHmArea,
                  "flag byte " + std::to_string(k));
  // A tick not turned into its bit by "Save" would be lost while the list still shows it.
  for (int entry = 0; entry < committedEntriesShown(form.List1); ++entry) {
    const std::optional<std::uint8_t> byte =
        parseByte(form.tmHmByteTexts[static_cast<std::size_t>(entry / 8)].text());
    if (byte && (((*byte >> (entry % 8)) & 1) != 0) != form.List1.checked(entry)) {
      plan.refuse(std::string(tmHmArea) +
                  ": the ticks shown are not kept yet; press \"Save\" beside the list to keep "
                  "them, or choose the species again to drop them");
      return;
    }
  }
}

std::size_t tmHmBytesWritten() {
  return tmHmSize;
}

} // namespace vendrel
