#include "ui/bet_calculator/calculator_process.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include "ui/common/message_box.h"
#include "ui/common/program_files.h"

namespace lq::ui {

namespace {

constexpr char kProcessName[] = "倍投计算器进程";
// For the calculator's orderly end: the program's own end comes within 2 s, so a calculator
// that is hung or stopped is killed, with every process of its group, once this has passed.
constexpr int kEndWaitMs = 1000;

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
  // A process group of its own, the engine's processes in it: the end below reaches all of them.
  process->setChildProcessModifier([] { ::setpgid(0, 0); });
  // When `owner` goes (the program ending), the calculator ends in order, the engine's own
  // processes with it, before the program goes on; one that does not end in time is killed.
  QObject::connect(owner, &QObject::destroyed, process, [process] {
    if (process->state() == QProcess::NotRunning) return;
    const auto group = static_cast<pid_t>(process->processId());
    process->closeWriteChannel();
    process->terminate();
    ::kill(group, SIGCONT);  // a stopped calculator takes its SIGTERM too
    if (!process->waitForFinished(kEndWaitMs)) {
      ::kill(-group, SIGKILL);
      process->waitForFinished(kEndWaitMs);
    }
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
