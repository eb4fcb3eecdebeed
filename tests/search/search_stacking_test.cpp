// The progress window of a search over a real main window, under an X server with a window
// manager: clicks on the main window keep the progress window (and its 取消) in sight above
// it, and bring it to the front together with its owner. Without a window manager on the
// display one is started (openbox); without one to start, the test is skipped.
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include "ui/search/search_progress_window.h"
#include "ui_main/window_fixture.h"

namespace lq::ui {
namespace {

using test::U;

// The standard output of a short program, "" when it cannot run.
QString Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The windows named by a root window property, in its order.
QList<WId> RootWindows(const char* property) {
  const QString text = Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(property)});
  QList<WId> ids;
  const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
  for (auto it = hex.globalMatch(text.section(QLatin1Char('#'), 1)); it.hasNext();)
    ids << static_cast<WId>(it.next().captured(0).toULongLong(nullptr, 16));
  return ids;
}

bool WindowManagerRunning() { return !RootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty(); }

WId ActiveWindow() {
  const QList<WId> ids = RootWindows("_NET_ACTIVE_WINDOW");
  return ids.isEmpty() ? 0 : ids.front();
}

// Where the window stands in the window manager's stacking order, from the bottom; -1 when
// it is not managed.
int StackingPlace(const QWidget* w) {
  return static_cast<int>(RootWindows("_NET_CLIENT_LIST_STACKING").indexOf(w->winId()));
}

// A real click of the left button at a point of `w`, through the X server.
void ClickThroughServer(const QWidget* w, QPoint at) {
  const QPoint global = w->mapToGlobal(at);
  Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                                  QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// A point of `w` that no window in `others` covers.
QPoint UncoveredPoint(const QWidget* w, const QList<const QWidget*>& others) {
  for (int y = 10; y < w->height(); y += 20) {
    for (int x = 10; x < w->width(); x += 20) {
      const QPoint global = w->mapToGlobal(QPoint(x, y));
      bool covered = false;
      for (const QWidget* other : others) covered = covered || other->frameGeometry().contains(global);
      if (!covered) return {x, y};
    }
  }
  return {-1, -1};
}

class SearchStackingTest : public QObject {
  Q_OBJECT

  test::WindowFixture fx_;
  QProcess window_manager_;

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs an X server");
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
      QSKIP("needs xprop and xdotool");
    if (!WindowManagerRunning()) {
      if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) QSKIP("no window manager to start");
      window_manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
      QVERIFY(window_manager_.waitForStarted());
      QTRY_VERIFY_WITH_TIMEOUT(WindowManagerRunning(), 30000);
    }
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
    SearchProgressWindow* progress = OpenSearchProgressWindow("500", nullptr, main);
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
    QTRY_VERIFY_WITH_TIMEOUT(StackingPlace(&other) >= 0 && StackingPlace(main) >= 0 && StackingPlace(progress) >= 0,
                             30000);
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
    QVERIFY(progress->isVisible());
    QVERIFY(progress->findChild<QPushButton*>(QStringLiteral("按钮1"))->isVisible());
    progress->CloseWithoutQuestion();
  }
};

}  // namespace
}  // namespace lq::ui

LQ_WINDOW_TEST_MAIN(lq::ui::SearchStackingTest)
#include "search_stacking_test.moc"
