#include "ui/common/browser.h"

#include <QLibrary>
#include <QWidget>
#include <filesystem>

#include "ui/common/message_box.h"

namespace lq::ui {

namespace {

using AlertFunction = void (*)(QWidget* view, const QString& title, const QString& message);
using CreateFunction = QWidget* (*)(QWidget* parent, AlertFunction alert);

void ShowAlert(QWidget* view, const QString& title, const QString& message) {
  ShowMessageBox(view, message, title, MessageIcon::Warning);
}

// The folder of the running program (readable before the application object exists).
QString ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? QString() : QString::fromStdString(program.parent_path().string());
}

CreateFunction Creator() {
  static const CreateFunction create = [] {
    QLibrary module(ProgramFolder() + QStringLiteral("/liblqbrowser"));
    module.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    return reinterpret_cast<CreateFunction>(module.resolve("LqCreateBrowser"));
  }();
  return create;
}

}  // namespace

bool LoadBrowserModule() {
  if (qEnvironmentVariableIntValue("LQ_NO_WEB_ENGINE") != 0) return false;
  return Creator() != nullptr;
}

QWidget* CreateBrowser(QWidget* parent) {
  if (!LoadBrowserModule()) return nullptr;
  return Creator()(parent, &ShowAlert);
}

}  // namespace lq::ui
