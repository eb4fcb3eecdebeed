// Loaded into the real program with LD_PRELOAD by the end-to-end test: once the application
// object exists it looks at the main window every 200 ms and writes what it shows (the draw
// list, status-bar parts 2 and 4, the plan boxes) into the file named by LQ_E2E_REPORT. It
// changes nothing in the program.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

QString Report() {
  QWidget* main = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("MainWindow")) main = w;
  if (main == nullptr) return QStringLiteral("window none\n");
  QString text = QStringLiteral("window ") + main->windowTitle() + QLatin1Char('\n');
  if (auto* list = main->findChild<QTreeWidget*>(QStringLiteral("超级列表框"))) {
    text += QStringLiteral("rows %1\n").arg(list->topLevelItemCount());
    for (int r = 0; r < list->topLevelItemCount(); ++r)
      text += QStringLiteral("row ") + list->topLevelItem(r)->text(0) + QLatin1Char(' ') +
              list->topLevelItem(r)->text(1) + QLatin1Char('\n');
  }
  for (int part : {2, 4})
    if (auto* label = main->findChild<QLabel*>(QStringLiteral("状态条1_%1").arg(part)))
      text += QStringLiteral("status%1 ").arg(part) + label->text() + QLatin1Char('\n');
  int boxes = 0, filled = 0;
  for (auto* box : main->findChildren<QPlainTextEdit*>()) {
    const QString name = box->objectName();
    if (!name.startsWith(QStringLiteral("编辑框_")) || name.endsWith(QStringLiteral("收藏夹"))) continue;
    ++boxes;
    if (!box->toPlainText().isEmpty()) ++filled;
  }
  text += QStringLiteral("plans %1 %2\n").arg(filled).arg(boxes);
  return text;
}

void StartProbe() {
  const QString path = qEnvironmentVariable("LQ_E2E_REPORT");
  if (path.isEmpty()) return;
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [path] {
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(Report().toUtf8());
    file.close();
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".part"), path);
  });
  timer->start(200);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
