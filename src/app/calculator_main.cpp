// lqplan-calculator: the bet calculator's window (倍投工具) in a process of its own, started by
// the program. The browser engine lives only here, so the program never holds it: it comes
// with the window and goes with it.
//
// The process ends when its window is closed, and with the program that started it: the
// program's end closes the pipe on this process's standard input, and the kernel sends SIGTERM
// should the program die before it could. A line "raise" on standard input brings the window to
// the front (the program's second click on 倍投工具).
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>

#include "app/command_line.h"
#include "ui/bet_calculator/bet_calculator_window.h"
#include "ui/common/browser.h"
#include "ui/common/qt_translations.h"
#include "ui/common/start_notes.h"
#include "ui/common/window_slot.h"

namespace {

int g_signal_pipe[2] = {-1, -1};

void OnEndSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(g_signal_pipe[1], &byte, 1);
}

// SIGTERM (from the kernel when the program dies, or from the program) ends the message loop, so
// the engine's own processes are ended as the window goes.
void EndOnSignal(QApplication& app) {
  if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
  struct sigaction action {};
  action.sa_handler = &OnEndSignal;
  ::sigaction(SIGTERM, &action, nullptr);
}

// Reads the program's lines on standard input; its end (the program gone) ends this process.
// Only a pipe is followed: started by hand, the window lives until it is closed.
void FollowTheProgram(QApplication& app, const QPointer<QWidget>& window) {
  struct stat input {};
  if (::fstat(STDIN_FILENO, &input) != 0 || !S_ISFIFO(input.st_mode)) return;
  auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, window, notifier] {
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      notifier->setEnabled(false);
      app.quit();
      return;
    }
    if (window && QByteArray(buffer, static_cast<qsizetype>(got)).contains("raise"))
      lq::ui::BringToFront(window);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const pid_t program = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != program) return 0;  // the program ended before this process was ready
  // What this process and the engine write (the GL driver's shader cache among it) is
  // owner-only, as every file of the program's own is.
  ::umask(077);
  lq::app::NameTheProgram();
  // The browser module before the application object: the engine then shares its GL contexts as
  // it asks. The engine refuses to run as root without the sandbox switch.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  lq::ui::LoadBrowserModule();
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  lq::ui::QuietBrowserDiagnostics();
  // Not a client of the desktop session of its own: the program opens this window and ends it
  // with its own end. Joined, a logout would wait on this process's answer (none comes while it
  // hangs) and a saved session would start the window alone at the next login.
  qunsetenv("SESSION_MANAGER");
  QApplication app(argc, argv);
  lq::ui::InstallQtTranslations(app);
  lq::app::ShowTheProgramIcon();
  EndOnSignal(app);
  QPointer<QWidget> window = new lq::ui::BetCalculatorWindow();
  QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
  FollowTheProgram(app, window);
  // A window of its own: the desktop sees it as any other top-level window of the program.
  lq::ui::FitOnScreen(window);
  lq::ui::BringToFront(window);
  const int code = app.exec();
  delete window.data();
  return code;
}
