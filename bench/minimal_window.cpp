// The start-up yardstick for the editor: the least a Qt Widgets program does to show one
// window of the editor's client size (670 x 421 logical pixels) with the editor's window flags
// (no minimize, no maximize). bench/startup measures both programs the same way.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  window.setWindowTitle("minimal window");
  window.setFixedSize(670, 421);
  window.show();
  return QApplication::exec();
}
