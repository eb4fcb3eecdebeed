// 数据源设置 as a user meets it: opened from the menu, each site checked as it is typed (a clear
// message under a wrong one, no save), a save that keeps the file's other lines and puts the
// sites to use at once, and the status bar's line about the sites.
#include "ui/settings_window/draw_sources_window.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "core/draws/draw_source_report.h"
#include "ui/common/program_settings_loader.h"
#include "ui/common/program_settings_writer.h"
#include "window_fixture.h"

namespace lq::ui::test {

class DrawSourcesWindowTest : public QObject {
  Q_OBJECT

  WindowFixture f;
  // One temporary folder serves every test function; init removes the file in it before each one.
  QTemporaryDir folder;
  QString ini;
  // Each pair is the page site and data site handed to the apply callback.
  std::vector<std::pair<std::string, std::string>> applied;

  // Opens 数据源设置 from the menu, as a user does, and runs `look` on it inside the window's
  // own loop (it is modal), then closes it. Whether it opened.
  bool WithWindowFromMenu(const std::function<void(DrawSourcesWindow&)>& look) {
    // Finds the menu item by its text among all of the window's actions; if several match, the
    // last one is used.
    QAction* item = nullptr;
    for (QAction* a : f.window->findChildren<QAction*>())
      if (a->text() == U("数据源设置")) item = a;
    if (item == nullptr) return false;
    bool opened = false;
    // trigger() blocks while the modal window runs its own loop. This zero-delay timer fires
    // inside that loop, once the window is showing.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<DrawSourcesWindow*>(w);
        // Only a visible sources window counts as opened.
        if (window == nullptr || !window->isVisible()) continue;
        opened = true;
        // A failing check here only returns from this lambda; callers look at currentTestFailed()
        // afterwards.
        QCOMPARE(window->windowTitle(), U("数据源设置"));
        look(*window);
        // Closing ends the modal loop, so trigger() returns.
        window->close();
      }
    });
    item->trigger();
    // False when the item is not there or no sources window was showing when the timer fired.
    return opened;
  }

 private slots:
  void init() {
    ini = folder.filePath(QStringLiteral("lqycq.ini"));
    QFile::remove(ini);
    applied.clear();
    ProgramSettings settings;
    // Only this test starts with a data site in the window's settings, so it can show that the
    // window reads the window's settings and not the file.
    if (QString::fromLatin1(QTest::currentTestFunction()) ==
        QLatin1String("aSaveKeepsTheOtherLinesAndTakesEffectAtOnce"))
      settings.chart_data_host = "old.example";
    f.Open(settings);
    // The window gets the sources window on the temporary file, with an apply callback that
    // records each pair.
    InstallDrawSourcesWindow(*f.window, ini, [this](const std::string& page, const std::string& data) {
      applied.emplace_back(page, data);
    });
  }
  void cleanup() { f.Close(); }

  void statusBarSaysNoSiteIsSetAndHowToSetOne() {
    QLabel* line = f.Find<QLabel>(U("状态条1_数据源"));
    QVERIFY(line);
    QVERIFY(line->isVisible());
    QVERIFY(line->text().contains(U("未设置开奖网站")));
    QVERIFY(line->text().contains(U("号码管理 → 数据源设置")));
    // The line is flagged for attention while no site is set.
    QCOMPARE(line->property("attention").toBool(), true);
    // The nine parts stay as they are, below it.
    QVERIFY(f.window->StatusPart(0)->y() > line->y());
  }

  void wrongValuesAreToldAsTypedAndCannotBeSaved() {
    QVERIFY(WithWindowFromMenu([this](DrawSourcesWindow& window) {
      DrawSourcesWindow* w = &window;
      auto* page = w->findChild<QLineEdit*>(U("编辑框_图表页网站"));
      auto* data = w->findChild<QLineEdit*>(U("编辑框_图表数据网站"));
      auto* page_check = w->findChild<QLabel*>(U("标签_图表页网站检查"));
      auto* save = w->findChild<QPushButton*>(U("按钮_保存数据源"));
      QVERIFY(page && data && page_check && save);
      QVERIFY(save->isEnabled());
      // Text after the host makes the value wrong; the check under the box says 后面还有 and saving is
      // turned off.
      QTest::keyClicks(page, QStringLiteral("127.0.0.1:8080 # test site"));
      QVERIFY(page_check->isVisible());
      QVERIFY(page_check->text().contains(U("后面还有")));
      QVERIFY(!save->isEnabled());
      // Even called directly, the save refuses: nothing is written or applied.
      QVERIFY(!w->SaveSources());
      QVERIFY(!QFile::exists(ini));
      QVERIFY(applied.empty());
      // After clearing and typing a valid host, the message hides and saving is allowed again.
      page->clear();
      QTest::keyClicks(page, QStringLiteral("127.0.0.1:8080"));
      QVERIFY(!page_check->isVisible());
      QVERIFY(save->isEnabled());
      QTest::keyClicks(data, QStringLiteral("http://example.com"));
      QVERIFY(!save->isEnabled());
      QVERIFY(w->findChild<QLabel*>(U("标签_图表数据网站检查"))->text().contains(QStringLiteral("http://")));
    }));
    // Catches failed checks made inside the lambda, which only ended the lambda.
    QVERIFY(!QTest::currentTestFailed());
  }

  void aSaveKeepsTheOtherLinesAndTakesEffectAtOnce() {
    {
      // The file holds comments, blank lines and other sections, so the save can be shown to keep
      // them.
      QFile file(ini);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(
          "; my notes\n[database]\npassword=secret\n\n[sources]\nchart_page_host=\n; the second site\n"
          "chart_data_host=old.example\n\n[maker]\nweb_server=\n");
    }
    QVERIFY(WithWindowFromMenu([](DrawSourcesWindow& w) {
      auto* page = w.findChild<QLineEdit*>(U("编辑框_图表页网站"));
      auto* data = w.findChild<QLineEdit*>(U("编辑框_图表数据网站"));
      QCOMPARE(data->text(), QStringLiteral("old.example"));  // what the window's settings hold
      page->setText(QStringLiteral("127.0.0.1:18080"));
      // The spaces around the value are trimmed, and the bracketed IPv6 form with a port is
      // accepted.
      data->setText(QStringLiteral(" [::1]:18081 "));
      QVERIFY(w.SaveSources());
    }));
    QVERIFY(!QTest::currentTestFailed());
    // Applied once, with the trimmed values.
    QCOMPARE(applied.size(), std::size_t{1});
    QCOMPARE(applied[0].first, std::string("127.0.0.1:18080"));
    QCOMPARE(applied[0].second, std::string("[::1]:18081"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only the two site values change; comments, order, blank lines and other sections stay byte
    // for byte.
    QCOMPARE(file.readAll(), QByteArray("; my notes\n[database]\npassword=secret\n\n[sources]\n"
                                        "chart_page_host=127.0.0.1:18080\n; the second site\n"
                                        "chart_data_host=[::1]:18081\n\n[maker]\nweb_server=\n"));
    // The saved file is readable by neither group nor others.
    QCOMPARE(QFile::permissions(ini) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // What the program reads at its next start.
    const ProgramSettings read = LoadProgramSettings(folder.path());
    QCOMPARE(read.chart_page_host, std::string("127.0.0.1:18080"));
    QCOMPARE(read.chart_data_host, std::string("[::1]:18081"));
    QCOMPARE(read.database_password, std::string("secret"));
    // The window's own copy follows: the next opening shows the saved sites.
    QCOMPARE(f.window->Settings().chart_page_host, std::string("127.0.0.1:18080"));
  }

  void keysAreAddedWhereMissing() {
    // Empty text gets the section made. A missing section is added after a blank line. A missing
    // key goes at the end of its section, before the blank line ahead of the next section.
    QCOMPARE(WithIniKeys("", {{"sources", "chart_page_host", "a:1"}}),
             std::string("[sources]\nchart_page_host=a:1\n"));
    QCOMPARE(WithIniKeys("[database]\npassword=x\n", {{"sources", "chart_data_host", "b"}}),
             std::string("[database]\npassword=x\n\n[sources]\nchart_data_host=b\n"));
    QCOMPARE(WithIniKeys("[sources]\nchart_page_host=a\n\n[maker]\n", {{"sources", "chart_data_host", "b"}}),
             std::string("[sources]\nchart_page_host=a\nchart_data_host=b\n\n[maker]\n"));
    // A commented-out key stays a comment.
    QCOMPARE(WithIniKeys("[sources]\n;chart_page_host=old\n", {{"sources", "chart_page_host", "new"}}),
             std::string("[sources]\n;chart_page_host=old\nchart_page_host=new\n"));
  }

  void anUnwritableFileIsSaidAndTheSitesStillApply() {
    // A "folder" that is a file: no one, root included, can make a file in it.
    QTemporaryDir parent;
    const QString not_a_folder = parent.filePath(QStringLiteral("config"));
    QVERIFY(QFile(not_a_folder).open(QIODevice::WriteOnly));
    // The settings path lies under a plain file, so it can never be made.
    const QString path = not_a_folder + QStringLiteral("/lqycq.ini");
    DrawSourcesContext context;
    context.settings_file = path;
    context.apply = [this](const std::string& page, const std::string& data) {
      applied.emplace_back(page, data);
    };
    // Built directly, not from the menu, so SaveSources can be called without a modal loop.
    DrawSourcesWindow w(context);
    w.findChild<QLineEdit*>(U("编辑框_图表页网站"))->setText(QStringLiteral("127.0.0.1:18080"));
    // The save fails and the result label names the path and the reason. The sites are still
    // applied once.
    QVERIFY(!w.SaveSources());
    auto* result = w.findChild<QLabel*>(U("标签_保存结果"));
    QVERIFY(!result->isHidden());
    QVERIFY(result->text().contains(path));
    QVERIFY(result->text().contains(U("无法写入设置文件")));
    QCOMPARE(applied.size(), std::size_t{1});
  }

  void statusLineShowsWhatTheSitesAnswered() {
    SourceReport refused{SourceState::Refused, "127.0.0.1:9", 0, ""};
    // The described state is shown on the status line; the line must name both the refusal and the
    // host.
    f.window->ShowSourcesState(QString::fromStdString(DescribeSources(refused, {}, "08:00:00")), true);
    QLabel* line = f.Find<QLabel>(U("状态条1_数据源"));
    QVERIFY(line->text().contains(U("拒绝连接")));
    QVERIFY(line->text().contains(QStringLiteral("127.0.0.1:9")));
  }
};

}  // namespace lq::ui::test

LQ_WINDOW_TEST_MAIN(lq::ui::test::DrawSourcesWindowTest)
#include "draw_sources_window_test.moc"
