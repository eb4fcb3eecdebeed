#include "ui/common/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <memory>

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

void OpenInBrowser(const QString& url, std::function<void()> no_browser) {
  if (url.trimmed().isEmpty()) return;
  if (TheRecorder()) {
    TheRecorder()(ShellSeam::Action::OpenUrl, url);
    return;
  }
  // Not owned by a window: a browser the opener waits for outlives the program's windows.
  auto* opener = new QProcess();
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  auto told = std::make_shared<bool>(false);
  const auto fail = [no_browser = std::move(no_browser), told] {
    if (*told) return;
    *told = true;
    if (no_browser) no_browser();
  };
  QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, fail](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    fail();
    opener->deleteLater();
  });
  QObject::connect(opener, &QProcess::finished, opener,
                   [opener, fail](int code, QProcess::ExitStatus status) {
                     if (status != QProcess::NormalExit || code != 0) fail();
                     opener->deleteLater();
                   });
  opener->start(QStringLiteral("xdg-open"), {QUrl::fromUserInput(url).toString()});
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
