#include "ui/bet_calculator/calculator_process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include "ui/common/message_box.h"
#include "ui/common/program_files.h"

namespace lq::ui {

namespace {

constexpr char kProcessName[] = "倍投计算器进程";
constexpr int kEndWaitMs = 3000;  // for the calculator's orderly end

}  // namespace

QString CalculatorProgram() {
  return QDir(CurrentProgramFiles().module_folder).filePath(QString::fromLatin1(kCalculatorProgramName));
}

QProcess* OpenBetCalculator(QObject* owner) {
  auto* running = owner->findChild<QProcess*>(QString::fromUtf8(kProcessName), Qt::FindDirectChildrenOnly);
  if (running != nullptr && running->state() != QProcess::NotRunning) {
    running->write("raise\n");
    return running;
  }
  delete running;
  auto* process = new QProcess(owner);
  process->setObjectName(QString::fromUtf8(kProcessName));
  // Its messages go where the program's go; its standard input is the program's pipe.
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  // When `owner` goes (the program ending), the calculator ends in order, the engine's own
  // processes with it, before the program goes on.
  QObject::connect(owner, &QObject::destroyed, process, [process] {
    if (process->state() == QProcess::NotRunning) return;
    process->closeWriteChannel();
    process->terminate();
    if (!process->waitForFinished(kEndWaitMs)) process->kill();
    process->waitForFinished(kEndWaitMs);
  });
  process->start(CalculatorProgram(), {});
  if (process->waitForStarted()) return process;
  delete process;
  const QString reason = QFileInfo(CalculatorProgram()).isExecutable()
                             ? QStringLiteral("系统无法为它启动新的进程，请关闭一些程序后再试。")
                             : QStringLiteral("找不到这个程序，或者无权运行它。");
  ShowMessageBox(qobject_cast<QWidget*>(owner),
                 QStringLiteral("倍投计算器无法启动：\n%1\n%2")
                     .arg(QDir::toNativeSeparators(CalculatorProgram()), reason),
                 QStringLiteral("提示"), MessageIcon::Warning);
  return nullptr;
}

}  // namespace lq::ui
