#include "records/Evolution.h"

#include "gamedata/RecordLayout.h"
#include "numtext/NumberText.h"
#include "platform/Diagnostics.h"
#include "platform/RomFile.h"
#include "platform/RoutineFailure.h"
#include "records/ReadFailure.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string_view>

namespace vendrel {

namespace {

constexpr const char* evolutions = "Evolutions";

// Each byte of an evolution entry the window keeps, in the order it is read and written: a
// field of the entry's layout and the byte within it (low first), the working field that holds
// it, and its caption in a refusal. The method's high byte and bytes 6 and 7 are neither read
// nor written.
struct EvolutionByte {
  std::string_view field;
  int byteInField;
  TextBox Form1::*heldIn;
  std::string (*caption)(const Form1& form);
};

const EvolutionByte evolutionBytes[] = {
    {"method", 0, &Form1::Text10, [](const Form1& form) { return form.Label8.caption(); }},
    {"parameter", 0, &Form1::Text12, [](const Form1& form) { return form.Label9.caption(); }},
    {"parameter", 1, &Form1::Text13,
     [](const Form1&) { return std::string("parameter high byte"); }},
    {"target", 0, &Form1::Text14,
     [](const Form1& form) { return form.Label11.caption() + " low byte"; }},
    {"target", 1, &Form1::Text15,
     [](const Form1& form) { return form.Label11.caption() + " high byte"; }},
};

std::int64_t placeOf(const EvolutionByte& byte) {
  return placeIn(evolutionFields, byte.field) + byte.byteInField;
}

// The bytes from the entry's start to the last byte kept: what a read needs in the file.
std::int64_t keptSpan() {
  std::int64_t span = 0;
  for (const EvolutionByte& byte : evolutionBytes)
    span = std::max(span, placeOf(byte) + 1);
  return span;
}

// Which inputs a method uses. The method byte is compared as text, row by row.
enum class MethodClass { None, TargetOnly, Level, Item };

struct MethodRow {
  std::string_view method;
  MethodClass methodClass;
};

constexpr std::array<MethodRow, 16> methodRows = {{
    {"0", MethodClass::None},
    {"1", MethodClass::TargetOnly},
    {"2", MethodClass::TargetOnly},
    {"3", MethodClass::TargetOnly},
    {"5", MethodClass::TargetOnly},
    {"4", MethodClass::Level},
    {"8", MethodClass::Level},
    {"9", MethodClass::Level},
    {"10", MethodClass::Level},
    {"11", MethodClass::Level},
    {"12", MethodClass::Level},
    {"13", MethodClass::Level},
    {"14", MethodClass::Level},
    {"6", MethodClass::Item},
    {"7", MethodClass::Item},
    {"15", MethodClass::Item},
}};

std::optional<MethodClass> classOf(const std::string& method) {
  for (const MethodRow& row : methodRows) {
    if (row.method == method)
      return row.methodClass;
  }
  return std::nullopt;
}

std::optional<std::int64_t> wholeNumberOf(const std::string& text) {
  try {
    return textToWholeNumber(text);
  } catch (const RoutineFailure&) {
    return std::nullopt;
  }
}

// Picks the entry, or no entry when the number is none or the list lacks that entry; clearing
// runs no Click, so the working fields keep the bytes a save writes back.
void selectOrClear(ComboBox& chooser, std::optional<std::int64_t> entry) {
  if (entry && *entry >= 0 && *entry < chooser.count())
    chooser.setListIndex(static_cast<int>(*entry));
  else
    chooser.setListIndex(-1);
}

// Item and target lists are offset by 255, not 256: high byte 0 shows the value low at entry
// low, high byte 1 the value 256 + low at entry low + 255, so 257 lands on entry 256, which
// stands for no value. The value 256 and any other high byte have no entry of their own.
std::optional<std::int64_t> entryShowing(const TextBox& low, const TextBox& high) {
  const std::optional<std::uint8_t> lowByte = parseByte(low.text());
  if (!lowByte)
    return std::nullopt;
  if (high.text() == "0")
    return *lowByte;
  if (high.text() == "1" && *lowByte >= 1)
    return std::int64_t{*lowByte} + 255;
  return std::nullopt;
}

// Shows the pair at the entry that stands for it, or at no entry when none does. Showing never
// changes the pair: the entry's Click writes its own form of the value ("30" for "030"), so the
// texts go back as they were; until the user picks an entry a save writes the bytes as read.
void showPair(ComboBox& chooser, TextBox& low, TextBox& high) {
  const std::string lowText = low.text();
  const std::string highText = high.text();
  selectOrClear(chooser, entryShowing(low, high));
  low.setText(lowText);
  high.setText(highText);
}

// The reverse of showPair: entries from 257 on stand for entry - 255 with high byte 1, entries
// below 256 for themselves with high byte 0, and entry 256 for no value, which changes nothing.
void storePair(int entry, TextBox& low, TextBox& high) {
  if (entry > 256) {
    low.setText(std::to_string(entry - 255));
    high.setText("1");
  } else if (entry >= 0 && entry < 256) {
    low.setText(std::to_string(entry));
    high.setText("0");
  }
}

} // namespace

void ReadEvolution(EditorState& state) {
  Form1& form = state.form;
  state.reads.evolution = false;
  state.reads.evolutionWhyNot.clear();
  runRoutine(
      state.diagnostics, "ReadEvolution",
      [&] {
        const int species = speciesIndex(state);
        const int slot = form.Combo3.listIndex();
        if (species < 0 || slot < 0)
          return;
        form.Text11.setText(
            std::to_string(speciesRecord(state, form.Text9, TableField::Evolutions) +
                           evolutionEntrySize * std::int64_t{slot}));
        const std::int64_t entry = textToWholeNumber(form.Text11.text());
        {
          RomFile rom(state.romPath, RomFile::Mode::Read);
          requireInFile(rom, entry, keptSpan(), "the evolution entry");
          for (const EvolutionByte& byte : evolutionBytes)
            (form.*byte.heldIn).setText(std::to_string(rom.readByte(entry + placeOf(byte))));
          state.readBytes.evolution = rom.bytesRead();
        }
        // All five bytes are in the working fields: a value the choosers cannot show leaves the
        // entry read, and a save writes it back.
        state.reads.evolution = true;
        ShowEvolution(state);
      },
      [&](const RoutineFailure& failure) {
        // Nothing of another species, slot or file may look current: the inputs show no values.
        state.reads.evolutionWhyNot = whyNotOf(failure);
        form.Combo4.setListIndex(-1);
        form.Text7.setText("");
        form.Combo5.setListIndex(-1);
        form.Combo6.setListIndex(-1);
      });
}

void ShowEvolution(EditorState& state) {
  Form1& form = state.form;
  // The working fields of an entry not read hold another species' or slot's bytes.
  if (!state.reads.evolution)
    return;
  runRoutine(state.diagnostics, "ShowEvolution", [&] {
    // Picking another method runs Combo4Click, which sets Text10 to the same number and runs
    // this routine once more; that inner run finds the method picked and goes on to the end.
    selectOrClear(form.Combo4, wholeNumberOf(form.Text10.text()));

    const std::optional<MethodClass> methodClass = classOf(form.Text10.text());
    if (!methodClass)
      return;
    const bool level = *methodClass == MethodClass::Level;
    const bool item = *methodClass == MethodClass::Item;
    const bool target = *methodClass != MethodClass::None;
    form.Text7.setEnabled(level);
    form.Combo5.setEnabled(item);
    form.Combo6.setEnabled(target);

    // A disabled input keeps what it shows; only the enabled ones are filled.
    if (level)
      form.Text7.setText(form.Text12.text());
    if (item)
      showPair(form.Combo5, form.Text12, form.Text13);
    if (target)
      showPair(form.Combo6, form.Text14, form.Text15);
  });
}

void Combo3Click(EditorState& state) {
  ReadEvolution(state);
}

// The method changes, not the parameter or the target: a level read under the old method is
// shown as an item's entry under the new one, and the reverse.
void Combo4Click(EditorState& state) {
  Form1& form = state.form;
  runRoutine(state.diagnostics, "Combo4Click", [&] {
    if (form.Combo4.listIndex() < 0)
      return;
    form.Text10.setText(std::to_string(form.Combo4.listIndex()));
    // Before any species is chosen nothing is shown to follow the method.
    if (speciesIndex(state) < 0)
      return;
    ShowEvolution(state);
  });
}

void Combo5Click(EditorState& state) {
  Form1& form = state.form;
  runRoutine(state.diagnostics, "Combo5Click",
             [&] { storePair(form.Combo5.listIndex(), form.Text12, form.Text13); });
}

void Combo6Click(EditorState& state) {
  Form1& form = state.form;
  runRoutine(state.diagnostics, "Combo6Click",
             [&] { storePair(form.Combo6.listIndex(), form.Text14, form.Text15); });
}

// The level text goes into the parameter low byte as typed; a save checks it.
void Text7Change(EditorState& state) {
  Form1& form = state.form;
  runRoutine(state.diagnostics, "Text7Change", [&] { form.Text12.setText(form.Text7.text()); });
}

void planEvolutionWrite(const EditorState& state, SavePlan& plan) {
  const Form1& form = state.form;
  // The offset the reader stored, not one computed afresh from table base, species and slot.
  const std::optional<std::int64_t> entry = wholeNumberOf(form.Text11.text());
  if (!entry) {
    plan.refuse(std::string(evolutions) + ": the entry offset \"" + form.Text11.text() +
                "\" is not a number");
    return;
  }
  for (const EvolutionByte& byte : evolutionBytes)
    plan.addField(*entry + placeOf(byte), form.*byte.heldIn, evolutions, byte.caption(form));
}

std::size_t evolutionBytesWritten() {
  return std::size(evolutionBytes);
}

} // namespace vendrel
