#include "core/Editor.h"

#include "core/MovedTables.h"
#include "core/OtherLayout.h"
#include "gamedata/GameIdentity.h"
#include "gamedata/ListFiles.h"
#include "platform/Diagnostics.h"
#include "platform/RomFile.h"
#include "platform/RoutineFailure.h"
#include "platform/SaveJournal.h"
#include "platform/Windows1252.h"
#include "records/BaseStats.h"
#include "records/Evolution.h"
#include "records/Learnset.h"
#include "records/TmHm.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

namespace vendrel {

namespace {

// A control that start-up fills with the names of a list file.
using ListTarget = std::variant<ComboBox Form1::*, CheckList Form1::*>;

// Each list file in the order start-up reads it, the controls it fills, and what start-up does
// once they are filled.
struct ListFileTargets {
  std::string_view listFile;
  std::vector<ListTarget> targets;
  void (*afterFill)(EditorState& state) = nullptr;
};

// Between the methods and the moves the slot chooser shows "1"; its Click runs the evolution
// reader, which stops at once because no table base is loaded yet.
void pickFirstEvolutionSlot(EditorState& state) {
  runRoutine(state.diagnostics, "Combo3Click", [&] { state.form.Combo3.setListIndex(0); });
}

const ListFileTargets startUpLists[] = {
    {"pokemon.ini", {&Form1::Combo7}},
    {"pokemon2.ini", {&Form1::Combo6}},
    {"items.ini", {&Form1::Combo5}},
    {"types.ini", {&Form1::Combo1, &Form1::Combo2}},
    {"evos.ini", {&Form1::Combo4}, pickFirstEvolutionSlot},
    {"attacken.ini", {&Form1::Combo8}},
    {"tms.ini", {&Form1::List1}},
};

} // namespace

Editor::Editor(DataFolders inisFolder, OpenDialog& dialog, Notifier& notifier)
    : inisFolder_(std::move(inisFolder)), dialog_(dialog), notifier_(notifier) {}

bool Editor::startUp() {
  Form1& form = state_.form;
  for (const ListFileTargets& list : startUpLists) {
    const std::filesystem::path path = inisFolder_.file(list.listFile);
    std::vector<std::string> names;
    try {
      names = readListFile(path);
    } catch (const RoutineFailure& failure) {
      const std::string message =
          "Vendrel cannot start: the list file \"" + path.string() + "\" " + failure.what() + ".";
      std::cerr << message << '\n';
      notifier_.notify(message);
      return false;
    }
    for (const ListTarget& target : list.targets)
      std::visit(
          [&](auto control) {
            for (const std::string& name : names)
              (form.*control).addItem(name);
          },
          target);
    if (list.afterFill != nullptr)
      list.afterFill(state_);
  }
  return true;
}

void Editor::loadRom() {
  const std::optional<std::string> chosen = dialog_.askForFile(state_.form.CommonDialog1);
  if (chosen)
    loadRomFile(*chosen);
}

void Editor::loadRomFile(const std::string& file) {
  Form1& form = state_.form;
  const std::string staysOpen = state_.romPath.empty()
                                    ? " No ROM is open."
                                    : " The ROM \"" + state_.romPath + "\" stays open.";
  const auto refuse = [&](const std::string& reason) {
    notifier_.notify("Load ROM: \"" + file + "\" " + reason + "." + staysOpen);
  };

  // A save of this ROM that a kill or a crash interrupted is undone before it is read.
  const SaveRecovery recovery = undoInterruptedSave(*opener_, file);
  if (recovery.outcome == SaveRecovery::Outcome::Left) {
    refuse("cannot be loaded: " + recovery.message());
    return;
  }
  if (recovery.outcome == SaveRecovery::Outcome::Undone)
    notifier_.notify("Load ROM: \"" + file + "\": " + recovery.message() + ".");

  HeaderFieldBytes bytes{};
  try {
    RomFile rom(file, RomFile::Mode::Read);
    if (rom.size() < romHeaderSize) {
      refuse(tooShortForHeader(rom.size()));
      return;
    }
    for (std::size_t index = 0; index < bytes.size(); ++index)
      bytes[index] = rom.readByte(headerFieldsOffset + static_cast<std::int64_t>(index));
  } catch (const RoutineFailure&) {
    refuse("cannot be opened or read");
    return;
  }
  const RomHeader header = parseRomHeader(bytes);
  form.Label14.setCaption(decodeWindows1252(header.gameCode));
  form.Label13.setCaption(decodeWindows1252(header.title));

  const OffsetsFor offsets = offsetsFor(header, inisFolder_, "be edited");
  if (!offsets.refusal.empty()) {
    refuse(offsets.refusal);
    return;
  }
  try {
    // A layout of other shapes is named before any table is looked for in the window's shapes.
    const std::string otherLayout = otherLayoutReason(file, header, offsets);
    if (!otherLayout.empty()) {
      refuse(otherLayout);
      return;
    }
    const std::string moved = movedTablesReason(
        file, header, offsets, static_cast<std::size_t>(std::max(form.Combo1.count(), 0)),
        inisFolder_.isUsersFile(offsets.path));
    if (!moved.empty()) {
      refuse(moved);
      return;
    }
  } catch (const GameDataError&) {
    refuse("cannot be opened or read");
    return;
  }

  form.Text8.setText(offsets.bases.baseStats);
  form.Text9.setText(offsets.bases.evolutions);
  form.Text17.setText(offsets.bases.learnsetPointers);
  form.Text54.setText(offsets.bases.tmHm);
  state_.romPath = file;
  state_.offsetsFileName = offsets.path.filename().string();
  state_.reads = {};
  state_.readBytes = {};
  state_.keptFirstType.reset();
  state_.keptSecondType.reset();
  form.save_rom.setEnabled(true);
  form.Frame2.setEnabled(true);
  form.Combo7.setEnabled(true);
  // The panel still shows the records of the file before; read them from the new one.
  if (speciesIndex(state_) >= 0)
    speciesCycle();
}

void Editor::speciesCycle() {
  Form1& form = state_.form;
  Diagnostics* const sink = state_.diagnostics;
  runRoutine(sink, "Combo3Click", [&] { form.Combo3.setListIndex(0); });
  runRoutine(sink, "ReadBaseStats", [&] { ReadBaseStats(state_); });
  runRoutine(sink, "ReadEvolution", [&] { ReadEvolution(state_); });
  runRoutine(sink, "ReadLearnPointer", [&] { ReadLearnPointer(state_); });
  runRoutine(sink, "ReadTmHm", [&] { ReadTmHm(state_); });
  runRoutine(sink, "ShowEvolution", [&] { ShowEvolution(state_); });
  // "->" is offered after the first word even at the end marker, but never from a learnset that
  // could not be read.
  if (state_.reads.learnset)
    form.Command2.setEnabled(true);
}

} // namespace vendrel
