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

bool StartProgram(const QString& command) {
  if (command.trimmed().isEmpty()) return false;
  if (TheRecorder()) {
    TheRecorder()(ShellSeam::Action::StartProgram, command);
    return true;
  }
  QStringList parts = QProcess::splitCommand(command);
  if (parts.isEmpty()) return false;
  const QString program = parts.takeFirst();
  return QProcess::startDetached(program, parts);
}

}  // namespace lq::ui
