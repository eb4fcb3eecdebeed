#include "ui/common/browser.h"

#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/jobs/task_runner.h"
#include "ui/common/hand_back.h"
#include "ui/common/message_box.h"
#include "ui/common/program_end.h"
#include "ui/common/program_files.h"

namespace lq::ui {

namespace {

using AlertFunction = void (*)(QWidget* view, const QString& title, const QString& message);
using CreateFunction = QWidget* (*)(QWidget* parent, AlertFunction alert);

void ShowAlert(QWidget* view, const QString& title, const QString& message) {
  ShowMessageBox(view, message, title, MessageIcon::Warning);
}

using WarmFunction = bool (*)(int step);

struct ModuleFunctions {
  CreateFunction create = nullptr;
  WarmFunction warm = nullptr;
};

// Loads the module on first use, from whichever thread asks first.
const ModuleFunctions& Module() {
  static const ModuleFunctions functions = [] {
    QLibrary module(CurrentProgramFiles().module_folder + QStringLiteral("/liblqbrowser"));
    module.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    return ModuleFunctions{reinterpret_cast<CreateFunction>(module.resolve("LqCreateBrowser")),
                           reinterpret_cast<WarmFunction>(module.resolve("LqWarmBrowser"))};
  }();
  return functions;
}

CreateFunction Creator() { return Module().create; }

// One step of the engine's start on the window's thread, the next one queued behind the events
// that wait by then.
void WarmStep(const QPointer<QObject>& context, int step) {
  if (!context || ProgramEnding() || Module().warm == nullptr) return;
  if (!Module().warm(step)) return;
  QTimer::singleShot(0, context, [context, step] { WarmStep(context, step + 1); });
}

}  // namespace

bool LoadBrowserModule() {
  if (qEnvironmentVariableIntValue("LQ_NO_WEB_ENGINE") != 0) return false;
  return Creator() != nullptr;
}

void WarmUpBrowser(QObject* context) {
  if (context == nullptr || qEnvironmentVariableIntValue("LQ_NO_WEB_ENGINE") != 0) return;
  // Loading the module (the engine's libraries with it) takes a while and touches no widget.
  ProgramTasks().Start("浏览器预热", [back = HandBack(context), context](const CancelToken& cancel) {
    if (Module().warm == nullptr || cancel.IsCancelled()) return;
    back([context] { WarmStep(QPointer<QObject>(context), 0); });
  });
}

QWidget* CreateBrowser(QWidget* parent) {
  if (!LoadBrowserModule()) return nullptr;
  return Creator()(parent, &ShowAlert);
}

}  // namespace lq::ui
