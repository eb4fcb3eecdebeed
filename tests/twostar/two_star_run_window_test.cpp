// The two-star run on the real window: options chosen by control name, the run on its own
// thread (held at a message point where a test needs it still), the run guard, the window
// answering during a run, and closing the window or ending the program during a run.
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "core/jobs/task_runner.h"
#include "memory_run_port.h"
#include "tools/twostar/filter_run.h"
#include "tools/twostar/number_list.h"
#include "ui/common/control_table.h"
#include "ui/common/message_box.h"
#include "ui/two_star_filter/two_star_filter_window.h"
#include "ui_main/window_fixture.h"
#include "window_helpers.h"

using namespace lq::twostar::testing;
using lq::ui::TwoStarFilterWindow;

namespace {

// One set of options, applied to the window through its controls and to a memory port directly.
struct Options {
  std::vector<std::string> ticks;
  std::map<std::string, std::string> texts;  // edit boxes the user fills
  std::vector<int> digit_labels;             // 透明标签k clicked
};

void ApplyToWindow(QWidget* w, const Options& o) {
  for (const auto& t : o.ticks) Find<QCheckBox>(w, t.c_str())->setChecked(true);
  for (const auto& [box, text] : o.texts) SetTextOf(w, box.c_str(), text);
  for (int k : o.digit_labels) {
    auto* label = Find<lq::ui::ClickLabel>(w, ("透明标签" + std::to_string(k)).c_str());
    QTest::mouseClick(label, Qt::LeftButton);
  }
}

void ApplyToPort(MemoryRunPort& p, const Options& o) {
  p.ticked.insert(o.ticks.begin(), o.ticks.end());
  for (const auto& [box, text] : o.texts) p.texts[box] = text;
  for (int k : o.digit_labels)
    p.chosen.insert((k <= 10 ? "按钮_十位" : "按钮_个位") + std::to_string(k <= 10 ? k - 1 : k - 11));
  // What the window's text handlers tick.
  if (!p.texts["编辑框过滤1"].empty()) p.ticked.insert("选择框_出0个1");
  if (!p.texts["编辑框过滤2"].empty()) p.ticked.insert({"选择框_出1个2", "选择框_出2个2"});
  if (!p.texts["编辑框2"].empty()) p.ticked.insert("选择框_大底");
}

Options RandomOptions(std::mt19937& rng) {
  static const char* kBoxes[] = {"选择框_路00",   "选择框_路12",   "选择框_对子",    "选择框_杂号",
                                 "选择框_大小",   "选择框_双单",   "选择框_质合",    "选择框_杀跨度3",
                                 "选择框_和值09", "选择框_和值18", "选择框_杀合尾8", "选择框_假连",
                                 "选择框_合质"};
  Options o;
  for (const char* b : kBoxes)
    if (rng() % 4 == 0) o.ticks.push_back(b);
  auto digits = [&] {
    std::string s;
    for (int i = 0, n = static_cast<int>(rng() % 3); i < n; ++i) s += static_cast<char>('0' + rng() % 10);
    return s;
  };
  o.texts["编辑框过滤1"] = rng() % 2 ? digits() : "";
  o.texts["编辑框过滤2"] = rng() % 2 ? digits() : "";
  o.texts["编辑框_垃圾十位1"] = digits();
  o.texts["编辑框_垃圾个位1"] = digits();
  if (rng() % 3 == 0) o.texts["编辑框_垃圾单式"] = "05 27 99 ";
  if (rng() % 3 == 0) o.texts["编辑框2"] = "01 13 27 44 58 69 72 99 ";
  for (int k = 1; k <= 20; ++k)
    if (rng() % 12 == 0) o.digit_labels.push_back(k);
  return o;
}

std::string CoreResult(const Options& o, std::function<bool(MemoryRunPort&, int)> hook = nullptr) {
  MemoryRunPort port;
  ApplyToPort(port, o);
  if (hook) port.on_message_point = [&](int point) { return hook(port, point); };
  lq::twostar::RunTwoStarFilter(port);
  return port.Result();
}

void ClickRun(QWidget* w) { Find<QPushButton>(w, "按钮_缩水")->click(); }

// A click on "缩水", then the window's events until it has shown the run's end.
bool RunToEnd(TwoStarFilterWindow* w) {
  ClickRun(w);
  return QTest::qWaitFor([w] { return !w->IsRunning(); }, 60000);
}

// Holds a run at one of its message points until the test lets it go on or the run is stopped.
struct HeldRun {
  explicit HeldRun(int at_point) {
    TwoStarFilterWindow::SetMessagePointHook([this, at_point](std::stop_token stop) {
      if (++points != at_point) return;
      reached = true;
      std::unique_lock lock(mutex);
      // Wakes when the test lets the run go on, or when the run is stopped.
      released.wait(lock, stop, [this] { return release; });
      saw_stop = stop.stop_requested();
    });
  }
  ~HeldRun() { TwoStarFilterWindow::SetMessagePointHook(nullptr); }
  std::atomic<int> points{0};
  void Release() {
    {
      std::lock_guard lock(mutex);
      release = true;
    }
    released.notify_all();
  }
  std::atomic<bool> reached{false}, saw_stop{false};
  std::mutex mutex;
  std::condition_variable_any released;
  bool release = false;  // under `mutex`
};

// `count` numbers of the list form, not sorted, with repeats: a base list a run takes long on.
std::string LongBase(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += lq::twostar::TwoStarNumbers()[static_cast<std::size_t>(i * 37 % 100)] + " ";
  return text;
}

// A real main window whose 二星缩水 button makes the two-star window, bound as the program binds it.
struct MainWithTwoStar {
  lq::ui::test::WindowFixture main;
  MainWithTwoStar() {
    main.Open();
    main.window->SetToolWindowFactory(lq::ui::ToolWindow::TwoStarFilter, [](QWidget* owner) -> QWidget* {
      return new TwoStarFilterWindow(owner);
    });
  }
  ~MainWithTwoStar() { main.Close(); }
  // Clicks the toolbar button; the window the main window keeps open afterwards.
  TwoStarFilterWindow* ClickOpen() {
    lq::ui::test::ClickToolbarButton(*main.window, "二星缩水");
    return qobject_cast<TwoStarFilterWindow*>(main.window->ToolWindowOpen(lq::ui::ToolWindow::TwoStarFilter));
  }
};

}  // namespace

class TwoStarRunWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { lq::ui::MessageBoxSeam::SetAutoAnswer(true); }
  void init() { lq::ui::MessageBoxSeam::ClearShown(); }

  void OpensAsTheToolbarAsks() {
    MainWithTwoStar main;
    TwoStarFilterWindow* w = main.ClickOpen();
    QVERIFY(w != nullptr && w->isVisible());
    QCOMPARE(w->windowTitle(), Q("蓝晴雨-二星缩水工具"));
    QCOMPARE(w->geometry(), QRect(50, 50, 621, 432));
    QCOMPARE(w->parentWidget(), main.main.window.data());
    QVERIFY(w->isWindow());
    QCOMPARE(main.ClickOpen(), w);  // brought to the front, not made again
    w->showMinimized();
    main.ClickOpen();
    QVERIFY(!w->isMinimized());
    QCOMPARE(TextOf(w, "编辑框_号码"), lq::twostar::TwoStarUniverse());
    QVERIFY(Find(w, "选择框_大底")->isHidden());
    QVERIFY(Find(w, "选择框_出0个1")->isHidden());
    QVERIFY(Find(w, "分组框11")->x() >= 946);
  }

  void NothingChosenGivesTheUniverse() {
    TwoStarFilterWindow w;
    QVERIFY(RunToEnd(&w));
    QCOMPARE(TextOf(&w, "编辑框过程2"), lq::twostar::TwoStarUniverse());
    QCOMPARE(TextOf(&w, "标签_显示组数"), std::string("剩余100组！"));
  }

  void RunWithOptionsByNameEqualsTheCore() {
    std::mt19937 rng(99);
    for (int round = 0; round < 40; ++round) {
      TwoStarFilterWindow w;
      const Options o = RandomOptions(rng);
      ApplyToWindow(&w, o);
      QVERIFY(RunToEnd(&w));
      const std::string expected = CoreResult(o);
      QCOMPARE(TextOf(&w, "编辑框过程2"), expected);
      QCOMPARE(TextOf(&w, "标签_显示组数"),
               lq::twostar::RemainingCountText(lq::twostar::CountItems(expected)));
    }
  }

  // A long base list, unsorted with repeats, through every stage that walks the list number by
  // number: the window's boxes end as the core's, byte for byte.
  void LongRunShowsTheCoresTexts() {
    Options o;
    o.texts["编辑框2"] = LongBase(3000);
    o.texts["编辑框过滤1"] = "5";
    o.texts["编辑框_垃圾十位1"] = "1";
    o.texts["编辑框_垃圾个位1"] = "2";
    o.texts["编辑框_垃圾单式"] = "33 ";
    o.texts["编辑框过滤2"] = "3";
    o.ticks = {"选择框_路00", "选择框_对子"};
    o.digit_labels = {3, 18};
    TwoStarFilterWindow w;
    ApplyToWindow(&w, o);
    QVERIFY(RunToEnd(&w));
    MemoryRunPort port;
    ApplyToPort(port, o);
    QCOMPARE(lq::twostar::RunTwoStarFilter(port), lq::twostar::RunOutcome::Finished);
    for (const char* box : {"编辑框_号码", "编辑框过程", "编辑框过程1", "编辑框过程2"})
      QCOMPARE(TextOf(&w, box), port.texts[box]);
    QCOMPARE(TextOf(&w, "标签_显示组数"), port.Count());
    QVERIFY(lq::twostar::CountItems(port.Result()) > 100);
  }

  // While a run is on its thread the window takes events and clicks, and shows the result box
  // filling number by number; the count keeps its caption until the end.
  void WindowAnswersDuringARun() {
    TwoStarFilterWindow w;
    Options o;
    o.texts["编辑框2"] = LongBase(2000);
    o.texts["编辑框过滤1"] = "5";
    o.texts["编辑框过滤2"] = "1";
    ApplyToWindow(&w, o);
    SetTextOf(&w, "标签_显示组数", "old");
    const int point = 2000 + 100;  // every number of the 杀码 filter, then 100 of the 胆码 filter
    HeldRun held(point);
    ClickRun(&w);
    QTRY_VERIFY(held.reached.load());
    QVERIFY(w.IsRunning());
    MemoryRunPort so_far;
    ApplyToPort(so_far, o);
    so_far.on_message_point = [point](int p) { return p < point; };
    QCOMPARE(lq::twostar::RunTwoStarFilter(so_far, so_far.stop.get_token()),
             lq::twostar::RunOutcome::Cancelled);
    QVERIFY(!so_far.Result().empty());
    QTRY_COMPARE(TextOf(&w, "编辑框过程2"), so_far.Result());
    QCOMPARE(TextOf(&w, "标签_显示组数"), std::string("old"));
    bool fired = false;
    QTimer::singleShot(0, &w, [&] { fired = true; });
    QTRY_VERIFY(fired);
    QTest::mouseClick(Find<lq::ui::ClickLabel>(&w, "透明标签1"), Qt::LeftButton);  // 按钮_十位0 chosen
    QVERIFY(!Find(&w, "按钮_十位0")->isEnabled());
    held.Release();
    QTRY_VERIFY(!w.IsRunning());
    // The digit was chosen after its stage had run: the result is the run's as it started.
    QCOMPARE(TextOf(&w, "编辑框过程2"), CoreResult(o));
    QCOMPARE(TextOf(&w, "标签_显示组数"),
             lq::twostar::RemainingCountText(lq::twostar::CountItems(CoreResult(o))));
  }

  void KillTextChangedAtAMessagePointCounts() {
    TwoStarFilterWindow w;
    Options o;
    o.texts["编辑框过滤1"] = "5";
    ApplyToWindow(&w, o);
    HeldRun held(3);  // 00, 01 and 02 judged
    ClickRun(&w);
    QTRY_VERIFY(held.reached.load());
    SetTextOf(&w, "编辑框过滤1", "6");
    held.Release();
    QTRY_VERIFY(!w.IsRunning());
    const std::string expected = CoreResult(o, [&](MemoryRunPort& p, int point) {
      if (point == 3) p.texts["编辑框过滤1"] = "6";
      return true;
    });
    QCOMPARE(TextOf(&w, "编辑框过程2"), expected);
    QVERIFY(TextOf(&w, "编辑框过程2") != CoreResult(o));
  }

  void RunGuardRefusesOtherJobsButOptionsStayLive() {
    TwoStarFilterWindow w;
    Options o;
    o.texts["编辑框过滤2"] = "1";
    o.digit_labels = {1};  // 按钮_十位0 chosen
    ApplyToWindow(&w, o);
    SetTextOf(&w, "编辑框过程2", "77 ");
    SetTextOf(&w, "标签_显示组数", "old");
    SetTextOf(&w, "编辑框_A", "01 ");
    SetTextOf(&w, "编辑框_B", "02 ");
    HeldRun held(1);  // the first number of stage 15 judged
    ClickRun(&w);
    QTRY_VERIFY(held.reached.load());
    // Stage 15 is filling the result box; the count keeps its caption until the end.
    QTRY_COMPARE(TextOf(&w, "编辑框过程2"), std::string("10 "));
    for (const char* button :
         {"按钮_缩水", "A排除B", "按钮8", "按钮9", "按钮10", "按钮_全清", "按钮_复制大底", "按钮AB全清"})
      Find<QPushButton>(&w, button)->click();
    QCOMPARE(TextOf(&w, "编辑框过程2"), std::string("10 "));
    QCOMPARE(TextOf(&w, "标签_显示组数"), std::string("old"));
    QCOMPARE(TextOf(&w, "编辑框_A"), std::string("01 "));
    QVERIFY(!Find(&w, "按钮_十位0")->isEnabled());
    QVERIFY(lq::ui::MessageBoxSeam::Shown().empty());
    QCOMPARE(lq::ProgramTasks().RunningCount(), std::size_t{1});  // one run, not two
    // An option the run reads later still counts: the 胆码 boxes are read per number.
    Find<QCheckBox>(&w, "选择框_出0个2")->setChecked(true);
    held.Release();
    QTRY_VERIFY(!w.IsRunning());
    const std::string expected = CoreResult(o, [](MemoryRunPort& p, int point) {
      if (point == 1) p.ticked.insert("选择框_出0个2");
      return true;
    });
    QCOMPARE(TextOf(&w, "编辑框过程2"), expected);
    // After the run the same buttons work again.
    Find<QPushButton>(&w, "A排除B")->click();
    QCOMPARE(TextOf(&w, "编辑框过程2"), std::string("01 "));
  }

  void ClosingTheWindowDuringARunEndsIt() {
    MainWithTwoStar main;
    QPointer<TwoStarFilterWindow> w = main.ClickOpen();
    SetTextOf(w, "编辑框过滤1", "5");
    SetTextOf(w, "标签_显示组数", "old");
    QPointer<QLabel> count = Find<QLabel>(w, "标签_显示组数");
    HeldRun held(2);
    ClickRun(w);
    QTRY_VERIFY(held.reached.load());
    QVERIFY(w->close());
    QVERIFY(held.saw_stop.load());  // stopped and waited for before close returned
    QTRY_COMPARE(lq::ProgramTasks().RunningCount(), std::size_t{0});  // its thread ends just after
    // The closed window is not shown again: a fresh one is made.
    QPointer<TwoStarFilterWindow> fresh = main.ClickOpen();
    QVERIFY(!fresh.isNull() && fresh != w);
    QVERIFY(fresh->isVisible());
    QCOMPARE(TextOf(fresh, "编辑框过滤1"), std::string());
    QTRY_VERIFY(w.isNull());
    QVERIFY(count.isNull());
    QCOMPARE(main.ClickOpen(), fresh.data());
    QVERIFY(RunToEnd(fresh));
    QCOMPARE(TextOf(fresh, "标签_显示组数"), std::string("剩余100组！"));
  }

  // A window closed during a run and opened again (kept, not deleted) shows nothing of the
  // stopped run, and runs again.
  void AStoppedRunShowsNothingMore() {
    TwoStarFilterWindow w;
    w.show();
    SetTextOf(&w, "编辑框过滤1", "5");
    SetTextOf(&w, "标签_显示组数", "old");
    {
      HeldRun held(2);
      ClickRun(&w);
      QTRY_VERIFY(held.reached.load());
      QVERIFY(w.close());
      QVERIFY(held.saw_stop.load());
    }
    QVERIFY(!w.IsRunning());
    QCoreApplication::processEvents();
    QCOMPARE(TextOf(&w, "标签_显示组数"), std::string("old"));
    w.show();
    QVERIFY(RunToEnd(&w));
    QCOMPARE(TextOf(&w, "标签_显示组数"), std::string("剩余81组！"));
  }

  // A window whose deletion is still pending when the button is clicked is not shown again.
  void ClosedWindowAwaitingDeletionGivesWayToANewOne() {
    MainWithTwoStar main;
    QPointer<TwoStarFilterWindow> w = main.ClickOpen();
    SetTextOf(w, "编辑框过滤1", "5");
    QVERIFY(w->close());
    QVERIFY(!w.isNull());  // deleted later, from the event loop
    TwoStarFilterWindow* fresh = main.ClickOpen();
    QVERIFY(fresh != nullptr && fresh != w);
    QVERIFY(fresh->isVisible());
    QCOMPARE(TextOf(fresh, "编辑框过滤1"), std::string());
    QTRY_VERIFY(w.isNull());
    QVERIFY(fresh->isVisible());
  }

  void OwnerDestroyedDuringARunTakesTheWindowWithoutHarm() {
    MainWithTwoStar main;
    QPointer<TwoStarFilterWindow> w = main.ClickOpen();
    SetTextOf(w, "编辑框过滤1", "5");
    HeldRun held(2);
    ClickRun(w);
    QTRY_VERIFY(held.reached.load());
    delete main.main.window.data();
    QVERIFY(w.isNull());
    QVERIFY(held.saw_stop.load());
  }

  // Last: a run is one of the program's tasks, so the end of the program stops it.
  void ProgramEndStopsARun() {
    TwoStarFilterWindow w;
    SetTextOf(&w, "编辑框过滤1", "5");
    HeldRun held(2);
    ClickRun(&w);
    QTRY_VERIFY(held.reached.load());
    QCOMPARE(lq::ProgramTasks().RunningCount(), std::size_t{1});
    QVERIFY(lq::ProgramTasks().Shutdown());  // cancels and joins
    QVERIFY(held.saw_stop.load());
    QTRY_COMPARE(lq::ProgramTasks().RunningCount(), std::size_t{0});  // its thread ends just after
    QTRY_VERIFY(!w.IsRunning());
    ClickRun(&w);  // refused by the ended runner: no run starts
    QVERIFY(!w.IsRunning());
  }
};

QTEST_MAIN(TwoStarRunWindowTest)
#include "two_star_run_window_test.moc"
