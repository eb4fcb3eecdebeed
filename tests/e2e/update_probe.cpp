// Loaded into the real program with LD_PRELOAD by the update end-to-end test: it answers every
// message box the way a user accepting an update would (Yes where there is one, otherwise the
// box's own button) and appends each box's caption and text, one line each, to the file named
// by LQ_E2E_BOXES.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

void AnswerBoxes(const QString& path) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box == nullptr || !box->isVisible() || box->property("lq_answered").toBool()) continue;
    box->setProperty("lq_answered", true);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
      file.write(
          (QStringLiteral("box ") + box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('\n'))
              .toUtf8());
      file.close();
    }
    QAbstractButton* button = box->button(QMessageBox::Yes);
    if (button == nullptr) button = box->button(QMessageBox::Ok);
    if (button == nullptr && !box->buttons().isEmpty()) button = box->buttons().first();
    QPointer<QAbstractButton> target = button;
    // Clicked from the event loop, not from inside this look round the windows.
    QTimer::singleShot(0, [target] {
      if (target) target->click();
    });
  }
}

void StartProbe() {
  const QString path = qEnvironmentVariable("LQ_E2E_BOXES");
  if (path.isEmpty()) return;
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [path] { AnswerBoxes(path); });
  timer->start(100);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
