#include "ui/common/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace lq::ui {

namespace {
ShellSeam::Recorder& TheRecorder() {
  static ShellSeam::Recorder recorder;
  return recorder;
}
}  // namespace

void ShellSeam::SetRecorder(Recorder recorder) { TheRecorder() = std::move(recorder); }

void OpenInBrowser(const QString& url) {
  if (url.trimmed().isEmpty()) return;
  if (TheRecorder()) {
    TheRecorder()(ShellSeam::Action::OpenUrl, url);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

void StartProgram(const QString& command) {
  if (command.trimmed().isEmpty()) return;
  if (TheRecorder()) {
    TheRecorder()(ShellSeam::Action::StartProgram, command);
    return;
  }
  QStringList parts = QProcess::splitCommand(command);
  if (parts.isEmpty()) return;
  const QString program = parts.takeFirst();
  QProcess::startDetached(program, parts);
}

}  // namespace lq::ui
