#pragma once

#include "core/Editor.h"
#include "platform/DataFolders.h"
#include "qt/MainWindow.h"
#include "qt/QtDiagnostics.h"

#include <QLoggingCategory>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vendrel {

// Start-up's notes, at debug level: which ROM the command line named and whether it loaded.
Q_DECLARE_LOGGING_CATEGORY(startUpLog)

inline constexpr int startUpFailedStatus = 1;
inline constexpr int usageStatus = 2;
inline constexpr const char* usageLine = "Usage: vendrel [FILE.gba]";
// What --help prints: the usage line and what the program takes.
inline constexpr const char* helpText =
    "Usage: vendrel [FILE.gba]\n"
    "Edits the species data of Generation 3 Game Boy Advance ROM images in a window;\n"
    "FILE.gba is loaded at start-up as \"Load ROM\" loads it.\n"
    "\n"
    "  -h, --help     Print this help and exit\n"
    "  --version      Print the version and exit\n"
    "  --             Take what follows as the file, also when it starts with \"-\"\n"
    "Qt's own options (-display, -platform, ...) are taken as well.\n"
    "\n"
    "The data folder is \"inis\" beside the program; a file of the same name in\n"
    "$XDG_DATA_HOME/vendrel/inis (~/.local/share/vendrel/inis) is read in its place.\n"
    "Exit status: 0 the window was closed, 1 it could not start, 2 a wrong command line.\n";

// The window program's command line: nothing, or one ROM file to load at start-up.
struct ProgramArguments {
  std::optional<std::string> romFile; // absolute
};

// The arguments after the program name (Qt's own options already taken out). Nothing when they
// are anything but at most one non-empty file name; "--" before a name that starts with "-".
std::optional<ProgramArguments> parseProgramArguments(const std::vector<std::string>& arguments);

// The program from the list files to the shown window, without the event loop, so that tests
// can run it with their own dialog and notifier.
class EditorProgram {
public:
  EditorProgram(DataFolders inisFolder, OpenDialog& dialog, Notifier& notifier);
  ~EditorProgram();

  // Fills the window from the list files, shows it and loads the command line's ROM exactly as
  // "Load ROM" loads a file the dialog returned. Returns 0 with the window shown, or the exit
  // status of a failed start-up, whose reason the notifier was given. windowBuilt runs between
  // building and showing the window (to parent the dialogs, to end the program on close).
  int start(const ProgramArguments& arguments,
            const std::function<void(MainWindow&)>& windowBuilt = {});
  // start(), then the event loop until the window is closed: the program's exit status.
  int run(const ProgramArguments& arguments,
          const std::function<void(MainWindow&)>& windowBuilt = {});

  Editor& editor() { return editor_; }
  // The window after a successful start, else nullptr.
  MainWindow* window() { return window_.get(); }

private:
  // Declared before the editor, whose routines note their stops on it.
  QtDiagnostics diagnostics_;
  Editor editor_;
  std::unique_ptr<MainWindow> window_;
};

// Everything main() does: returns the program's exit status.
int runEditorProgram(int argc, char* argv[]);

} // namespace vendrel
