#pragma once
// A real main window over its own state and job runner, for the window tests.
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <memory>

#include "core/jobs/job_runner.h"
#include "core/state/app_state.h"
#include "ui/common/main_thread.h"
#include "ui/common/message_box.h"
#include "ui/main_window/main_window.h"

namespace lq::ui::test {

inline QString U(const char* text) { return QString::fromUtf8(text); }
inline QStringList UL(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* t : texts) list << QString::fromUtf8(t);
  return list;
}

struct WindowFixture {
  std::unique_ptr<AppState> state;
  std::unique_ptr<JobRunner> runner;
  QPointer<MainWindow> window;

  void Open(ProgramSettings settings = {}) {
    state = std::make_unique<AppState>();
    runner = std::make_unique<JobRunner>(MainThreadPoster());
    window = new MainWindow(*state, *runner, std::move(settings));
    window->show();
    MessageBoxSeam::SetAutoAnswer(true);  // an unexpected box never blocks a test
    MessageBoxSeam::ClearShown();
  }

  void Close() {
    runner->Shutdown();
    delete window.data();
    for (QWidget* w : QApplication::topLevelWidgets()) w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    runner.reset();
    state.reset();
    MessageBoxSeam::ClearShown();
  }

  template <class T>
  T* Find(const QString& name) const {
    return window->findChild<T*>(name);
  }
};

// Clicks the button of the toolbar 工具条 with this caption, as a user opens the tool windows.
inline void ClickToolbarButton(MainWindow& window, const char* caption) {
  auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("工具条"));
  QVERIFY(toolbar != nullptr);
  for (QAction* action : toolbar->actions()) {
    if (action->text() != U(caption)) continue;
    QWidget* button = toolbar->widgetForAction(action);
    QVERIFY(button != nullptr && button->isVisible());
    return QTest::mouseClick(button, Qt::LeftButton);
  }
  QFAIL(caption);
}

// The item list of folder `folder` of a roll-up menu; nullptr outside its folders.
inline QListWidget* FolderList(const QToolBox& roll, int folder) {
  return qobject_cast<QListWidget*>(roll.widget(folder));
}

// Every test program of this folder starts the same way.
#define LQ_WINDOW_TEST_MAIN(TestClass)                          \
  int main(int argc, char** argv) {                             \
    qputenv("LQ_NO_WEB_ENGINE", "1");                           \
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
    QApplication app(argc, argv);                               \
    TestClass test;                                             \
    return QTest::qExec(&test, argc, argv);                     \
  }

}  // namespace lq::ui::test
