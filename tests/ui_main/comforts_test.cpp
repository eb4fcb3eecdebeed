// The usual keys of the main window (F5 asks the sites now, F1 opens the user guide, Ctrl+Q
// closes after the closing question), Ctrl+S in a window that saves, 关于程序 with the name,
// version, build date and folders, and the window's size, place and page kept in a file.
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <utility>
#include <vector>

#include "app/about_window.h"
#include "ui/common/program_files.h"
#include "ui/common/shell.h"
#include "ui/common/window_slot.h"
#include "ui/main_window/window_memory.h"
#include "ui/settings_window/draw_sources_window.h"
#include "window_fixture.h"

namespace lq::ui::test {

class ComfortsTest : public QObject {
  Q_OBJECT

  WindowFixture f;
  // Counts of hook calls; init sets them back to zero before each test function.
  int updates = 0;
  int helps = 0;
  int abouts = 0;

 private slots:
  // Each test function gets a fresh window with counting hooks. It waits until that window is
  // active, because window shortcuts only fire in the active window.
  void init() {
    f.Open();
    updates = helps = abouts = 0;
    MainWindowHooks hooks;
    hooks.start_draw_update = [this] { ++updates; };
    hooks.help = [this] { ++helps; };
    hooks.about = [this] { ++abouts; };
    f.window->SetHooks(std::move(hooks));
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window));
  }
  void cleanup() { f.Close(); }

  void keysOfTheMainWindow() {
    QTest::keyClick(f.window, Qt::Key_F5);
    QCOMPARE(updates, 1);
    QTest::keyClick(f.window, Qt::Key_F1);
    QCOMPARE(helps, 1);
    // Ctrl+Q asks the closing question; No keeps the window.
    MessageBoxSeam::QueueAnswer(QMessageBox::No);
    QTest::keyClick(f.window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(MessageBoxSeam::Shown().size(), 1u);
    QCOMPARE(MessageBoxSeam::Shown().front().text, U("您确定关闭程序？"));
    // A still-set window pointer shows the window was not deleted.
    QVERIFY(f.window);
    QVERIFY(f.window->isVisible());
  }

  // The menu items of these commands show their keys, and each key still runs its command once.
  void menuItemsShowTheirKeys() {
    // Collects the first menu's items as text mapped to the shortcut they show.
    const QList<QAction*> menus = f.window->menuBar()->actions();
    QVERIFY(!menus.isEmpty());
    QMap<QString, QString> shown;
    for (QAction* a : menus[0]->menu()->actions())
      shown[a->text()] = a->shortcut().toString(QKeySequence::NativeText);
    QCOMPARE(shown.value(U("手动导入")), QStringLiteral("F5"));
    QCOMPARE(shown.value(U("退出软件")), QStringLiteral("Ctrl+Q"));
    // 手动更新 shows no key.
    QCOMPARE(shown.value(U("手动更新")), QString());
    QTest::keyClick(f.window, Qt::Key_F5);
    // Two presses give exactly two updates, so each press runs the command once and not twice.
    QTest::keyClick(f.window, Qt::Key_F5);
    QCOMPARE(updates, 2);
  }

  void aboutShowsNameVersionDateAndFolders() {
    QAction* about = f.window->findChild<QAction*>(U("菜单_关于程序"));
    QVERIFY(about);
    // Triggering only reaches the about hook; the AboutWindow is built directly below to check its
    // labels.
    about->trigger();
    QCOMPARE(abouts, 1);
    lq::app::AboutWindow window;
    QCOMPARE(window.windowTitle(), U("关于程序"));
    QVERIFY(window.findChild<QLabel*>(U("标签_程序名"))->text().contains(QStringLiteral("lqplan")));
    // The version label must be exactly 版本： followed by LQ_TEST_VERSION.
    QCOMPARE(window.findChild<QLabel*>(U("标签_版本"))->text(),
             U("版本：") + QStringLiteral(LQ_TEST_VERSION));
    const QString date = window.findChild<QLabel*>(U("标签_编译日期"))->text();
    // The whole label must be 编译日期： and a date written as four, two and two digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^编译日期：\\d{4}-\\d\\d-\\d\\d$")).match(date).hasMatch(),
             qPrintable(date));
    const QString folders = window.findChild<QLabel*>(U("标签_文件夹"))->text();
    // The folders label names both the settings file and the database file of
    // CurrentProgramFiles().
    QVERIFY(folders.contains(CurrentProgramFiles().SettingsFile()));
    QVERIFY(folders.contains(CurrentProgramFiles().DatabaseFile()));
  }

  void helpOpensTheUserGuide() {
    QString opened;
    // The recorder takes the place of the real shell action, so nothing is opened and the target
    // is only captured.
    ShellSeam::SetRecorder([&](ShellSeam::Action, const QString& what) { opened = what; });
    lq::app::OpenUserGuide(f.window);
    // Set back to empty so later tests reach the real shell.
    ShellSeam::SetRecorder({});
    QVERIFY2(opened.endsWith(QStringLiteral("/user-guide.html")), qPrintable(opened));
    // The target is a file URL whose local file exists.
    QVERIFY(QFile::exists(QUrl(opened).toLocalFile()));
  }

  // The real xdg-open, on a desktop where no browser can start: F1 says so and where the guide is.
  void helpSaysSoWhenNoBrowserCanStart() {
    // An empty folder serves as every XDG data and config folder, so no handler settings are found
    // in it.
    QTemporaryDir empty;
    const QByteArray folder = QFile::encodeName(empty.path());
    // Each variable changed below is saved first so it can be put back.
    const char* kept_names[] = {
        "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "BROWSER",
        "XDG_DATA_HOME",       "XDG_DATA_DIRS",   "XDG_CONFIG_HOME",  "XDG_CONFIG_DIRS"};
    std::vector<std::pair<const char*, std::optional<QByteArray>>> kept;
    for (const char* name : kept_names)
      kept.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    // With these unset, no desktop is detected.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION"}) qunsetenv(name);
    // BROWSER names a program that cannot exist inside the empty folder.
    qputenv("BROWSER", folder + "/no-such-browser");
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
      qputenv(name, folder);
    // Clears earlier boxes so front() is the one this call brings.
    MessageBoxSeam::ClearShown();
    lq::app::OpenUserGuide(f.window);
    // The message comes only after the real opener has failed, so the test waits, up to a minute,
    // while events run.
    const bool said = QTest::qWaitFor([] { return !MessageBoxSeam::Shown().empty(); }, 60000);
    // The environment is put back before any check, because a failing QVERIFY returns at once and
    // would leave it changed for the tests after.
    for (const auto& [name, value] : kept) {
      if (value) {
        qputenv(name, *value);
      } else {
        qunsetenv(name);
      }
    }
    QVERIFY(said);
    const QString text = MessageBoxSeam::Shown().front().text;
    QVERIFY2(text.contains(U("没有可以启动的浏览器")), qPrintable(text));
    QVERIFY2(text.contains(lq::app::UserGuideFile()), qPrintable(text));
  }

  void ctrlSSavesInTheSourcesWindow() {
    QTemporaryDir folder;
    int applied = 0;
    // The sources window is built on its own with a settings file in a temporary folder and an
    // apply callback that counts calls.
    DrawSourcesContext context;
    context.settings_file = folder.filePath(QStringLiteral("lqycq.ini"));
    context.apply = [&](const std::string&, const std::string&) { ++applied; };
    DrawSourcesWindow window(context);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // A valid host:port, so saving is allowed.
    window.findChild<QLineEdit*>(U("编辑框_图表页网站"))->setText(QStringLiteral("127.0.0.1:8080"));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S applied the sites once and wrote the settings file.
    QCOMPARE(applied, 1);
    QVERIFY(QFile::exists(context.settings_file));
  }

  void sizePlaceAndPageAreKeptInsideTheScreen() {
    QTemporaryDir folder;
    // The memory file lives in a temporary folder so the user's own file is never touched.
    const QString file = folder.filePath(QString::fromLatin1(kWindowMemoryFileName));
    auto* tab = f.window->findChild<QTabWidget*>(U("选择夹_主菜单"));
    QVERIFY(tab && tab->count() > 2);
    // Page 2 is not the start page, so restoring it can be seen.
    tab->setCurrentIndex(2);
    f.window->resize(900, 700);
    f.window->move(40, 30);
    // An empty returned text is expected from the save.
    QCOMPARE(SaveWindowPlace(*f.window, file), QString());
    // Neither group nor others may read the saved file.
    QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Closed and opened again so the restore acts on a new window.
    f.Close();
    f.Open();
    RestoreWindowPlace(*f.window, file);
    QCOMPARE(f.window->size(), QSize(900, 700));
    QCOMPARE(f.window->pos(), QPoint(40, 30));
    QCOMPARE(f.window->findChild<QTabWidget*>(U("选择夹_主菜单"))->currentIndex(), 2);

    // A place off every screen (a monitor that has gone) is fitted back into the screen.
    QSettings(file, QSettings::IniFormat)
        .setValue(QStringLiteral("window/place"), QRect(5000, 4000, 900, 700));
    f.Close();
    f.Open();
    // Hidden before the restore; FitOnScreen then moves it back onto the screen.
    f.window->hide();
    RestoreWindowPlace(*f.window, file);
    FitOnScreen(f.window);
    const QRect screen = f.window->screen()->availableGeometry();
    // Only the top-left corner has to lie in the screen's available area.
    QVERIFY2(screen.contains(f.window->geometry().topLeft()),
             qPrintable(QStringLiteral("%1,%2").arg(f.window->x()).arg(f.window->y())));
  }
};

}  // namespace lq::ui::test

LQ_WINDOW_TEST_MAIN(lq::ui::test::ComfortsTest)
#include "comforts_test.moc"
