// Every window of the program opens with all of its frame within the screen's available area,
// every word whole and every named control within reach (in sight, or in reach of a scroll
// area's scrolling) on every page, on a private X server with a window manager (openbox) whose
// one screen is 1024x768 (the test as it is), or 1024x768 and 1920x1080 at QT_SCALE_FACTOR=1.5
// (the test again with LQ_TEST_SCREEN and QT_SCALE_FACTOR set). The filter tools name the main window as
// their owner to the window manager (WM_TRANSIENT_FOR) and stay above it when it is clicked. Without Xvfb,
// openbox, xwininfo, xprop or xdotool the test is skipped.
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <optional>

#include "app/tool_windows.h"
#include "core/jobs/task_runner.h"
#include "core/settings/settings_database.h"
#include "core/settings/settings_start.h"
#include "groupsend/x_test_session.h"
#include "platform/memory_desktop.h"
#include "ui/add_draw/add_draw_window.h"
#include "ui/main_window/start_window.h"
#include "ui/search/best_formula_window.h"
#include "ui/search/search_progress_window.h"
#include "ui/settings_window/settings_window.h"
#include "ui/update/update_download_window.h"
#include "ui_layout/layout_check.h"
#include "ui_main/window_fixture.h"
#include "ui_main/x_desktop.h"

namespace lq::ui {
namespace {

using namespace test;

// A number that a line of a tool's output gives after `label`.
std::optional<int> Field(const QString& text, const QString& label) {
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (line.trimmed().startsWith(label)) return line.section(QLatin1Char(':'), 1).trimmed().toInt();
  return std::nullopt;
}

// Where the window stands with its frame, in the X server's pixels, as the X server and the window
// manager (_NET_FRAME_EXTENTS) tell it; nothing before the window is framed and on the screen.
std::optional<QRect> FrameOfWindow(WId window) {
  const QString id = QString::number(window);
  const QString extents =
      RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
  const QStringList e = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','));
  if (!extents.contains(QLatin1Char('=')) || e.size() != 4) return std::nullopt;
  const QString info = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
  const auto x = Field(info, QStringLiteral("Absolute upper-left X")),
             y = Field(info, QStringLiteral("Absolute upper-left Y")),
             width = Field(info, QStringLiteral("Width")), height = Field(info, QStringLiteral("Height"));
  if (!x || !y || !width || !height) return std::nullopt;
  // _NET_FRAME_EXTENTS: left, right, top, bottom.
  return QRect(*x, *y, *width, *height)
      .marginsAdded(QMargins(e[0].trimmed().toInt(), e[2].trimmed().toInt(), e[1].trimmed().toInt(),
                             e[3].trimmed().toInt()));
}

std::optional<QRect> FrameOf(const QWidget* w) {
  if (w == nullptr || !w->isVisible() || w->windowHandle() == nullptr || !w->windowHandle()->isExposed())
    return std::nullopt;
  return FrameOfWindow(w->winId());
}

// The window manager's client whose process is `pid` (_NET_WM_PID); 0 when none is.
WId ClientOfProcess(qint64 pid) {
  for (const WId id : RootWindows("_NET_CLIENT_LIST")) {
    const QString text =
        RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id),
                                          QStringLiteral("-notype"), QStringLiteral("_NET_WM_PID")});
    if (text.section(QLatin1Char('='), 1).trimmed() == QString::number(pid)) return id;
  }
  return 0;
}

// The screen's available area in the X server's pixels.
QRect AreaOf(const QWidget* w) {
  const QRect area = w->screen()->availableGeometry();
  const double ratio = w->devicePixelRatioF();
  return {(QPointF(area.topLeft()) * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize()};
}

QString Where(const QWidget* w) {
  const QRect f = FrameOf(w).value_or(QRect()), a = AreaOf(w);
  return QStringLiteral("%1: frame %2,%3 %4x%5, area %6,%7 %8x%9")
      .arg(w->objectName())
      .arg(f.x())
      .arg(f.y())
      .arg(f.width())
      .arg(f.height())
      .arg(a.x())
      .arg(a.y())
      .arg(a.width())
      .arg(a.height());
}

// Waits until the window is framed and all of its frame lies within the available area.
bool OpensWithinTheScreen(const QWidget* w) {
  return QTest::qWaitFor(
      [w] {
        const std::optional<QRect> frame = FrameOf(w);
        return frame && AreaOf(w).contains(*frame);
      },
      30000);
}

// What a user can neither read nor reach of the window on any of its pages: words cut, controls
// out of sight; one line each, empty when all is in sight.
QString SightProblems(QWidget* w) {
  const QStringList problems = OnEveryPage(w, w->objectName(), [](QWidget* window) {
    return LayoutProblems(window) + UnreachableControls(window);
  });
  if (problems.isEmpty()) return {};
  return Where(w) + QLatin1Char('\n') + problems.join(QLatin1Char('\n'));
}

#define LQ_VERIFY_IN_SIGHT(w)                           \
  do {                                                  \
    const QString problems = SightProblems(w);          \
    QVERIFY2(problems.isEmpty(), qPrintable(problems)); \
  } while (false)

class ScreenFitTest : public QObject {
  Q_OBJECT

  QProcess window_manager_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<JobRunner> runner_;
  QPointer<MainWindow> main_;
  QTemporaryDir folder_;
  SettingsDatabase database_;
  std::unique_ptr<app::DesktopServices> desktop_;
  std::unique_ptr<TaskRunner> tasks_;

  void ClickToolbar(const char* caption) { ClickToolbarButton(*main_, caption); }

  // Opens a modal window with `open`, and reports where it stood once framed before closing it.
  template <class Open>
  void CheckModal(ToolWindow which, Open open) {
    bool checked = false, within = false;
    QString where, problems;
    QTimer::singleShot(0, main_.data(), [&] {
      QWidget* w = main_->ToolWindowOpen(which);
      checked = w != nullptr;
      if (w == nullptr) return;
      within = OpensWithinTheScreen(w);
      where = Where(w);
      problems = SightProblems(w);
      w->close();
    });
    open();  // returns when the window has closed
    QVERIFY(checked);
    QVERIFY2(within, qPrintable(where));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("no private X server (Xvfb)");
    if (const QString tool = MissingDesktopTool(); !tool.isEmpty()) QSKIP(qPrintable(tool));
    QVERIFY(!WindowManagerRunning());  // the server is this test's own
    window_manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(window_manager_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(WindowManagerRunning(), 30000);
    OpenSettingsDatabaseAtStart(database_, folder_.path().toStdString(), "mzk");
  }

  void cleanupTestCase() {
    database_.DbClose();
    if (window_manager_.state() != QProcess::NotRunning) {
      window_manager_.terminate();
      if (!window_manager_.waitForFinished(10000)) window_manager_.kill();
    }
  }

  // The main window opens as the program opens it, with every tool window installed.
  void init() {
    MessageBoxSeam::SetAutoAnswer(true);
    MessageBoxSeam::ClearShown();
    state_ = std::make_unique<AppState>();
    runner_ = std::make_unique<JobRunner>(MainThreadPoster());
    desktop_ = std::make_unique<app::DesktopServices>();
    desktop_->windows = std::make_unique<platform::MemoryDesktop>();
    desktop_->clipboard = std::make_unique<platform::MemoryClipboard>();
    tasks_ = std::make_unique<TaskRunner>();
    main_ = LoadStartWindow([this] {
      auto* made = new MainWindow(*state_, *runner_, ProgramSettings{});
      app::InstallToolWindows(*made, database_, *desktop_, *tasks_);
      InstallSettingsWindow(*made, database_, nullptr);
      AddDrawServices add{
          .state = state_.get(), .runner = runner_.get(), .announce = [](const std::string&) {}};
      made->SetToolWindowFactory(ToolWindow::AddDraw,
                                 [add](QWidget* owner) -> QWidget* { return new AddDrawWindow(add, owner); });
      return made;
    });
    QVERIFY(main_ != nullptr);
    // Where it stands is checked by its own test; the others need it on the screen only.
    QVERIFY(QTest::qWaitForWindowExposed(main_));
  }

  void cleanup() {
    runner_->Shutdown();
    delete main_.data();
    for (QWidget* w : QApplication::topLevelWidgets()) w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tasks_.reset();
    runner_.reset();
    state_.reset();
  }

  void mainWindowShowsItsStatusBar() {
    QVERIFY2(OpensWithinTheScreen(main_), qPrintable(Where(main_)));
    const QRect area = main_->screen()->availableGeometry();
    // The period, the number and the countdown.
    for (const char* name : {"状态条1_2", "状态条1_4", "状态条1_7", "状态条1_8"}) {
      const auto* label = main_->findChild<QLabel*>(U(name));
      QVERIFY2(label != nullptr && label->isVisible(), name);
      const QRect shown(label->mapToGlobal(QPoint(0, 0)), label->size());
      QVERIFY2(area.contains(shown), name);
    }
    LQ_VERIFY_IN_SIGHT(main_);
  }

  void toolWindowsOpenWithinTheScreen_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("which");
    QTest::newRow("三星缩水") << U("三星缩水") << static_cast<int>(ToolWindow::ThreeStarFilter);
    QTest::newRow("二星缩水") << U("二星缩水") << static_cast<int>(ToolWindow::TwoStarFilter);
    QTest::newRow("交集工具") << U("交集工具") << static_cast<int>(ToolWindow::Conversion);
    QTest::newRow("倍投工具") << U("倍投工具") << static_cast<int>(ToolWindow::BetCalculator);
    QTest::newRow("群发设置") << U("群发设置") << static_cast<int>(ToolWindow::GroupSend);
    QTest::newRow("走势图") << U("走势图") << static_cast<int>(ToolWindow::TrendChart);
  }
  void toolWindowsOpenWithinTheScreen() {
    QFETCH(QString, caption);
    QFETCH(int, which);
    ClickToolbar(caption.toUtf8().constData());
    if (static_cast<ToolWindow>(which) == ToolWindow::BetCalculator) {
      // The calculator's window is its own process's: a top-level window of the desktop with the
      // program's caption, framed within the screen.
      auto* process = main_->findChild<QProcess*>(U("倍投计算器进程"));
      QVERIFY(process != nullptr);
      WId client = 0;
      std::optional<QRect> frame;
      QVERIFY2(QTest::qWaitFor(
                   [&] {
                     client = ClientOfProcess(process->processId());
                     frame = client != 0 ? FrameOfWindow(client) : std::nullopt;
                     return frame && AreaOf(main_).contains(*frame);
                   },
                   60000),
               qPrintable(QStringLiteral("client %1").arg(client)));
      QVERIFY(RunTool(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), QString::number(client), QStringLiteral("_NET_WM_NAME")})
                  .contains(U("蓝晴雨-倍投计算器")));
      // Its size as the window's own (869 x 443), in the server's pixels; on a screen without
      // room for that, cut to the room there is (its page scrolls itself).
      const QString info =
          RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(client)});
      const double ratio = main_->devicePixelRatioF();
      const int width = Field(info, QStringLiteral("Width")).value_or(0),
                height = Field(info, QStringLiteral("Height")).value_or(0);
      const QSize room = AreaOf(main_).size() - (frame->size() - QSize(width, height));
      const QSize own(qRound(869 * ratio), qRound(443 * ratio));
      const QSize expected = own.boundedTo(room);
      // Its own size to a pixel; cut, it takes most of the room (the frame is guessed before
      // the window manager has put it around the window).
      auto near = [](int value, int own_value, int wanted) {
        return wanted == own_value ? std::abs(value - wanted) <= 1
                                   : value <= wanted && value >= wanted * 9 / 10;
      };
      QVERIFY2(near(width, own.width(), expected.width()) && near(height, own.height(), expected.height()),
               qPrintable(QStringLiteral("%1x%2, expected %3x%4")
                              .arg(width)
                              .arg(height)
                              .arg(expected.width())
                              .arg(expected.height())));
      return;
    }
    QWidget* w = main_->ToolWindowOpen(static_cast<ToolWindow>(which));
    QVERIFY(w != nullptr);
    QVERIFY2(OpensWithinTheScreen(w), qPrintable(Where(w)));
    LQ_VERIFY_IN_SIGHT(w);
  }

  void modalWindowsOpenWithinTheScreen() {
    CheckModal(ToolWindow::Settings, [this] { ClickToolbar("参数设置"); });
    CheckModal(ToolWindow::AddDraw,
               [this] { QTest::mouseClick(main_->findChild<QPushButton*>(U("按钮_添加")), Qt::LeftButton); });
  }

  void searchWindowsOpenWithinTheScreen() {
    QPointer<SearchProgressWindow> progress = OpenSearchProgressWindow("500", nullptr, main_);
    progress->ShowFormula(1, "500", "A+B");
    QVERIFY2(OpensWithinTheScreen(progress), qPrintable(Where(progress)));
    LQ_VERIFY_IN_SIGHT(progress);
    progress->CloseWithoutQuestion();
    QPointer<BestFormulaWindow> best = OpenBestFormulaWindow(
        "A+B|10|5|50%\n", "前三定位", [](const std::string&, const std::string&) {}, main_);
    QVERIFY2(OpensWithinTheScreen(best), qPrintable(Where(best)));
    LQ_VERIFY_IN_SIGHT(best);
    best->close();
  }

  void updateWindowOpensWithinTheScreen() {
    QPointer<UpdateDownloadWindow> update = new UpdateDownloadWindow(nullptr);
    update->show();
    QVERIFY2(OpensWithinTheScreen(update), qPrintable(Where(update)));
    LQ_VERIFY_IN_SIGHT(update);
    update->close();
  }

  // One click on the main window brings it to the front and its filter tools with it, above it.
  void filterToolsStayAboveTheMainWindow() {
    ClickToolbar("三星缩水");
    ClickToolbar("二星缩水");
    QWidget* three = main_->ToolWindowOpen(ToolWindow::ThreeStarFilter);
    QWidget* two = main_->ToolWindowOpen(ToolWindow::TwoStarFilter);
    QVERIFY(OpensWithinTheScreen(three) && OpensWithinTheScreen(two));
    // Where the screen has no room beside them, the user first makes the tools smaller, so that
    // part of the main window stays clear of them.
    if (UncoveredPoint(main_, {three, two}).x() < 0) {
      const QRect area = main_->screen()->availableGeometry();
      for (QWidget* tool : {three, two}) tool->resize(area.width() / 3, area.height() / 3);
      QTRY_VERIFY_WITH_TIMEOUT(UncoveredPoint(main_, {three, two}).x() >= 0, 30000);
    }
    QCOMPARE(TransientFor(three), main_->winId());
    QCOMPARE(TransientFor(two), main_->winId());
    QTRY_VERIFY_WITH_TIMEOUT(StackingPlace(main_) >= 0 && StackingPlace(three) > StackingPlace(main_) &&
                                 StackingPlace(two) > StackingPlace(main_),
                             30000);

    // Another window of the desktop over them, made active by a click.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.setGeometry(QRect(three->geometry().center() - QPoint(150, 100), QSize(300, 200)));
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTRY_VERIFY_WITH_TIMEOUT(StackingPlace(&other) >= 0, 30000);
    ClickThroughServer(&other, other.rect().center());
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), other.winId(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(
        StackingPlace(&other) > StackingPlace(three) && StackingPlace(&other) > StackingPlace(two), 30000);

    // One click on the main window where no other window covers it: it comes to the front, and
    // its filter tools with it, above it.
    const QPoint at = UncoveredPoint(main_, {three, two, &other});
    QVERIFY(at.x() >= 0);
    ClickThroughServer(main_, at);
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(), main_->winId(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(StackingPlace(main_) > StackingPlace(&other), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(
        StackingPlace(three) > StackingPlace(main_) && StackingPlace(two) > StackingPlace(main_), 30000);
  }
};

}  // namespace
}  // namespace lq::ui

// The windows go to an X server of the test's own with the screen LQ_TEST_SCREEN names
// ("1024x768" when unset), whatever display the test was started on.
int main(int argc, char** argv) {
  const QByteArray screen =
      qEnvironmentVariableIsSet("LQ_TEST_SCREEN") ? qgetenv("LQ_TEST_SCREEN") : QByteArrayLiteral("1024x768");
  lq::test::XvfbServer server(screen.toStdString() + "x24");
  if (server.Ok()) {
    qputenv("DISPLAY", QByteArray::fromStdString(server.Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the test skips itself
  }
  qputenv("LQ_NO_WEB_ENGINE", "1");
  QApplication app(argc, argv);
  lq::ui::ScreenFitTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "screen_fit_test.moc"
