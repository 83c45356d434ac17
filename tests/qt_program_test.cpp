// The window program's start-up as main() runs it: the command line, a failed start-up's exit
// status and message, and a ROM named on the command line loaded as "Load ROM" loads it.

#include "platform/DataFolders.h"
#include "qt/EditorProgram.h"
#include "tests/fixture/QtHarness.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vendrel {
namespace {

using testing::application;
using testing::CapturingNotifier;
using testing::ScriptedDialog;
using testing::TempFolder;

struct ArgumentsRow {
  const char* name;
  std::vector<std::string> arguments;
  bool accepted;
  std::optional<std::string> romFile; // relative to the working folder
};

class ArgumentsTest : public ::testing::TestWithParam<ArgumentsRow> {};

TEST_P(ArgumentsTest, AtMostOneFileMadeAbsolute) {
  const ArgumentsRow& row = GetParam();
  const std::optional<ProgramArguments> parsed = parseProgramArguments(row.arguments);
  ASSERT_EQ(parsed.has_value(), row.accepted);
  if (!parsed)
    return;
  if (!row.romFile) {
    EXPECT_FALSE(parsed->romFile.has_value());
    return;
  }
  ASSERT_TRUE(parsed->romFile.has_value());
  EXPECT_EQ(*parsed->romFile, (std::filesystem::current_path() / *row.romFile).string());
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ArgumentsTest,
    ::testing::Values(ArgumentsRow{"None", {}, true, std::nullopt},
                      ArgumentsRow{"RelativeFile", {"hack.gba"}, true, "hack.gba"},
                      ArgumentsRow{"RelativeInFolder", {"roms/hack.gba"}, true, "roms/hack.gba"},
                      ArgumentsRow{"AbsoluteFile", {"/roms/hack.gba"}, true, "/roms/hack.gba"},
                      ArgumentsRow{"DashFileAfterSeparator", {"--", "-x.gba"}, true, "-x.gba"},
                      ArgumentsRow{"TwoFiles", {"a.gba", "b.gba"}, false, std::nullopt},
                      ArgumentsRow{"Help", {"--help"}, false, std::nullopt},
                      ArgumentsRow{"ShortOption", {"-h"}, false, std::nullopt},
                      ArgumentsRow{"OptionBeforeFile", {"--load", "a.gba"}, false, std::nullopt},
                      ArgumentsRow{"EmptyName", {""}, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A relative name in a working folder that was removed since cannot be made absolute: it stays
// as given, so that loading it fails with Load ROM's message instead of ending the program.
TEST(CommandLineTest, RelativeFileInARemovedWorkingFolderStaysAsGiven) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::optional<ProgramArguments> parsed;
  {
    TempFolder folder;
    const std::filesystem::path removed = folder / "removed";
    std::filesystem::create_directory(removed);
    std::filesystem::current_path(removed);
    std::filesystem::remove(removed);
    parsed = parseProgramArguments({"hack.gba"});
    std::filesystem::current_path(before);
  }
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->romFile, std::optional<std::string>("hack.gba"));
}

// A program over a test data folder of its own, or over another program's, run as main() runs it.
struct ProgramUnderTest {
  explicit ProgramUnderTest(std::optional<std::filesystem::path> otherInis = std::nullopt)
      : inisFolder(otherInis.value_or(folder / "inis")) {
    application("qt_program_test");
    if (!otherInis)
      testing::writeTestInis(inisFolder);
  }
  const std::filesystem::path& inis() const { return inisFolder; }
  int start(const ProgramArguments& arguments = {}) {
    program = std::make_unique<EditorProgram>(inisFolder, dialog, notifier);
    return program->start(arguments);
  }
  // The whole program, event loop included, as main() runs it. Should the loop not end, a
  // bound ends it with stuckStatus, and the test fails instead of hanging.
  int run(const ProgramArguments& arguments = {}) {
    program = std::make_unique<EditorProgram>(inisFolder, dialog, notifier);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(stuckStatus); });
    bound.start(15000);
    return program->run(arguments);
  }
  static constexpr int stuckStatus = 99;

  TempFolder folder;
  std::filesystem::path inisFolder;
  ScriptedDialog dialog;
  CapturingNotifier notifier;
  std::unique_ptr<EditorProgram> program;
};

struct FailedStartRow {
  const char* name;
  const char* listFile;
  bool removed; // else emptied
};

class FailedStartTest : public ::testing::TestWithParam<FailedStartRow> {};

TEST_P(FailedStartTest, EndsWithAnErrorStatusAndNamesTheFile) {
  const FailedStartRow& row = GetParam();
  ProgramUnderTest run;
  const std::filesystem::path listFile = run.inis() / row.listFile;
  if (row.removed)
    std::filesystem::remove(listFile);
  else
    testing::writeTextFile(listFile, "");

  EXPECT_EQ(run.run(), startUpFailedStatus);
  ASSERT_EQ(run.notifier.messages.size(), 1U);
  EXPECT_NE(run.notifier.messages[0].find('"' + listFile.string() + '"'), std::string::npos)
      << run.notifier.messages[0];
  EXPECT_EQ(run.program->window(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ListFiles, FailedStartTest,
                         ::testing::Values(FailedStartRow{"MissingSpecies", "pokemon.ini", true},
                                           FailedStartRow{"EmptySpecies", "pokemon.ini", false},
                                           FailedStartRow{"MissingMoves", "attacken.ini", true},
                                           FailedStartRow{"EmptyTmHm", "tms.ini", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramStartTest, EndsWithStatusZeroWhenTheWindowIsClosed) {
  ProgramUnderTest run;
  bool shownBeforeClose = false;
  // Local timers: none fires after the test, whatever happens in it.
  QTimer user;
  user.setSingleShot(true);
  QObject::connect(&user, &QTimer::timeout, [&] {
    shownBeforeClose = run.program->window() != nullptr && run.program->window()->isVisible();
    run.program->editor().form().Close.userClick();
  });
  user.start(0);
  EXPECT_EQ(run.run(), 0) << "99: Close did not end the event loop";
  EXPECT_TRUE(shownBeforeClose);
  EXPECT_TRUE(run.notifier.messages.empty());
}

TEST(ProgramStartTest, WithoutAFileShowsTheWindowWithNoRom) {
  ProgramUnderTest run;
  EXPECT_EQ(run.start(), 0);
  ASSERT_NE(run.program->window(), nullptr);
  EXPECT_TRUE(run.program->window()->isVisible());
  EXPECT_TRUE(run.notifier.messages.empty());
  EXPECT_FALSE(run.program->editor().form().Frame2.enabled());
  EXPECT_EQ(run.dialog.timesAsked, 0);
}

// The window reads the user's folder over the data folder, file by file: its species list at
// start-up, its offsets file at Load ROM, and the shipped files it does not hold.
TEST(ProgramStartTest, TheUsersFolderOverridesFileByFile) {
  TempFolder folder;
  const std::filesystem::path shipped = folder / "shipped";
  const std::filesystem::path user = folder / "user";
  testing::writeTestInis(shipped);
  std::filesystem::create_directories(user);
  testing::writeTextFile(user / "pokemon.ini", "Own first\r\nOwn second\r\n");
  testing::writeTextFile(user / "TEST.ini", "&H1101B,&H18028,&H20004,&H21008\r\n");
  ScriptedDialog dialog;
  CapturingNotifier notifier;
  application("qt_program_test");
  EditorProgram program(DataFolders(shipped, user), dialog, notifier);
  const std::filesystem::path rom = folder / "game.gba";
  testing::RomImage(0x40000, "TEST").writeTo(rom);

  ASSERT_EQ(program.start({rom.string()}), 0);
  const EditorState& state = program.editor().state();
  EXPECT_EQ(state.form.Combo7.entries(), (std::vector<std::string>{"Own first", "Own second"}));
  EXPECT_GT(state.form.Combo8.count(), 0) << "the moves come from the shipped folder";
  EXPECT_EQ(state.romPath, rom.string());
  EXPECT_EQ(state.form.Text8.text(), "&H1101B");
  EXPECT_TRUE(notifier.messages.empty());
}

struct CommandLineRomRow {
  const char* name;
  const char* file;
  std::size_t size;
  const char* gameCode;
  bool loads;
};

class CommandLineRomTest : public ::testing::TestWithParam<CommandLineRomRow> {};

// Whatever the file, the command line gives the same state and messages as "Load ROM" given
// the same name by its dialog.
TEST_P(CommandLineRomTest, LoadsAsLoadRomDoes) {
  const CommandLineRomRow& row = GetParam();
  ProgramUnderTest byCommandLine;
  const std::filesystem::path file = byCommandLine.folder / row.file;
  if (row.size > 0)
    testing::RomImage(row.size, row.gameCode).writeTo(file);

  ASSERT_EQ(byCommandLine.start({file.string()}), 0);
  ASSERT_NE(byCommandLine.program->window(), nullptr);
  EXPECT_EQ(byCommandLine.dialog.timesAsked, 0);

  ProgramUnderTest byMenu(byCommandLine.inis());
  ASSERT_EQ(byMenu.start(), 0);
  byMenu.dialog.answer = file.string();
  byMenu.program->editor().form().load_rom.userClick();

  const EditorState& shown = byCommandLine.program->editor().state();
  const EditorState& expected = byMenu.program->editor().state();
  EXPECT_EQ(byCommandLine.notifier.messages, byMenu.notifier.messages);
  EXPECT_EQ(shown.romPath, expected.romPath);
  EXPECT_EQ(shown.romPath == file.string(), row.loads);
  EXPECT_EQ(shown.form.Frame2.enabled(), row.loads);
  EXPECT_EQ(shown.form.save_rom.enabled(), row.loads);
  EXPECT_EQ(shown.form.Label14.caption(), expected.form.Label14.caption());
  EXPECT_EQ(shown.form.Text8.text(), expected.form.Text8.text());
  EXPECT_EQ(byCommandLine.notifier.messages.empty(), row.loads);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CommandLineRomTest,
    ::testing::Values(CommandLineRomRow{"KnownGame", "game.gba", 0x40000, "TEST", true},
                      CommandLineRomRow{"Missing", "missing.gba", 0, "TEST", false},
                      CommandLineRomRow{"ShorterThanHeader", "short.gba", 100, "TEST", false},
                      CommandLineRomRow{"UnknownGame", "other.gba", 0x40000, "ZZZZ", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vendrel
