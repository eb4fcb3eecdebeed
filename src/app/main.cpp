// ProgramEntry: the program's first routine. Prepares the run time, makes the program
// globals, opens the main window with its created event run to its end, runs the message
// loop until no window of the program is left, and then releases the globals.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <cfenv>
#include <memory>

#include "core/jobs/job_runner.h"
#include "core/settings/program_settings.h"
#include "core/state/app_state.h"
#include "ui/common/main_thread.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/start_window.h"

namespace {

// The program globals. The runner goes before the state (members are destroyed in reverse
// order), so no job outlives what it uses.
struct ProgramGlobals {
  lq::AppState state;
  lq::JobRunner runner{lq::ui::MainThreadPoster()};
};

// The settings of lqycq.ini beside the program.
lq::ProgramSettings ReadProgramSettings() {
  // Seam: the INI loader plugs in here; until then every setting has its default.
  return lq::ProgramSettings{};
}

void InitRuntime() { QDir::setCurrent(QCoreApplication::applicationDirPath()); }

// The exit routine: stops the job runner (cancelling and joining its worker) and removes
// any window still left, before the globals go.
void ReleaseGlobals(ProgramGlobals& globals) {
  globals.runner.Shutdown();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QList<QPointer<QWidget>> left;
  for (QWidget* widget : QApplication::topLevelWidgets()) left.append(widget);
  for (const QPointer<QWidget>& widget : left) delete widget.data();  // owned ones go with their owner
}

int ProgramEntry(int argc, char** argv) {
  // The browser boxes need shared GL contexts, and refuse to run as root without this.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QApplication app(argc, argv);

  // 1. Run time: the current folder is the program's folder.
  InitRuntime();
  // 2. Floating point: defaults, every exception masked (a division by zero gives inf/NaN).
  std::fesetenv(FE_DFL_ENV);
  // 3. Program globals.
  auto globals = std::make_unique<ProgramGlobals>();
  const lq::ProgramSettings settings = ReadProgramSettings();
  // 4. The exit routine runs after the loop (below).
  // 5. The voice clips are loaded here by the draw announcement.
  // 6. The start window, its created event run to its end.
  lq::ui::MainWindow* window = lq::ui::LoadStartWindow(
      [&] { return new lq::ui::MainWindow(globals->state, globals->runner, settings); });
  if (window == nullptr) {
    ReleaseGlobals(*globals);
    return 1;
  }
  // 7. The message loop: ends when the last window of the program has closed.
  app.exec();
  ReleaseGlobals(*globals);
  globals.reset();
  // 8.
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return ProgramEntry(argc, argv); }
