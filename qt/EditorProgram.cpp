#include "qt/EditorProgram.h"

#include "events/EventTable.h"
#include "platform/ByteFile.h"
#include "platform/DataFolders.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramVersion.h"
#include "platform/RoutineFailure.h"
#include "qt/DesktopSession.h"
#include "qt/QtDialogs.h"

#include <CLI/CLI.hpp>

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <iostream>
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

std::string noDesktopMessage(const std::string& reason) {
  return "vendrel: the editor needs a desktop session, and " + reason +
         ".\nStart it from a desktop session, or without one under a virtual X server:\n"
         "    xvfb-run -a vendrel [FILE.gba]\n";
}

// The menu entry's id: docks and task lists tie the window to its launcher by it.
constexpr const char* desktopEntryId = "org.vendrel.Vendrel";

// --help or --version before any "--", answered before Qt starts, so without a display too.
std::optional<std::string> helpOrVersionAsked(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--")
      break;
    if (argument == "--help" || argument == "-h")
      return std::string(helpText);
    if (argument == "--version")
      return std::string("vendrel ") + programVersion() + "\n";
  }
  return std::nullopt;
}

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

EditorProgram::EditorProgram(DataFolders inisFolder, OpenDialog& dialog, Notifier& notifier)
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
  const std::vector<std::string> given(argv + std::min(argc, 1), argv + argc);
  if (const std::optional<std::string> answer = helpOrVersionAsked(given)) {
    std::cout << *answer << std::flush;
    return std::cout ? 0 : startUpFailedStatus;
  }
  DesktopSession session(given);
  if (const std::optional<std::string>& reason = session.problem()) {
    const bool usable = parseProgramArguments(withoutCheckedQtOptions(given)).has_value();
    std::cerr << (usable ? noDesktopMessage(*reason) : std::string(usageLine) + "\n");
    return usable ? startUpFailedStatus : usageStatus;
  }
  // The window's class (WM_CLASS) is the application's name: the menu entry's StartupWMClass.
  QCoreApplication::setApplicationName(QStringLiteral("vendrel"));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopEntryId));
  QApplication application(argc, argv);
  session.close();
  // QApplication has taken its own options out of argv; the file name stays in the file
  // system's bytes.
  const std::optional<ProgramArguments> arguments =
      parseProgramArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  if (!arguments) {
    std::cerr << usageLine << '\n';
    return usageStatus;
  }
  const DataFolders inis = programDataFolders(programFolder());

  QtOpenDialog dialog;
  QtNotifier notifier;
  EditorProgram program(inis, dialog, notifier);
  return program.run(*arguments, [&](MainWindow& window) {
    dialog.setParentWidget(&window);
    notifier.setParentWidget(&window);
  });
}

} // namespace vendrel
