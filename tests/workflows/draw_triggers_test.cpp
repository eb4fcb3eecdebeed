// The triggers of the draw update through the main window, against the chart-site simulator
// named by the program's INI: the first update at start-up, "手动更新" (the list emptied
// first), 组合框_开奖, toolbar button 0, the menu "手动导入" and the update timer; the window's
// list, status bar and 时钟_更新 follow the state. An update whose fetch cannot start leaves the
// timer running, and its next tick tries again.
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <sstream>

#include "fixtures/chart_site/chart_site_server.h"
#include "jobs/failing_starts.h"
#include "orchestration/draw_updater.h"
#include "ui/common/program_settings_loader.h"
#include "ui_main/window_fixture.h"

namespace lq::ui {
namespace {

using test::U;
using namespace std::chrono_literals;

// The new-draw chain writes what it was asked to do into the test's list.
struct RecordedChain final : NewDrawChain {
  explicit RecordedChain(std::vector<std::string>& calls) : calls(calls) {}
  void Announce(const std::string& n) override { calls.push_back("announce " + n); }
  void LoadPlanSettings(const CancelToken&) override { calls.push_back("load"); }
  void StartRefreshAll() override { calls.push_back("refresh"); }
  std::vector<std::string>& calls;
};

std::string SiteDraws(int first, int last) {
  std::string lines;
  for (int i = first; i <= last; ++i)
    lines += "180101" + QString::number(i).rightJustified(3, QLatin1Char('0')).toStdString() + " " +
             QString::number(10000 + i).toStdString() + "\n";
  return lines;
}

class DrawTriggersTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<lq::testing::ChartSiteServer> site_;
  test::WindowFixture fx_;
  std::unique_ptr<DrawUpdater> updater_;
  std::vector<std::string> chain_;
  RecordedChain new_draws_{chain_};

  QAbstractItemModel* List() { return fx_.Find<QAbstractItemView>(U("超级列表框"))->model(); }
  QString Period(int row) { return List()->index(row, 0).data().toString(); }
  void WaitUpdates(int count) {
    QTRY_VERIFY_WITH_TIMEOUT(updater_->UpdatesRun() >= count && !updater_->Busy(), 20000);
    QTRY_VERIFY(!fx_.runner->IsRunningJob());
  }
  // The requests of the program's sources the site has seen (its control requests left out).
  std::string SourceRequests() {
    std::string asked;
    std::istringstream lines(site_->Requests());
    for (std::string line; std::getline(lines, line);)
      if (line.find("/_control/") == std::string::npos) asked += line + "\n";
    return asked;
  }
  QAction* Action(QWidget* parent, const QString& text) {
    for (QAction* a : parent->findChildren<QAction*>())
      if (a->text() == text) return a;
    return nullptr;
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    site_ = std::make_unique<lq::testing::ChartSiteServer>(std::vector<std::string>{"--order", "oldest"});
    QVERIFY(site_->Running());
    QVERIFY(site_->SetDraws(SiteDraws(1, 30)));
    // The program's INI names the simulator as both sources.
    QFile ini(dir_.filePath(U("lqycq.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(("[sources]\nchart_page_host=" + site_->Host() + "\nchart_data_host=" + site_->Host() + "\n")
                  .c_str());
    ini.close();
    const ProgramSettings settings = LoadProgramSettings(dir_.path());
    QCOMPARE(settings.chart_page_host, site_->Host());
    fx_.Open(settings);
    chain_.clear();
    updater_ = std::make_unique<DrawUpdater>(
        *fx_.state, *fx_.runner, ProgramTasks(),
        [settings](const CancelToken& cancel) { return FetchDrawSources(settings, cancel); }, new_draws_);
    MainWindowHooks hooks;
    std::vector<std::string>* chain = &chain_;
    hooks.version_check = [chain](const std::function<void()>& done) {
      chain->push_back("version");
      done();
    };
    hooks.open_database = [chain] { chain->push_back("database"); };
    hooks.start_draw_update = [this] { updater_->Start(); };
    fx_.window->SetHooks(std::move(hooks));
  }
  void cleanup() {
    updater_.reset();
    fx_.Close();
    site_.reset();
  }

  void CreatedEventStartsTheFirstUpdateLast() {
    QVERIFY(!fx_.Find<QTimer>(U("时钟_更新"))->isActive());  // stopped until the first update ends
    fx_.window->OnMainWindowCreated();
    QCOMPARE(chain_.front(), std::string("version"));
    QCOMPARE(chain_.at(1), std::string("database"));
    WaitUpdates(1);
    QTRY_COMPARE(List()->rowCount(), 30);
    QCOMPARE(Period(0), U("180101030"));
    QCOMPARE(Period(29), U("180101001"));
    QTRY_COMPARE(fx_.Find<QLabel>(U("状态条1_2"))->text(), U("180101030"));
    QCOMPARE(fx_.Find<QLabel>(U("状态条1_4"))->text(), U("10030"));
    QTRY_VERIFY(fx_.Find<QTimer>(U("时钟_更新"))->isActive());
    QCOMPARE(fx_.Find<QTimer>(U("时钟_更新"))->interval(), kDrawUpdateIntervalMs);
    QCOMPARE(chain_, (std::vector<std::string>{"version", "database", "announce 10030", "load", "refresh"}));
  }

  // Each on-demand trigger runs one more update, which brings in what the site added.
  void EveryTriggerStartsAnUpdate() {
    fx_.window->OnMainWindowCreated();
    WaitUpdates(1);
    const std::vector<std::pair<const char*, std::function<void()>>> triggers = {
        {"组合框_开奖", [this] { emit fx_.Find<QComboBox>(U("组合框_开奖"))->activated(0); }},
        {"toolbar button 0", [this] { fx_.Find<QToolBar>(U("工具条"))->actions().at(0)->trigger(); }},
        {"手动导入", [this] { Action(fx_.window->menuBar(), U("手动导入"))->trigger(); }},
        {"时钟_更新", [this] { fx_.Find<QTimer>(U("时钟_更新"))->start(10); }},  // a tick due at once
    };
    int next = 31;
    int updates = 1;
    for (const auto& [name, trigger] : triggers) {
      QVERIFY2(site_->AddDraws(SiteDraws(next, next)), name);
      trigger();
      WaitUpdates(++updates);
      QTRY_COMPARE(List()->rowCount(), next);
      QVERIFY2(Period(0) == U("180101") + QString::number(next).rightJustified(3, QLatin1Char('0')), name);
      ++next;
    }
  }

  // "手动更新" empties the list at once and the update refills it; the newest period was
  // acted on already, so the chain does not run again.
  void ManualUpdateEmptiesThenRefills() {
    fx_.window->OnMainWindowCreated();
    WaitUpdates(1);
    chain_.clear();
    fx_.Find<QPushButton>(U("按钮_更新"))->click();
    WaitUpdates(2);
    QTRY_COMPARE(List()->rowCount(), 30);
    QCOMPARE(fx_.state->DrawCount(), 30);
    QCOMPARE(Period(0), U("180101030"));
    QVERIFY(chain_.empty());
  }

  // The fetch of the first, the second or a later update cannot start (the system has no
  // thread to give): the timer runs again at 15 seconds, and its next tick asks the site.
  void UpdateThatCannotStartIsTriedAgainOnTheNextTick() {
    for (const int updates_before : {0, 1, 3}) {
      const std::string name = "failed start after " + std::to_string(updates_before) + " updates";
      cleanup();
      init();
      auto* timer = fx_.Find<QTimer>(U("时钟_更新"));
      for (int i = 0; i < updates_before; ++i) {
        if (i == 0) {
          fx_.window->OnMainWindowCreated();
        } else {
          fx_.Find<QToolBar>(U("工具条"))->actions().at(0)->trigger();
        }
        WaitUpdates(i + 1);
      }
      site_->ClearRequests();
      {
        const lq::test::FailingStarts none_start(0);
        if (updates_before == 0) {
          fx_.window->OnMainWindowCreated();  // the first update at start-up
        } else {
          fx_.Find<QToolBar>(U("工具条"))->actions().at(0)->trigger();
        }
        QVERIFY2(none_start.Asked() >= 1, name.c_str());
      }
      QVERIFY2(!updater_->Busy(), name.c_str());
      QTRY_VERIFY2(timer->isActive(), name.c_str());
      QCOMPARE(timer->interval(), kDrawUpdateIntervalMs);
      QVERIFY2(SourceRequests().empty(), (name + ": " + SourceRequests()).c_str());
      QCOMPARE(updater_->UpdatesRun(), updates_before);
      if (updates_before == 0) {
        // The timer's own tick, 15 seconds on.
        QTRY_VERIFY_WITH_TIMEOUT(!SourceRequests().empty(), 60000);
      } else {
        timer->start(10);  // the next tick, due at once
        QTRY_VERIFY_WITH_TIMEOUT(!SourceRequests().empty(), 20000);
      }
      WaitUpdates(updates_before + 1);
      QTRY_COMPARE(List()->rowCount(), 30);
      QTRY_VERIFY2(timer->isActive(), name.c_str());
      QCOMPARE(timer->interval(), kDrawUpdateIntervalMs);
    }
  }
};

}  // namespace
}  // namespace lq::ui

LQ_WINDOW_TEST_MAIN(lq::ui::DrawTriggersTest)
#include "draw_triggers_test.moc"
