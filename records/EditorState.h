#pragma once

#include "form/Form1.h"
#include "platform/Diagnostics.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vendrel {

// Which of the four records of the species shown were read completely from the ROM in force,
// at the offsets now in use, and for each record that was not, why, in words for the user
// ("the file is shorter than the base-stats record"). A reader that fails sets its reason.
struct RecordReads {
  bool baseStats = false;
  bool evolution = false;
  bool learnset = false;
  bool tmHm = false;
  std::string baseStatsWhyNot;
  std::string evolutionWhyNot;
  std::string learnsetWhyNot;
  std::string tmHmWhyNot;
  bool all() const { return baseStats && evolution && learnset && tmHm; }
  bool any() const { return baseStats || evolution || learnset || tmHm; }
};

// The bytes each record's reader read, at their offsets, or that the last save wrote there:
// what a save expects to find in the file before it replaces them.
using ByteMap = std::map<std::int64_t, std::uint8_t>;
struct RecordBytes {
  ByteMap baseStats;
  ByteMap evolution;
  ByteMap learnset;
  ByteMap tmHm;
};

// Everything the routines work on: the window and the little the window cannot hold.
struct EditorState {
  Form1 form;
  // The ROM path in force; only a successful load changes it. Empty before the first load.
  std::string romPath;
  // The name of the offsets file that gave the table bases ("BPRE.ini"), so that a reason can
  // name the field that is not a number. Set with romPath.
  std::string offsetsFileName;
  RecordReads reads;
  RecordBytes readBytes;
  // A type byte that its chooser cannot show is kept here and written back while the chooser
  // shows no entry.
  std::optional<std::uint8_t> keptFirstType;
  std::optional<std::uint8_t> keptSecondType;
  // Where the routines note why they stopped; nullptr keeps no notes.
  Diagnostics* diagnostics = nullptr;
};

} // namespace vendrel

namespace vendrel {

// The species index: the entry picked in the species chooser, -1 when none is.
inline int speciesIndex(const EditorState& state) {
  return state.form.Combo7.listIndex();
}

} // namespace vendrel
