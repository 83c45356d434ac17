#include "records/Learnset.h"

#include "numtext/NumberText.h"
#include "platform/RomFile.h"
#include "platform/RoutineFailure.h"

#include <array>
#include <cstdint>
#include <string>

namespace vendrel {

namespace {

constexpr const char* attacks = "Attacks";
constexpr const char* endOfLearnset = "1111111111111111";
constexpr const char* emptyWord = "0000000000000000";
constexpr std::size_t levelDigits = 7;
constexpr std::size_t moveDigits = 9;
constexpr std::size_t wordDigits = levelDigits + moveDigits;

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
void updateBackButton(Form1& form) {
  const std::string& previous = form.Text29.text();
  form.Command1.setEnabled(previous != emptyWord && previous != endOfLearnset);
}

// Turns the window fields into binary texts, shows the current word and sets both buttons.
// Throws when the word's move has no entry in the move chooser; callers check that first.
void splitLearnEntry(Form1& form) {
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
  updateBackButton(form);
}

// Reads the previous, current and next word around offsetText and shows the current one, with
// offsetText as the new Text25. All six bytes are read, and the move is checked against the
// chooser, before any field changes: a window that cannot be read (offset below 2, beyond the
// end, file that cannot open) or a move the chooser cannot show leaves every field as it was,
// so the word shown and its offset always belong together. Throws RoutineFailure in the first
// case and returns quietly in the second.
void showWordAt(EditorState& state, const std::string& romPath, const std::string& offsetText) {
  Form1& form = state.form;
  const std::int64_t offset = textToWholeNumber(offsetText);
  std::array<std::uint8_t, 6> window{};
  {
    RomFile rom(romPath, RomFile::Mode::Read);
    for (std::size_t k = 0; k < window.size(); ++k)
      window[k] = rom.readByte(offset - 2 + static_cast<std::int64_t>(k));
  }
  const int move = ((window[3] << 8) | window[2]) & 0x1FF;
  if (move >= form.Combo8.count())
    return;

  // Unread until the word is fully shown, in case anything below stops part-way.
  state.reads.learnset = false;
  form.Text25.setText(offsetText);
  TextBox* const windowFields[] = {&form.Text30, &form.Text31, &form.Text18,
                                   &form.Text19, &form.Text27, &form.Text28};
  for (std::size_t k = 0; k < window.size(); ++k)
    windowFields[k]->setText(InHex(window[k]));
  splitLearnEntry(form);
  state.reads.learnset = true;
}

// "<-" and "->": the word two bytes before or after the one shown. Nothing happens while
// Text25 holds no number or when the new word cannot be shown.
void stepBy(EditorState& state, std::int64_t distance) {
  try {
    const std::int64_t offset = textToWholeNumber(state.form.Text25.text());
    showWordAt(state, state.romPath, std::to_string(offset + distance));
  } catch (const RoutineFailure&) {
  }
}

} // namespace

void ReadLearnPointer(EditorState& state, const std::string& romPath) {
  Form1& form = state.form;
  state.reads.learnset = false;
  try {
    const int species = speciesIndex(state);
    if (species < 0)
      return;
    const std::int64_t entry = textToWholeNumber(form.Text17.text()) + 4 * std::int64_t{species};
    std::string firstWord;
    {
      // Three bytes, lowest first; the fourth byte of the entry takes no part in the offset.
      RomFile rom(romPath, RomFile::Mode::Read);
      const std::string h0 = InHex(rom.readByte(entry));
      const std::string h1 = InHex(rom.readByte(entry + 1));
      const std::string h2 = InHex(rom.readByte(entry + 2));
      firstWord = BaseConvert(h2 + h1 + h0, 16, 10);
    }
    showWordAt(state, romPath, firstWord);
  } catch (const RoutineFailure&) {
  }
}

void ReadLearnEntry(EditorState& state, const std::string& romPath) {
  try {
    showWordAt(state, romPath, state.form.Text25.text());
  } catch (const RoutineFailure&) {
  }
}

void SplitLearnEntry(EditorState& state) {
  try {
    splitLearnEntry(state.form);
  } catch (const RoutineFailure&) {
  }
}

void UpdateBackButton(EditorState& state) {
  updateBackButton(state.form);
}

void BuildLearnEntry(EditorState& state) {
  Form1& form = state.form;
  try {
    // No move picked reads as -1, which gives "Error"; both texts then travel as they are.
    form.Text33.setText(BaseConvert(std::to_string(form.Combo8.listIndex()), 10, 2));
    form.Text32.setText(BaseConvert(form.Text24.text(), 10, 2));
    form.Text34.setText(form.Text32.text() + form.Text33.text());
  } catch (const RoutineFailure&) {
  }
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
  stepBy(state, -2);
}

void Command2Click(EditorState& state) {
  stepBy(state, 2);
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
  plan.addField(offset, form.Text36, attacks, form.Label17.caption());
  plan.addField(offset + 1, form.Text35, attacks, form.Label16.caption());
}

} // namespace vendrel
