// ProgramEntry: the program's entry point.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("蓝晴雨"));
  window.show();
  return app.exec();
}
