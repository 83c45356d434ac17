#include "records/Learnset.h"

#include "gamedata/RecordLayout.h"
#include "numtext/NumberText.h"
#include "platform/Diagnostics.h"
#include "platform/RomFile.h"
#include "platform/RoutineFailure.h"
#include "records/ReadFailure.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <tuple>

namespace vendrel {

namespace {

constexpr const char* attacks = "Attacks";
constexpr const char* endOfLearnset = "1111111111111111";
constexpr const char* emptyWord = "0000000000000000";
constexpr std::size_t levelDigits = 7;
constexpr std::size_t moveDigits = 9;
constexpr std::size_t wordDigits = levelDigits + moveDigits;
// The current word's first byte in the window of the previous, current and next word.
constexpr std::size_t currentWord = learnsetWordSize;

// The bytes of the word shown that a save writes, low byte first: the working field that holds
// each and the caption that names it in a refusal.
struct WordByte {
  int byteInWord;
  TextBox Form1::*heldIn;
  Label Form1::*caption;
};
const WordByte wordBytes[] = {{0, &Form1::Text36, &Form1::Label17},
                              {1, &Form1::Text35, &Form1::Label16}};
static_assert(std::size(wordBytes) == learnsetWordSize);

std::string leftOf(const std::string& text, std::size_t count) {
  return text.substr(0, count);
}

std::string rightOf(const std::string& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

// Zeros in front up to width; an empty text and a text already that long stay as they are.
// Setting the filled text runs the box's Change once more, which then finds nothing to do.
void fillTo(TextBox& box, std::size_t width) {
  const std::size_t length = box.text().size();
  if (length > 0 && length < width)
    box.setText(std::string(width - length, '0') + box.text());
}

// A previous word of 0x0000 or 0xFFFF marks the start of the learnset: no "<-" then.
void UpdateBackButton(Form1& form) {
  const std::string& previous = form.Text29.text();
  form.Command1.setEnabled(previous != emptyWord && previous != endOfLearnset);
}

// Turns the window fields into binary texts, shows the current word and sets both buttons.
// Throws when the word's move has no entry in the move chooser; callers check that first.
void SplitLearnEntry(Form1& form) {
  form.Text20.setText(HexInBin(form.Text19.text() + form.Text18.text()));
  form.Text29.setText(HexInBin(form.Text31.text() + form.Text30.text()));
  form.Text26.setText(HexInBin(form.Text28.text() + form.Text27.text()));
  form.Text21.setText(leftOf(form.Text20.text(), levelDigits));
  form.Text22.setText(rightOf(form.Text20.text(), moveDigits));
  // The move first: its Click builds the entry with the level still shown, and the level
  // that follows builds it again from both, so the entry ends equal to the word read.
  form.Combo8.setListIndex(
      static_cast<int>(textToWholeNumber(BaseConvert(form.Text22.text(), 2, 10))));
  form.Text24.setText(BaseConvert(form.Text21.text(), 2, 10));
  form.Command2.setEnabled(form.Text26.text() != endOfLearnset);
  UpdateBackButton(form);
}

// Reads the previous, current and next word around offsetText and shows the current one, with
// offsetText as the new Text25. All six bytes are read, and the move is checked against the
// chooser, before any field changes: a window that cannot be read (offset below 2, beyond the
// end, file that cannot open) or a move the chooser cannot show leaves every field as it was,
// so the word shown and its offset always belong together. Throws RoutineFailure then; word
// names the word for the reason ("the first learnset word of species 1 (Bulbasaur)").
void ReadLearnEntry(EditorState& state, RomFile& rom, const std::string& offsetText,
                    const std::string& word) {
  Form1& form = state.form;
  const std::int64_t offset = textToWholeNumber(offsetText);
  // The previous, current and next word, each low byte first.
  std::array<std::uint8_t, std::size_t{3} * learnsetWordSize> window{};
  for (std::size_t k = 0; k < window.size(); ++k)
    window[k] = rom.readByte(offset - learnsetWordSize + static_cast<std::int64_t>(k));
  const int value = (window[currentWord + 1] << 8) | window[currentWord];
  const int move = value & 0x1FF;
  if (move >= form.Combo8.count()) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(value));
    const std::string moves = " (" + std::to_string(form.Combo8.count()) + " moves)";
    throw ReadFailure(value == 0xFFFF
                          ? word + " is the end marker " + hex + ": its move 511 has no entry " +
                                "in the move list" + moves
                          : word + ", " + hex + ", holds the move " + std::to_string(move) +
                                ", which has no entry in the move list" + moves);
  }

  // Unread until the word is fully shown, in case anything below stops part-way.
  state.reads.learnset = false;
  form.Text25.setText(offsetText);
  TextBox* const windowFields[] = {&form.Text30, &form.Text31, &form.Text18,
                                   &form.Text19, &form.Text27, &form.Text28};
  static_assert(std::size(windowFields) == std::tuple_size_v<decltype(window)>);
  for (std::size_t k = 0; k < window.size(); ++k)
    windowFields[k]->setText(InHex(window[k]));
  SplitLearnEntry(form);
  state.readBytes.learnset.clear();
  for (int k = 0; k < learnsetWordSize; ++k)
    state.readBytes.learnset[offset + k] = window[currentWord + static_cast<std::size_t>(k)];
  state.reads.learnset = true;
}

// "<-" and "->": the word two bytes before or after the one shown. Nothing happens unless the
// word shown was read (a species whose first word could not be read leaves only an offset that
// belongs to another species), or when the new word cannot be shown.
void stepBy(EditorState& state, const char* routine, std::int64_t distance) {
  if (!state.reads.learnset)
    return;
  runRoutine(state.diagnostics, routine, [&] {
    const std::int64_t offset = textToWholeNumber(state.form.Text25.text());
    const std::string next = std::to_string(offset + distance);
    RomFile rom(state.romPath, RomFile::Mode::Read);
    ReadLearnEntry(state, rom, next, "the learnset word at offset " + next);
  });
}

std::string pointerText(std::uint32_t pointer) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(pointer));
  return text;
}

// The file offset of the species' first learnset word, from the four bytes of its pointer at
// entry.
std::int64_t firstWordOffset(const EditorState& state, RomFile& rom, std::int64_t entry) {
  requireInFile(rom, entry, learnsetPointerSize, "the learnset pointer of " + speciesLabel(state));
  std::uint32_t pointer = 0;
  for (int k = learnsetPointerSize - 1; k >= 0; --k)
    pointer = (pointer << 8) | rom.readByte(entry + k);
  const std::string which =
      "the learnset pointer " + pointerText(pointer) + " of " + speciesLabel(state);
  if (pointer < cartridgeAddress || pointer > lastCartridgeAddress)
    throw ReadFailure(which + " is not a ROM address (" + pointerText(cartridgeAddress) + " to " +
                      pointerText(lastCartridgeAddress) + ")");
  const std::int64_t offset = pointer - cartridgeAddress;
  // The word shown needs the word before it and the word after it in the file too.
  if (offset < learnsetWordSize)
    throw ReadFailure(which + " points to offset " + std::to_string(offset) +
                      ", too near the start of the file to hold the word before it");
  if (offset > rom.size() - std::int64_t{2} * learnsetWordSize)
    throw ReadFailure(which + " points outside the file (" + fileSizeText(rom.size()) + ")");
  return offset;
}

// A learnset that could not be read shows no level and no move, and neither button steps.
void clearAttacksArea(Form1& form) {
  form.Combo8.setListIndex(-1);
  form.Text24.setText("");
  form.Command1.setEnabled(false);
  form.Command2.setEnabled(false);
}

} // namespace

void ReadLearnPointer(EditorState& state) {
  state.reads.learnset = false;
  state.reads.learnsetWhyNot.clear();
  if (speciesIndex(state) < 0)
    return;
  runRoutine(
      state.diagnostics, "ReadLearnPointer",
      [&] {
        const std::int64_t entry =
            speciesRecord(state, state.form.Text17, TableField::LearnsetPointers);
        // One open for the pointer and the words it points to.
        RomFile rom(state.romPath, RomFile::Mode::Read);
        const std::int64_t offset = firstWordOffset(state, rom, entry);
        ReadLearnEntry(state, rom, std::to_string(offset),
                       "the first learnset word of " + speciesLabel(state));
      },
      [&](const RoutineFailure& failure) {
        state.reads.learnsetWhyNot = whyNotOf(failure);
        clearAttacksArea(state.form);
      });
}

void BuildLearnEntry(EditorState& state) {
  Form1& form = state.form;
  runRoutine(state.diagnostics, "BuildLearnEntry", [&] {
    // No move picked reads as -1, which gives "Error"; both texts then travel as they are.
    form.Text33.setText(BaseConvert(std::to_string(form.Combo8.listIndex()), 10, 2));
    form.Text32.setText(BaseConvert(form.Text24.text(), 10, 2));
    form.Text34.setText(form.Text32.text() + form.Text33.text());
  });
}

void Combo8Click(EditorState& state) {
  BuildLearnEntry(state);
}

void Text24Change(EditorState& state) {
  BuildLearnEntry(state);
}

void Text32Change(EditorState& state) {
  fillTo(state.form.Text32, levelDigits);
}

void Text33Change(EditorState& state) {
  fillTo(state.form.Text33, moveDigits);
}

void Text34Change(EditorState& state) {
  Form1& form = state.form;
  const std::string entry = form.Text34.text();
  form.Text35.setText(BaseConvert(leftOf(entry, 8), 2, 10));
  form.Text36.setText(BaseConvert(rightOf(entry, 8), 2, 10));
}

void Command1Click(EditorState& state) {
  stepBy(state, "Command1Click", -learnsetWordSize);
}

void Command2Click(EditorState& state) {
  stepBy(state, "Command2Click", learnsetWordSize);
}

void planLearnsetWrite(const EditorState& state, SavePlan& plan) {
  const Form1& form = state.form;
  std::int64_t offset = 0;
  try {
    offset = textToWholeNumber(form.Text25.text());
  } catch (const RoutineFailure&) {
    plan.refuse(std::string(attacks) + ": the word offset \"" + form.Text25.text() +
                "\" is not a number");
    return;
  }
  const std::string level = "\"" + form.Text24.text() + "\"";
  const int move = form.Combo8.listIndex();
  const std::string moveName =
      move >= 0 && move < form.Combo8.count() ? "\"" + form.Combo8.entry(move) + "\"" : "";
  // Too many digits means a level or move the word cannot hold; the split would drop the
  // digits in the middle and write another word, so refuse instead.
  if (form.Text32.text().size() > levelDigits) {
    plan.refuse(std::string(attacks) + ": the level " + level +
                " is above 127, the highest a learnset word holds");
    return;
  }
  if (form.Text33.text().size() > moveDigits) {
    plan.refuse(std::string(attacks) + ": the move " + moveName + " is number " +
                std::to_string(move) + ", above 511, the highest a learnset word holds");
    return;
  }
  if (form.Text34.text().size() > wordDigits) {
    plan.refuse(std::string(attacks) + ": the level " + level + " and the move " + moveName +
                " do not fit a learnset word");
    return;
  }
  if (form.Text35.text() == "Error") {
    plan.refuse(std::string(attacks) + ": the level " + level + " gives no byte");
    return;
  }
  if (form.Text36.text() == "Error") {
    plan.refuse(move < 0 ? std::string(attacks) + ": no move is chosen"
                         : std::string(attacks) + ": the move " + moveName + " gives no byte");
    return;
  }
  for (const WordByte& byte : wordBytes)
    plan.addField(offset + byte.byteInWord, form.*byte.heldIn, attacks,
                  (form.*byte.caption).caption());
}

std::size_t learnsetBytesWritten() {
  return std::size(wordBytes);
}

} // namespace vendrel
