#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(".:Vendrel3:.");
  window.show();
  return QApplication::exec();
}
