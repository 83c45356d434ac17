#include "qt/EditorProgram.h"

#include "events/EventTable.h"
#include "platform/ByteFile.h"
#include "platform/ProgramFolder.h"
#include "platform/RoutineFailure.h"
#include "qt/QtDialogs.h"

#include <CLI/CLI.hpp>

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <system_error>

namespace vendrel {

Q_LOGGING_CATEGORY(startUpLog, "vendrel.startup", QtWarningMsg)

namespace {

// The data folder lies beside the program. The system's own bytes for the path keep a folder
// name that is not UTF-8, which a QString would replace; Qt's guess serves only where the
// system does not report the path.
std::filesystem::path programFolder() {
  try {
    return ownProgramFolder();
  } catch (const RoutineFailure&) {
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  }
}

// Qt's platform plugin needs one of these (or its -platform or -display option), or aborts the
// program before it can say why.
bool hasDesktopSession(int argc, char* argv[]) {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0')
      return true;
  }
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "-platform" || argument == "--platform" || argument == "-display" ||
        argument == "--display")
      return true;
  }
  return false;
}

constexpr const char* noDesktopMessage =
    "vendrel: the editor needs a desktop session, and neither DISPLAY nor WAYLAND_DISPLAY is "
    "set.\nStart it from a desktop session, or without one under a virtual X server:\n"
    "    xvfb-run -a vendrel [FILE.gba]\n";

} // namespace

std::optional<ProgramArguments> parseProgramArguments(const std::vector<std::string>& arguments) {
  CLI::App parser{"", "vendrel"};
  parser.set_help_flag();
  std::string file;
  parser.add_option("file", file);
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    parser.parse(reversed);
  } catch (const CLI::ParseError&) {
    return std::nullopt;
  }
  ProgramArguments parsed;
  if (parser.count("file") > 0) {
    if (file.empty())
      return std::nullopt;
    // Without a working folder (removed since) the name stays as given, and loading it fails
    // with Load ROM's own message.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    parsed.romFile = error ? file : absolute.string();
  }
  return parsed;
}

EditorProgram::EditorProgram(std::filesystem::path inisFolder, OpenDialog& dialog,
                             Notifier& notifier)
    : editor_(std::move(inisFolder), dialog, notifier) {
  editor_.state().diagnostics = &diagnostics_;
  bindEvents(editor_);
}

EditorProgram::~EditorProgram() = default;

int EditorProgram::start(const ProgramArguments& arguments,
                         const std::function<void(MainWindow&)>& windowBuilt) {
  // A list file that cannot be read was named in a message and on standard error.
  if (!editor_.startUp())
    return startUpFailedStatus;
  window_ = std::make_unique<MainWindow>(editor_);
  if (windowBuilt)
    windowBuilt(*window_);
  window_->show();
  if (arguments.romFile) {
    const std::string& file = *arguments.romFile;
    qCDebug(startUpLog, "loading the ROM \"%s\" named on the command line", file.c_str());
    editor_.loadRomFile(file);
    if (editor_.state().romPath == file)
      qCDebug(startUpLog, "loaded the ROM \"%s\"", file.c_str());
    else
      qCDebug(startUpLog, "did not load the ROM \"%s\"", file.c_str());
  }
  return 0;
}

int EditorProgram::run(const ProgramArguments& arguments,
                       const std::function<void(MainWindow&)>& windowBuilt) {
  const int status = start(arguments, [&](MainWindow& window) {
    if (windowBuilt)
      windowBuilt(window);
    // "Close" and the close button end the program at once.
    QObject::connect(&window, &MainWindow::closed, QCoreApplication::instance(),
                     &QCoreApplication::quit);
  });
  if (status != 0)
    return status;
  return QApplication::exec();
}

int runEditorProgram(int argc, char* argv[]) {
  // A file-size limit makes a save's write fail with an error the save reports and undoes.
  ignoreFileSizeLimitSignal();
  if (!hasDesktopSession(argc, argv)) {
    const bool usable =
        parseProgramArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc))
            .has_value();
    std::cerr << (usable ? noDesktopMessage : usageLine) << (usable ? "" : "\n");
    return usable ? startUpFailedStatus : usageStatus;
  }
  QApplication application(argc, argv);
  // QApplication has taken its own options out of argv; the file name stays in the file
  // system's bytes.
  const std::optional<ProgramArguments> arguments =
      parseProgramArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  if (!arguments) {
    std::cerr << usageLine << '\n';
    return usageStatus;
  }
  const std::filesystem::path inis = programFolder() / "inis";

  QtOpenDialog dialog;
  QtNotifier notifier;
  EditorProgram program(inis, dialog, notifier);
  return program.run(*arguments, [&](MainWindow& window) {
    dialog.setParentWidget(&window);
    notifier.setParentWidget(&window);
  });
}

} // namespace vendrel
