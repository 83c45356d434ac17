// The Attacks area over a started editor and a fixture ROM: the pointer and the three-word
// window, the binary texts and their fill rules, the buttons "<-" and "->", the steps that
// cannot happen, and what "Save ROM" writes of the word shown.

#include "records/Learnset.h"
#include "tests/fixture/EditorHarness.h"
#include "tests/fixture/RowName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vendrel {
namespace {

using testing::EditorHarness;
using testing::ListSizes;
using testing::readFileBytes;
using testing::RowNamed;
using testing::SpeciesRecords;
using testing::word;
using Bytes = std::vector<std::uint8_t>;

SpeciesRecords withLearnset(std::vector<std::uint16_t> words) {
  SpeciesRecords records;
  records.learnset = std::move(words);
  return records;
}

struct LearnsetHarness : EditorHarness {
  using EditorHarness::EditorHarness;
  Form1& f() { return form(); }
  bool learnsetRead() { return state().reads.learnset; }
  void save() { form().save_rom.userClick(); }
  // Gives a word's file offset in decimal, the form in which Text25 shows it. A word is two bytes,
  // so index 2 lies 4 bytes after the species' first word.
  std::string wordOffset(int species, int index = 0) {
    return std::to_string(fixture.learnsetStart(species) + 2 * index);
  }
};

// The level and move shown, and the entry built from them.
struct Shown {
  int move;
  // The level as typed, then the parts built from it and the move: text33 is the move in nine
  // binary digits, text32 the level in seven, text35 and text36 the high and low byte in decimal.
  // Level 5 and move 33 give 000100001, 0000101, 10 and 33.
  std::string level, text33, text32, text35, text36;
};

// Text34 has no member in Shown because it must be the level digits followed by the move digits.
// Text25 is not looked at here, so a caller checks it where the place of the word matters.
void expectShown(Form1& form, const Shown& shown) {
  EXPECT_EQ(form.Combo8.listIndex(), shown.move);
  EXPECT_EQ(form.Text24.text(), shown.level);
  EXPECT_EQ(form.Text33.text(), shown.text33);
  EXPECT_EQ(form.Text32.text(), shown.text32);
  EXPECT_EQ(form.Text34.text(), shown.text32 + shown.text33);
  EXPECT_EQ(form.Text35.text(), shown.text35);
  EXPECT_EQ(form.Text36.text(), shown.text36);
}

// An empty text stays empty, a text of full length or more is left as it is, and letters are
// filled up like digits. That is why a failed conversion shows up as 00Error or 0000Error in the
// tests below.
TEST(LearnsetBuild, FillRulesPutZerosInFrontUpToSevenAndNineCharacters) {
  struct Row {
    TextBox Form1::*field;
    const char* set;
    const char* result;
  };
  const Row rows[] = {
      {&Form1::Text32, "", ""},
      {&Form1::Text32, "1", "0000001"},
      {&Form1::Text32, "101010", "0101010"},
      {&Form1::Text32, "1111111", "1111111"},
      {&Form1::Text32, "11001000", "11001000"},
      {&Form1::Text32, "Error", "00Error"},
      {&Form1::Text33, "", ""},
      {&Form1::Text33, "1", "000000001"},
      {&Form1::Text33, "11111111", "011111111"},
      {&Form1::Text33, "111111111", "111111111"},
      {&Form1::Text33, "1001011000", "1001011000"},
      {&Form1::Text33, "Error", "0000Error"},
  };
  LearnsetHarness harness;
  for (const Row& row : rows) {
    TextBox& field = harness.f().*row.field;
    field.setText("x"); // so that each row's text is a change
    field.setText(row.set);
    EXPECT_EQ(field.text(), row.result) << field.name() << " set to \"" << row.set << "\"";
  }
}

// The binary level and move are joined and cut into two bytes: level 1 and move 33 give 0000001
// 000100001, read as 00000010 and 00100001, so 2 and 33. A byte cut from digits that include
// letters of Error is Error too, while the other byte can still be a number.
TEST(LearnsetBuild, MoveAndLevelBuildTheEntryAndBadTextsTravelAsError) {
  struct Row {
    int move; // -1: no entry picked, as before the first species is chosen
    const char* level;
    Shown built;
  };
  // Move 300 is 100101100, and its last eight digits 00101100 are 44. Without a move, level 5
  // still gives a high byte: 0000101 and the first 0 of 0000Error make 00001010, which is 10. A
  // sign, a point or a leading blank spoils the level, but 007 counts as 7.
  const Row rows[] = {
      {33, "1", {33, "1", "000100001", "0000001", "2", "33"}},
      {0, "0", {0, "0", "000000000", "0000000", "0", "0"}},
      {511, "127", {511, "127", "111111111", "1111111", "255", "255"}},
      {33, "007", {33, "007", "000100001", "0000111", "14", "33"}},
      {33, "abc", {33, "abc", "000100001", "00Error", "Error", "33"}},
      {33, "1.5", {33, "1.5", "000100001", "00Error", "Error", "33"}},
      {33, "-1", {33, "-1", "000100001", "00Error", "Error", "33"}},
      {33, " 5", {33, " 5", "000100001", "00Error", "Error", "33"}},
      {33, "", {33, "", "000100001", "00Error", "Error", "33"}},
      {300, "abc", {300, "abc", "100101100", "00Error", "Error", "44"}}, // low eight bits
      {-1, "5", {-1, "5", "0000Error", "0000101", "10", "Error"}},       // twice the level
      {-1, "127", {-1, "127", "0000Error", "1111111", "254", "Error"}},
      // Too high for the word: the split drops the middle digits; Save ROM refuses it.
      {33, "200", {33, "200", "000100001", "11001000", "200", "33"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.move) + " \"" + row.level + "\"");
    // A list of 512 moves has the entries 0 to 511, up to the highest number nine digits hold. A
    // new harness per row keeps one row's move and level out of the next.
    LearnsetHarness harness(ListSizes{.moves = 512});
    if (row.move >= 0)
      harness.f().Combo8.setListIndex(row.move);
    harness.f().Text24.setText(row.level);
    expectShown(harness.f(), row.built);
  }
}

// The pointer is the whole 4-byte word less 0x08000000; only 0x08000000 to 0x09FFFFFF name a
// place in the file, and any other word is a read that fails.
TEST(LearnsetRead, ThePointerWordLess0x08000000GivesTheOffsetOfTheFirstWord) {
  struct Row {
    const char* what;
    Bytes pointer;
    std::int64_t offset; // of the first word; -1 when the read fails
  };
  // The bytes are in file order, low byte first: 3C 1E 20 09 is 0x09201E3C, which less 0x08000000
  // is 0x1201E3C. The 0xFF row repeats the lower three bytes of the first row, so a reader that
  // ignored the fourth byte would find words at 0x201E3C instead of failing.
  const Row rows[] = {
      {"below 16 MiB", {0x3C, 0x1E, 0x20, 0x08}, 0x201E3C},
      {"above 16 MiB, in a 32 MiB image", {0x3C, 0x1E, 0x20, 0x09}, 0x1201E3C},
      {"a fourth byte 0xFF", {0x3C, 0x1E, 0x20, 0xFF}, -1},
      {"0x07FFFFFF, just below the ROM", {0xFF, 0xFF, 0xFF, 0x07}, -1},
      {"0x02000200, in work RAM", {0x00, 0x02, 0x00, 0x02}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LearnsetHarness harness;
    // The species first gets a learnset of level 9 and move 9. The pointer set below leads away
    // from it, so these values must not appear.
    harness.fixture.place(0, withLearnset({word(9, 9)}));
    Bytes& image = harness.fixture.image.bytes;
    // Grown to 32 MiB so that 0x1201E3C lies inside the file, before the words are set there.
    image.resize(0x2000000, 0);
    harness.fixture.image.set(harness.fixture.tables.pointerEntry(0), row.pointer);
    // The same three words at both places, so a read 16 MiB low would show them too.
    for (const std::int64_t at : {std::int64_t{0x201E3C}, std::int64_t{0x1201E3C}}) {
      harness.fixture.image.setWord(at - 2, word(2, 7));
      harness.fixture.image.setWord(at, word(5, 33));
      harness.fixture.image.setWord(at + 2, 0xFFFF);
    }
    harness.loadAndChoose(0);
    Form1& form = harness.f();
    if (row.offset < 0) {
      EXPECT_FALSE(harness.learnsetRead());
      EXPECT_NE(harness.state().reads.learnsetWhyNot.find("is not a ROM address"),
                std::string::npos)
          << harness.state().reads.learnsetWhyNot;
      continue;
    }
    EXPECT_EQ(form.Text25.text(), std::to_string(row.offset));
    // The window in file order: the word before in Text30 and Text31, the current one in Text18
    // and Text19, the one after in Text27 and Text28, each low byte first. The current word is 5 x
    // 512 + 33 = 2593 = 0x0A21, shown as 21 and 0A.
    const std::vector<std::string> window = {form.Text30.text(), form.Text31.text(),
                                             form.Text18.text(), form.Text19.text(),
                                             form.Text27.text(), form.Text28.text()};
    EXPECT_EQ(window, (std::vector<std::string>{"07", "04", "21", "0A", "FF", "FF"}));
    EXPECT_EQ(form.Text20.text(), "0000101000100001");
    EXPECT_EQ(form.Text29.text(), "0000010000000111");
    EXPECT_EQ(form.Text26.text(), "1111111111111111");
    EXPECT_EQ(form.Text21.text(), "0000101");
    EXPECT_EQ(form.Text22.text(), "000100001");
    expectShown(form, {33, "5", "000100001", "0000101", "10", "33"});
    EXPECT_TRUE(harness.learnsetRead());
  }
}

// Both values switch a button off when they stand next to the word shown, but as the current word
// they are split like any other. 0xFFFF is 127 x 512 + 511, so the chooser needs an entry 511.
TEST(LearnsetRead, CurrentWordsZeroAndEndMarkerAreShownWhenTheChooserHasTheirMove) {
  struct Row {
    std::uint16_t current;
    Shown shown;
  };
  const Row rows[] = {
      {0x0000, {0, "0", "000000000", "0000000", "0", "0"}},
      {0xFFFF, {511, "127", "111111111", "1111111", "255", "255"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.current);
    LearnsetHarness harness(ListSizes{.moves = 512});
    harness.fixture.place(0, withLearnset({row.current}));
    harness.loadAndChoose(0);
    EXPECT_EQ(harness.f().Text25.text(), harness.wordOffset(0));
    expectShown(harness.f(), row.shown);
    EXPECT_TRUE(harness.learnsetRead());
  }
}

// Each control has a handler of its own, so the order decides what is seen in between. Choosing
// species 1 must select move 45 while the old level 1 still stands, and set level 9 afterwards.
// The wrapped handlers still run, so the final display is checked as well.
TEST(LearnsetRead, TheMoveIsSelectedBeforeTheLevelIsSet) {
  LearnsetHarness harness;
  harness.fixture.place(0, withLearnset({word(1, 33)}));
  harness.fixture.place(1, withLearnset({word(9, 45)}));
  harness.loadAndChoose(0);
  Form1& form = harness.f();
  std::vector<std::string> events;
  const auto click = form.Combo8.onClick;
  form.Combo8.onClick = [&] {
    events.push_back("move " + std::to_string(form.Combo8.listIndex()) + ", level " +
                     form.Text24.text());
    click();
  };
  const auto change = form.Text24.onChange;
  form.Text24.onChange = [&] {
    events.push_back("level " + form.Text24.text() + ", move " +
                     std::to_string(form.Combo8.listIndex()));
    change();
  };
  form.Combo7.userPick(1);
  EXPECT_EQ(events, (std::vector<std::string>{"move 45, level 1", "level 9, move 45"}));
  expectShown(form, {45, "9", "000101101", "0001001", "18", "45"});
}

// The back button goes off for a previous word of 0x0000 or 0xFFFF. The word 0x0001, level 0 with
// move 1, still counts as an entry, so looking at the level bits alone would not do.
TEST(LearnsetRead, BackButtonFollowsThePreviousWord) {
  struct Row {
    std::uint16_t previous;
    bool back;
  };
  const Row rows[] = {{0x0000, false}, {0xFFFF, false}, {word(1, 33), true}, {0x0001, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.previous);
    LearnsetHarness harness;
    harness.fixture.place(0, withLearnset({word(4, 45)}));
    harness.fixture.image.setWord(harness.fixture.learnsetStart(0) - 2, row.previous);
    harness.f().Command1.setEnabled(!row.back); // the opposite of what the read must give
    harness.loadAndChoose(0);
    EXPECT_EQ(harness.f().Command1.enabled(), row.back);
  }
}

// Two rules set the forward button. Choosing a species turns it on whatever follows, whereas a
// step, like the reader called alone, leaves it on only if the next word is not 0xFFFF. Species 0
// has a single word and shows the difference, and species 1 has three to step through.
TEST(LearnsetRead, ForwardButtonFollowsTheNextWordOnlyAfterAStep) {
  LearnsetHarness harness;
  harness.fixture.place(0, withLearnset({word(1, 33)}));
  harness.fixture.place(1, withLearnset({word(1, 10), word(5, 20), word(9, 30)}));
  const auto file = harness.loadAndChoose(0);
  Form1& form = harness.f();
  EXPECT_TRUE(form.Command2.enabled()) << "the species cycle offers \"->\" even before 0xFFFF";

  // Reads the same word again without the rest of the species cycle, so nothing turns the button
  // back on afterwards.
  ReadLearnPointer(harness.state());
  EXPECT_FALSE(form.Command2.enabled()) << "the reader alone follows the next-word rule";

  form.Combo7.userPick(1);
  form.Command2.userClick();
  EXPECT_EQ(form.Text25.text(), harness.wordOffset(1, 1));
  EXPECT_TRUE(form.Command2.enabled());
  EXPECT_TRUE(form.Command1.enabled());
  form.Command2.userClick();
  EXPECT_EQ(form.Text25.text(), harness.wordOffset(1, 2));
  expectShown(form, {30, "9", "000011110", "0001001", "18", "30"});
  EXPECT_FALSE(form.Command2.enabled()) << "the next word is 0xFFFF";
  form.Command1.userClick();
  form.Command1.userClick();
  EXPECT_EQ(form.Text25.text(), harness.wordOffset(1, 0));
  EXPECT_FALSE(form.Command1.enabled()) << "the previous word is 0xFFFF";
  EXPECT_TRUE(form.Command2.enabled());
}

TEST(LearnsetRead, StepsContinuePastTheEndMarkerWhenTheChooserCanShowIt) {
  LearnsetHarness harness(ListSizes{.moves = 512});
  harness.fixture.place(0, withLearnset({word(1, 33)}));
  // The learnset has its one word at +0 and the marker at +2. A further word at +4 gives the
  // marker a next word other than 0xFFFF, which keeps the forward button on.
  harness.fixture.image.setWord(harness.fixture.learnsetStart(0) + 4, word(3, 3));
  harness.loadAndChoose(0);
  Form1& form = harness.f();
  form.Command2.userClick();
  EXPECT_EQ(form.Text25.text(), harness.wordOffset(0, 1));
  expectShown(form, {511, "127", "111111111", "1111111", "255", "255"});
  EXPECT_TRUE(form.Command2.enabled()) << "the word after the marker is not 0xFFFF";
  form.Command2.userClick();
  EXPECT_EQ(form.Text24.text(), "3");
}

// An edit lives in the form only. A step reads its word from the file and does not save first, so
// after forward and back the first word is again level 1 and move 33, not the typed 9 and 7.
TEST(LearnsetRead, StepForwardAndBackShowsTheStoredWordAndDropsTheEdit) {
  LearnsetHarness harness;
  harness.fixture.place(0, withLearnset({word(1, 33), word(4, 45)}));
  harness.loadAndChoose(0);
  Form1& form = harness.f();
  form.Text24.userEdit("9");
  form.Combo8.userPick(7);
  EXPECT_EQ(form.Text36.text(), "7");
  form.Command2.userClick();
  expectShown(form, {45, "4", "000101101", "0000100", "8", "45"});
  form.Command1.userClick();
  EXPECT_EQ(form.Text25.text(), harness.wordOffset(0));
  expectShown(form, {33, "1", "000100001", "0000001", "2", "33"});
}

// A step or read that cannot show its word changes nothing of the Attacks area; one onto the
// move list's last entry happens.
struct AttacksArea {
  // Filled in the order attacksArea lists the fields. Text25 must stay first, because the step
  // test reads it as texts[0].
  std::vector<std::string> texts;
  int move;
  bool back, forward;
  bool operator==(const AttacksArea&) const = default;
};

AttacksArea attacksArea(Form1& form) {
  AttacksArea area;
  for (const TextBox* field :
       {&form.Text25, &form.Text18, &form.Text19, &form.Text20, &form.Text21, &form.Text22,
        &form.Text26, &form.Text27, &form.Text28, &form.Text29, &form.Text30, &form.Text31,
        &form.Text24, &form.Text32, &form.Text33, &form.Text34, &form.Text35, &form.Text36})
    area.texts.push_back(field->text());
  area.move = form.Combo8.listIndex();
  area.back = form.Command1.enabled();
  area.forward = form.Command2.enabled();
  return area;
}

struct StepRow {
  const char* what;
  ListSizes sizes;
  std::function<void(LearnsetHarness&)> arrange; // before the load
  std::function<void(LearnsetHarness&)> step;
  bool steps; // the word can be shown: the step happens
};

std::vector<StepRow> stepRows() {
  const auto forward = [](LearnsetHarness& h) { h.f().Command2.userClick(); };
  // A second word whose move is the move list's last entry, or one or two beyond it.
  const auto secondMove = [](int move) {
    return [move](LearnsetHarness& h) {
      h.fixture.place(0, withLearnset({word(2, 10), word(3, move)}));
    };
  };
  // A move list of 300 has the entries 0 to 299, so 299 is the last that can be selected and 300
  // the first that cannot. The rows with default sizes have 355 moves, which leaves both 400 and
  // the marker's 511 without an entry.
  return {
      {"onto a word whose move is the last of a move list of 300",
       {.moves = 300},
       secondMove(299),
       forward,
       true},
      {"onto a word whose move 300 a move list of 300 lacks",
       {.moves = 300},
       secondMove(300),
       forward,
       false},
      {"onto a word whose move 301 a move list of 300 lacks",
       {.moves = 300},
       secondMove(301),
       forward,
       false},
      {"onto the end marker, move 511, beyond a move list of 355",
       {},
       [](LearnsetHarness& h) { h.fixture.place(0, withLearnset({word(2, 10)})); },
       forward,
       false},
      {"onto a word whose move 400 the list of 355 lacks",
       {},
       [](LearnsetHarness& h) {
         h.fixture.place(0, withLearnset({word(2, 10), word(3, 400)}));
       },
       forward,
       false},
      {"beyond the end of the file",
       {},
       [](LearnsetHarness& h) {
         // The window needs a word on either side of the current one. At size - 4 all three fit,
         // but a step to size - 2 would need a word at size, past the end. It must not happen
         // although the word at size - 2 can itself be read.
         const auto size = static_cast<std::int64_t>(h.fixture.image.bytes.size());
         h.fixture.image.setWord(size - 6, 0xFFFF);
         h.fixture.image.setWord(size - 4, word(2, 10));
         h.fixture.image.setWord(size - 2, word(3, 11));
         h.fixture.image.setPointer(h.fixture.tables.pointerEntry(0),
                                    static_cast<std::uint32_t>(size - 4));
       },
       forward,
       false},
      {"back below offset 2",
       {},
       [](LearnsetHarness& h) {
         // The word at 2 reads from the header's zero bytes; "<-" is off, so step from code.
         h.fixture.image.setPointer(h.fixture.tables.pointerEntry(0), 2);
       },
       [](LearnsetHarness& h) { Command1Click(h.state()); },
       false},
      {"in a file that vanished",
       {},
       [](LearnsetHarness& h) {
         h.fixture.place(0, withLearnset({word(2, 10), word(3, 11)}));
       },
       [](LearnsetHarness& h) {
         // The load had the file in place. Removing it now shows that a step goes back to the file
         // and keeps the old display when it cannot read.
         std::filesystem::remove(h.folder / "rom.gba");
         h.f().Command2.userClick();
       },
       false},
  };
}

class LearnsetSteps : public ::testing::TestWithParam<StepRow> {};

// The row is arranged before the load because the load takes its data from the file. Afterwards
// either Text25 and the word have moved together or nothing has, and a save must reproduce the
// file byte for byte. If Text25 moved alone, the save would put the old word at the new place.
TEST_P(LearnsetSteps, AStepHappensOnlyOntoAWordItCanShow) {
  const StepRow& row = GetParam();
  LearnsetHarness harness(row.sizes);
  row.arrange(harness);
  const auto file = harness.loadAndChoose(0);
  ASSERT_TRUE(harness.learnsetRead());
  const AttacksArea before = attacksArea(harness.f());
  row.step(harness);
  // A row that steps must have the move list's last entry in its second word, since the check
  // compares with sizes.moves - 1, here 299.
  if (row.steps) {
    EXPECT_EQ(harness.f().Text25.text(), harness.wordOffset(0, 1));
    EXPECT_EQ(harness.f().Combo8.listIndex(), row.sizes.moves - 1);
  } else {
    EXPECT_EQ(harness.f().Text25.text(), before.texts[0]) << "Text25 names the word shown";
    EXPECT_EQ(attacksArea(harness.f()), before);
  }
  EXPECT_TRUE(harness.learnsetRead()) << "the word shown belongs to Text25";
  if (std::filesystem::exists(file)) {
    harness.save();
    EXPECT_TRUE(harness.notifier.messages.empty()) << harness.notifier.messages.front();
    EXPECT_EQ(readFileBytes(file), harness.fixture.image.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, LearnsetSteps, ::testing::ValuesIn(stepRows()), RowNamed());

// The area of a species whose first word cannot be read shows no word of the species before,
// says why, steps nowhere from that species' offset and is not saved.
struct FirstWordRow {
  const char* what;
  std::function<void(LearnsetHarness&)> spoil; // species 1, after species 0 is shown
  std::string whyNot;
};

std::vector<FirstWordRow> firstWordRows() {
  // The image is changed and the file written anew, because choosing a species reads from the
  // file.
  const auto pointTo = [](std::uint32_t offset) {
    return [offset](LearnsetHarness& h) {
      h.fixture.image.setPointer(h.fixture.tables.pointerEntry(1), offset);
      h.writeRom();
    };
  };
  // Works for one-digit offsets only: the digit is appended as the last hexadecimal figure of the
  // pointer and repeated as a decimal number.
  const auto nothingBefore = [](int offset) {
    return "the learnset pointer 0x0800000" + std::to_string(offset) +
           " of species 2 (Species 1) points to offset " + std::to_string(offset) +
           ", too near the start of the file to hold the word before it";
  };
  // 0x3FFFF is the last byte of a file of 0x40000 bytes, so the two bytes of a word do not fit
  // there. The base &H3FFFE leaves two bytes, too few for a four-byte pointer. The last two rows
  // change the form and leave the file alone.
  return {
      {"pointer to offset 0", pointTo(0), nothingBefore(0)},
      {"pointer to offset 1", pointTo(1), nothingBefore(1)},
      {"pointer beyond the end of the file", pointTo(0x3FFFF),
       "the learnset pointer 0x0803FFFF of species 2 (Species 1) points outside the file (262144 "
       "bytes)"},
      {"an empty learnset: its end marker's move 511 is not in the list",
       pointTo(static_cast<std::uint32_t>(0x30000)), // the fixture's first end marker
       "the first learnset word of species 2 (Species 1) is the end marker 0xFFFF: its move 511 "
       "has no entry in the move list (355 moves)"},
      {"a pointer entry beyond the end of the file",
       [](LearnsetHarness& h) { h.f().Text17.setText("&H3FFFE"); },
       "the file is shorter than the learnset pointer of species 2 (Species 1)"},
      {"a table base that is not a number", [](LearnsetHarness& h) { h.f().Text17.setText("x"); },
       "TEST.ini: the third field \"x\" is not a number"},
  };
}

class LearnsetUnreadFirstWord : public ::testing::TestWithParam<FirstWordRow> {};

// Species 0 is shown first, so there are values that must vanish. The buttons are off after the
// failed read, so the handlers are called directly to show that they stop by themselves. The save
// is refused with a single message, and the file stays equal to the image.
TEST_P(LearnsetUnreadFirstWord, ASpeciesWhoseFirstWordCannotBeReadClearsTheAreaAndStepsNowhere) {
  const FirstWordRow& row = GetParam();
  LearnsetHarness harness;
  harness.fixture.place(0, withLearnset({word(2, 10), word(3, 11)}));
  harness.fixture.place(1, withLearnset({word(5, 20)}));
  const auto file = harness.loadAndChoose(0);
  row.spoil(harness);
  Form1& form = harness.f();
  form.Combo7.userPick(1);
  EXPECT_EQ(form.Combo8.listIndex(), -1);
  EXPECT_EQ(form.Text24.text(), "");
  EXPECT_FALSE(form.Command1.enabled());
  EXPECT_FALSE(form.Command2.enabled());
  EXPECT_EQ(harness.state().reads.learnsetWhyNot, row.whyNot);
  const AttacksArea cleared = attacksArea(form);
  Command2Click(harness.state());
  Command1Click(harness.state());
  EXPECT_EQ(attacksArea(form), cleared);
  EXPECT_FALSE(harness.learnsetRead());
  harness.save();
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  EXPECT_NE(harness.notifier.messages[0].find("Attacks"), std::string::npos)
      << harness.notifier.messages[0];
  EXPECT_EQ(readFileBytes(file), harness.fixture.image.bytes);
}

INSTANTIATE_TEST_SUITE_P(Rows, LearnsetUnreadFirstWord, ::testing::ValuesIn(firstWordRows()),
                         RowNamed());

// Pointer 0 makes the very first read fail, so Text25 still holds its start-up text and there is
// no offset to step from. Here the handlers have no earlier species to fall back on.
TEST(LearnsetStep, AStepWhileText25HoldsNoNumberDoesNothing) {
  LearnsetHarness harness;
  harness.fixture.image.setPointer(harness.fixture.tables.pointerEntry(0), 0);
  harness.loadAndChoose(0);
  Form1& form = harness.f();
  EXPECT_FALSE(form.Command2.enabled()) << "no learnset was read to step in";
  const AttacksArea before = attacksArea(form);
  Command2Click(harness.state());
  Command1Click(harness.state());
  EXPECT_EQ(attacksArea(form), before);
  EXPECT_EQ(form.Text25.text(), "Text25");
  EXPECT_FALSE(harness.learnsetRead());
}

struct SaveHarness : LearnsetHarness {
  using LearnsetHarness::LearnsetHarness;
  // Gives three species the same full set of records and chooses the middle one, so that a write
  // landing in a neighbour shows in the comparison of the whole file. Returns the path of the ROM.
  std::filesystem::path prepare() {
    for (int species = 0; species < 3; ++species) {
      SpeciesRecords records = withLearnset({word(1, 33), word(4, 45), word(7, 73)});
      records.baseStats = {45, 49, 49, 45, 65, 65, 12, 3, 45, 64};
      records.evolutions = {{4, 0, 16, 0, 2, 0, 0, 0}};
      fixture.place(species, records);
    }
    return loadAndChoose(1);
  }
};

// The first save covers the word brought up by the choice, the second the word reached by a step.
TEST(LearnsetSave, AWordShownAndNotEditedIsWrittenBackAsRead) {
  SaveHarness harness;
  const auto file = harness.prepare();
  ASSERT_TRUE(harness.state().reads.all());
  harness.save();
  harness.f().Command2.userClick();
  harness.save();
  EXPECT_TRUE(harness.notifier.messages.empty()) << harness.notifier.messages.front();
  EXPECT_EQ(readFileBytes(file), harness.fixture.image.bytes);
}

// The write must go to the word stepped onto, not to the species' first. Move 300 needs nine bits,
// so its top bit becomes the lowest bit of the high byte: 100 x 2 + 1 = 201 = 0xC9.
TEST(LearnsetSave, AnEditedWordIsWrittenAtText25LowByteFirst) {
  SaveHarness harness;
  const auto file = harness.prepare();
  Form1& form = harness.f();
  form.Command2.userClick();
  form.Combo8.userPick(300);
  form.Text24.userEdit("100");
  harness.save();
  EXPECT_TRUE(harness.notifier.messages.empty()) << harness.notifier.messages.front();
  // Starting from the whole image and changing two bytes makes a stray write anywhere else fail
  // the comparison.
  Bytes expected = harness.fixture.image.bytes;
  const std::int64_t second = harness.fixture.learnsetStart(1) + 2;
  expected[static_cast<std::size_t>(second)] = 0x2C; // 100 x 512 + 300 = 0xC92C
  expected[static_cast<std::size_t>(second) + 1] = 0xC9;
  EXPECT_EQ(readFileBytes(file), expected);
}

struct RefusalRow {
  const char* what;
  ListSizes sizes;
  std::function<void(Form1&)> edit;
  const char* says;
};

// Seven digits hold levels up to 127 and nine digits moves up to 511, so 128 and 512 are the first
// values refused. In the row without a move the level is a good 5, which leaves the missing move
// as the reason.
std::vector<RefusalRow> refusalRows() {
  return {
      {"level 200",
       {},
       [](Form1& f) { f.Text24.userEdit("200"); },
       "Attacks: the level \"200\" is above 127"},
      {"level 128",
       {},
       [](Form1& f) { f.Text24.userEdit("128"); },
       "Attacks: the level \"128\" is above 127"},
      {"a level that is not a number",
       {},
       [](Form1& f) { f.Text24.userEdit("abc"); },
       "Attacks: the level \"abc\" gives no byte"},
      {"an empty level",
       {},
       [](Form1& f) { f.Text24.userEdit(""); },
       "Attacks: the level \"\" gives no byte"},
      {"move 512 of a longer list", ListSizes{.moves = 600},
       [](Form1& f) { f.Combo8.userPick(512); }, "Attacks: the move \"Move 512\" is number 512"},
      {"no move chosen",
       {},
       [](Form1& f) {
         f.Combo8.setListIndex(-1);
         f.Text24.userEdit("5");
       },
       "Attacks: no move is chosen"},
  };
}

class LearnsetSaveRefusals : public ::testing::TestWithParam<RefusalRow> {};

// The species' other records were read and could be written, but one bad word holds them all back,
// so the file must equal the image.
TEST_P(LearnsetSaveRefusals, AWordThatGivesNoBytesRefusesTheWholeSave) {
  const RefusalRow& row = GetParam();
  SaveHarness harness(row.sizes);
  const auto file = harness.prepare();
  row.edit(harness.f());
  harness.save();
  ASSERT_EQ(harness.notifier.messages.size(), 1u);
  EXPECT_NE(harness.notifier.messages[0].find(row.says), std::string::npos)
      << harness.notifier.messages[0];
  EXPECT_EQ(readFileBytes(file), harness.fixture.image.bytes);
}

INSTANTIATE_TEST_SUITE_P(Rows, LearnsetSaveRefusals, ::testing::ValuesIn(refusalRows()),
                         RowNamed());

} // namespace
} // namespace vendrel
