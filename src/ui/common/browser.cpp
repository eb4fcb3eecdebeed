/*
 * Resolves LqCreateBrowser from the browser module once per run and uses it to make browser boxes
 * whose page alerts become warning message boxes.
 */
#include "ui/common/browser.h"

#include <QLibrary>
#include <QWidget>

#include "ui/common/message_box.h"
#include "ui/common/program_files.h"

namespace lq::ui {

namespace {

using AlertFunction = void (*)(QWidget* view, const QString& title, const QString& message);
using CreateFunction = QWidget* (*)(QWidget* parent, AlertFunction alert);

void ShowAlert(QWidget* view, const QString& title, const QString& message) {
  ShowMessageBox(view, message, title, MessageIcon::Warning);
}

// Loads the module on first use, from whichever thread asks first.
CreateFunction Creator() {
  // As a function-local static this load runs only once, even when several threads ask, and a
  // failed load stays nullptr without a retry. QLibrary's destructor does not unload, so the
  // resolved function outlives module.
  static const CreateFunction create = [] {
    QLibrary module(CurrentProgramFiles().module_folder + QStringLiteral("/liblqbrowser"));
    module.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    return reinterpret_cast<CreateFunction>(module.resolve("LqCreateBrowser"));
  }();
  return create;
}

}  // namespace

bool LoadBrowserModule() {
  // Checked on every call before Creator, so with the variable set to any nonzero number the
  // module is never loaded.
  if (qEnvironmentVariableIntValue("LQ_NO_WEB_ENGINE") != 0) return false;
  return Creator() != nullptr;
}

QWidget* CreateBrowser(QWidget* parent) {
  if (!LoadBrowserModule()) return nullptr;
  return Creator()(parent, &ShowAlert);
}

}  // namespace lq::ui
