// The progress window of a search over a real main window, on a private X server with a
// window manager (openbox): clicks on the main window keep the progress window (and its 取消)
// in sight above it, and bring it to the front together with its owner. Without Xvfb, openbox,
// xprop or xdotool the test is skipped.
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "groupsend/x_test_session.h"
#include "ui/search/search_progress_window.h"
#include "ui_main/window_fixture.h"
#include "ui_main/x_desktop.h"

namespace lq::ui {
namespace {

using namespace test;

class SearchStackingTest : public QObject {
  Q_OBJECT

  test::WindowFixture fx_;
  QProcess window_manager_;

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("no private X server (Xvfb)");
    if (const QString tool = MissingDesktopTool(); !tool.isEmpty()) QSKIP(qPrintable(tool));
    QVERIFY(!WindowManagerRunning());  // the server is this test's own
    window_manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(window_manager_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(WindowManagerRunning(), 30000);
  }

  void cleanupTestCase() {
    if (window_manager_.state() != QProcess::NotRunning) {
      window_manager_.terminate();
      if (!window_manager_.waitForFinished(10000)) window_manager_.kill();
    }
  }

  void init() { fx_.Open(); }
  void cleanup() { fx_.Close(); }

  void progressWindowStaysAboveItsOwner() {
    MainWindow* main = fx_.window;
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QPointer<SearchProgressWindow> progress = OpenSearchProgressWindow("500", nullptr, main);
    progress->ShowFormula(1, "500", "A+B");  // a search under way: the window stays open
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    // A tool window owned by the main window: the window manager keeps it above its owner.
    QCOMPARE(progress->windowType(), Qt::Tool);
    QCOMPARE(progress->parentWidget(), main);
    QVERIFY(progress->windowHandle() != nullptr);
    QCOMPARE(progress->windowHandle()->transientParent(), main->windowHandle());

    // Another window of the desktop over both of them, made active by a click.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.setGeometry(QRect(progress->geometry().center() - QPoint(250, 150), QSize(500, 300)));
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTRY_VERIFY_WITH_TIMEOUT(
        StackingPlace(&other) >= 0 && StackingPlace(main) >= 0 && StackingPlace(progress) >= 0, 30000);
    ClickThroughServer(&other, other.rect().center());
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), other.winId(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(StackingPlace(&other) > StackingPlace(progress), 30000);

    // One click on the main window, where neither window covers it: the main window comes to
    // the front, and its progress window with it, above it.
    const QPoint at = UncoveredPoint(main, {progress, &other});
    QVERIFY(at.x() >= 0);
    ClickThroughServer(main, at);
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), main->winId(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(StackingPlace(main) > StackingPlace(&other), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(StackingPlace(progress) > StackingPlace(main), 30000);
    QVERIFY(!progress.isNull() && progress->isVisible());
    QVERIFY(progress->findChild<QPushButton*>(QStringLiteral("按钮1"))->isVisible());
    progress->CloseWithoutQuestion();
  }
};

}  // namespace
}  // namespace lq::ui

// The windows go to an X server of the test's own, whatever display the test was started on:
// the window manager started there touches no other test's windows.
int main(int argc, char** argv) {
  lq::test::XvfbServer server;
  if (server.Ok()) {
    qputenv("DISPLAY", QByteArray::fromStdString(server.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the test skips itself
  }
  qputenv("LQ_NO_WEB_ENGINE", "1");
  QApplication app(argc, argv);
  lq::ui::SearchStackingTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "search_stacking_test.moc"
