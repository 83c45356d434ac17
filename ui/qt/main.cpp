#include "platform/ByteFile.h"
#include "ui/EventTable.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/QtDialogs.h"

#include "platform/ProgramFolder.h"
#include "platform/RoutineFailure.h"

#include <QApplication>
#include <QFile>

namespace {

// The data folder lies beside the program. The system's own bytes for the path keep a folder
// name that is not UTF-8, which a QString would replace; Qt's guess serves only where the
// system does not report the path.
std::filesystem::path programFolder() {
  try {
    return vendrel::ownProgramFolder();
  } catch (const vendrel::RoutineFailure&) {
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  }
}

} // namespace

int main(int argc, char* argv[]) {
  // A file-size limit makes a save's write fail with an error the save reports and undoes.
  vendrel::ignoreFileSizeLimitSignal();
  QApplication application(argc, argv);
  const std::filesystem::path inis = programFolder() / "inis";

  vendrel::QtOpenDialog dialog;
  vendrel::QtNotifier notifier;
  vendrel::Editor editor(inis, dialog, notifier);
  vendrel::bindEvents(editor);
  // A list file that cannot be read was named in a message box and on standard error.
  if (!editor.startUp())
    return 1;

  vendrel::MainWindow window(editor);
  dialog.setParentWidget(&window);
  notifier.setParentWidget(&window);
  // "Close" and the close button end the program at once.
  QObject::connect(&window, &vendrel::MainWindow::closed, &application, &QCoreApplication::quit);
  window.show();
  return QApplication::exec();
}
