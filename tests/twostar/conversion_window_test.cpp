// The conversion window: conversions, intersection, copies, clears, and the program staying
// alive while it is the only window open.
#include "ui/conversion/conversion_window.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "ui/common/message_box.h"
#include "ui/two_star_filter/two_star_filter_window.h"
#include "ui_main/window_fixture.h"
#include "window_helpers.h"

using namespace lq::twostar::testing;
using lq::ui::ConversionWindow;
using lq::ui::MessageBoxSeam;

namespace {
// Looks up the push button by the object name given and clicks it.
void Click(QWidget* w, const char* button) { Find<QPushButton>(w, button)->click(); }

// A real main window with the conversion and two-star windows bound as the program binds them.
void OpenMain(lq::ui::test::WindowFixture& main) {
  main.Open();
  // The conversion factory ignores its owner argument, so the conversion window is created without
  // a parent. The two-star factory passes the owner on.
  main.window->SetToolWindowFactory(lq::ui::ToolWindow::Conversion,
                                    [](QWidget*) -> QWidget* { return new ConversionWindow(); });
  main.window->SetToolWindowFactory(lq::ui::ToolWindow::TwoStarFilter, [](QWidget* owner) -> QWidget* {
    return new lq::ui::TwoStarFilterWindow(owner);
  });
}

// Clicks the toolbar button with this caption; the window the main window keeps open for it.
QWidget* ClickOpen(lq::ui::test::WindowFixture& main, const char* caption, lq::ui::ToolWindow which) {
  // Returns whatever the main window reports as open for which after the click, so repeated clicks
  // can be compared for the same pointer.
  lq::ui::test::ClickToolbarButton(*main.window, caption);
  return main.window->ToolWindowOpen(which);
}
}  // namespace

class ConversionWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Set once for the whole run: message boxes are answered automatically and recorded in
  // MessageBoxSeam::Shown().
  void initTestCase() { MessageBoxSeam::SetAutoAnswer(true); }
  // Clearing the record before each test keeps Shown().back() pointing at a message from the test
  // that is running.
  void init() { MessageBoxSeam::ClearShown(); }

  // Pins the title, geometry, tab captions and a few controls' captions and placement to exact
  // values, so any change to the layout fails here.
  void Layout() {
    ConversionWindow w;
    QCOMPARE(w.windowTitle(), Q("蓝晴雨|二星三星交集|转换工具 "));
    QCOMPARE(w.geometry(), QRect(50, 50, 638, 480));
    auto* tabs = Find<QTabWidget>(&w, "高级选择夹2");
    QCOMPARE(tabs->tabText(0), Q("二星转换三星"));
    QCOMPARE(tabs->tabText(1), Q("二星=三星交集"));
    QCOMPARE(tabs->tabToolTip(1), Q("二星是三星交集"));
    QCOMPARE(Find(&w, "编辑框8")->geometry(), QRect(2, 36, 375, 204));
    QCOMPARE(Find<QPushButton>(&w, "按钮4")->text(), Q("<=二星转三星"));
    QCOMPARE(Find<QLabel>(&w, "透明标签13")->text(), Q("交集结果"));
  }

  // 按钮4 writes the three-star form of 编辑框5 into 编辑框4, with its count in 透明标签8. 按钮3 goes the other
  // way, into 编辑框5 with the count in 透明标签7. 12 34 gives 20 items, and converting them back gives
  // 12 34 again with a count of 2.
  void Conversions() {
    ConversionWindow w;
    SetTextOf(&w, "编辑框5", "12 34 ");
    Click(&w, "按钮4");
    QCOMPARE(TextOf(&w, "编辑框4"),
             std::string("012 112 212 312 412 512 612 712 812 912 034 134 234 334 434 534 634 734 834 934 "));
    QCOMPARE(TextOf(&w, "透明标签8"), std::string("大底注数：20注！"));
    Click(&w, "按钮3");  // and back: the numbers once each, ascending
    QCOMPARE(TextOf(&w, "编辑框5"), std::string("12 34 "));
    QCOMPARE(TextOf(&w, "透明标签7"), std::string("大底注数：2注！"));

    SetTextOf(&w, "编辑框4", "512 312 899 ");
    Click(&w, "按钮3");
    QCOMPARE(TextOf(&w, "编辑框5"), std::string("12 99 "));
    QCOMPARE(TextOf(&w, "透明标签7"), std::string("大底注数：2注！"));

    // An empty two-star box still writes an empty list and a count of 0 on both sides, rather than
    // leaving the old texts in place.
    SetTextOf(&w, "编辑框5", "");
    Click(&w, "按钮4");
    QCOMPARE(TextOf(&w, "编辑框4"), std::string());
    QCOMPARE(TextOf(&w, "透明标签8"), std::string("大底注数：0注！"));
    Click(&w, "按钮3");
    QCOMPARE(TextOf(&w, "透明标签7"), std::string("大底注数：0注！"));
  }

  // 按钮11 intersects 编辑框6 with 编辑框7 into 编辑框8, with a count in 透明标签14 that has no 大底注数 prefix. The
  // prefilled keep and 9注！ show that an empty three-star box leaves both untouched. An empty
  // two-star box writes an empty result and 0注！.
  void Intersection() {
    ConversionWindow w;
    SetTextOf(&w, "编辑框8", "keep");
    SetTextOf(&w, "透明标签14", "9注！");
    Click(&w, "按钮11");  // an empty three-star list does nothing at all
    QCOMPARE(TextOf(&w, "编辑框8"), std::string("keep"));
    QCOMPARE(TextOf(&w, "透明标签14"), std::string("9注！"));
    SetTextOf(&w, "编辑框6", "123 456 789 ");
    SetTextOf(&w, "编辑框7", "23 89 ");
    Click(&w, "按钮11");
    QCOMPARE(TextOf(&w, "编辑框8"), std::string("123 789 "));
    QCOMPARE(TextOf(&w, "透明标签14"), std::string("2注！"));
    SetTextOf(&w, "编辑框7", "");
    Click(&w, "按钮11");
    QCOMPARE(TextOf(&w, "编辑框8"), std::string());
    QCOMPARE(TextOf(&w, "透明标签14"), std::string("0注！"));
  }

  // Each copy button is paired with the box it copies and the icon its notices carry. The two
  // conversion boxes use the information icon; the three intersection boxes use none.
  void CopyButtons() {
    struct Case {
      const char* button;
      const char* box;
      lq::ui::MessageIcon icon;
    } cases[] = {
        {"按钮15", "编辑框4", lq::ui::MessageIcon::Information},
        {"按钮16", "编辑框5", lq::ui::MessageIcon::Information},
        {"按钮17", "编辑框6", lq::ui::MessageIcon::None},
        {"按钮18", "编辑框7", lq::ui::MessageIcon::None},
        {"按钮14", "编辑框8", lq::ui::MessageIcon::None},
    };
    ConversionWindow w;
    for (const auto& c : cases) {
      // Seeding the clipboard with before shows whether a click copied anything at all.
      QGuiApplication::clipboard()->setText(Q("before"));
      Click(&w, c.button);  // empty box: nothing copied
      QCOMPARE(QGuiApplication::clipboard()->text(), Q("before"));
      QCOMPARE(MessageBoxSeam::Shown().back().text, Q("没有可复制的内容！"));
      QCOMPARE(MessageBoxSeam::Shown().back().caption, Q("信息："));
      QCOMPARE(MessageBoxSeam::Shown().back().icon, c.icon);
      // Each box's text starts with the box's own name, so a button wired to the wrong box copies
      // a text that fails the comparison.
      SetTextOf(&w, c.box, std::string(c.box) + " 12 ");
      Click(&w, c.button);
      QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), std::string(c.box) + " 12 ");
      QCOMPARE(MessageBoxSeam::Shown().back().text, Q("复制成功！"));
      QCOMPARE(MessageBoxSeam::Shown().back().icon, c.icon);
    }
  }

  // Every clear button is tried on a freshly filled window. The single-box buttons empty one box
  // and its count label, 按钮8 empties both conversion boxes and their labels, and 按钮12 empties all
  // three intersection boxes and their labels.
  void ClearButtons() {
    ConversionWindow w;
    auto fill = [&] {
      for (const char* n : {"编辑框4", "编辑框5", "编辑框6", "编辑框7", "编辑框8", "透明标签8", "透明标签7",
                            "透明标签9", "透明标签10", "透明标签14"})
        SetTextOf(&w, n, "x");
    };
    struct Case {
      const char* button;
      std::vector<const char*> emptied;
    } cases[] = {
        {"按钮6", {"编辑框4", "透明标签8"}},
        {"按钮7", {"编辑框5", "透明标签7"}},
        {"按钮9", {"编辑框6", "透明标签9"}},
        {"按钮10", {"编辑框7", "透明标签10"}},
        {"按钮13", {"编辑框8", "透明标签14"}},
        {"按钮8", {"编辑框4", "透明标签8", "编辑框5", "透明标签7"}},
        {"按钮12", {"编辑框8", "透明标签14", "编辑框6", "透明标签9", "编辑框7", "透明标签10"}},
    };
    for (const auto& c : cases) {
      // Refilling before each click keeps one button's effect from hiding another's.
      fill();
      Click(&w, c.button);
      int emptied = 0;
      for (const char* n : {"编辑框4", "编辑框5", "编辑框6", "编辑框7", "编辑框8", "透明标签8", "透明标签7",
                            "透明标签9", "透明标签10", "透明标签14"}) {
        const bool should = std::find_if(c.emptied.begin(), c.emptied.end(), [&](const char* e) {
                              return std::string(e) == n;
                            }) != c.emptied.end();
        QCOMPARE(TextOf(&w, n).empty(), should);
        emptied += should;
      }
      // The tally equals the list size only if every listed name is among the ten checked
      // controls, so a misspelt name in a case fails here.
      QCOMPARE(emptied, static_cast<int>(c.emptied.size()));
    }
  }

  // Runs the application's own loop: it ends by itself when the last window closes. (The
  // program itself ends with its main window, whatever is left open: its entry point does that,
  // and the exit end-to-end test shows it.)
  void ProgramStaysAliveWhileOnlyTheConversionWindowIsOpen() {
    lq::ui::test::WindowFixture main;
    OpenMain(main);
    // The spy is made before any window closes, so its count covers the whole loop. It must still
    // be 0 after the main window closes and 1 at the end.
    QSignalSpy last(qApp, &QGuiApplication::lastWindowClosed);
    QPointer<ConversionWindow> conversion =
        qobject_cast<ConversionWindow*>(ClickOpen(main, "交集工具", lq::ui::ToolWindow::Conversion));
    QVERIFY(conversion);
    // With no parent widget, the conversion window stands as a top-level window of its own.
    QVERIFY(conversion->parentWidget() == nullptr);
    // A second click must give back the same window rather than open another.
    QCOMPARE(ClickOpen(main, "交集工具", lq::ui::ToolWindow::Conversion), conversion.data());
    bool alive_after_main_closed = false, timed_out = false;
    // The steps are queued on timers so that they run inside QApplication::exec. First the main
    // window closes. After 100 ms the test checks that no lastWindowClosed was emitted and the
    // conversion window is still shown, uses it once and closes it, which lets the loop end.
    QTimer::singleShot(0, qApp, [&] { main.window->close(); });
    QTimer::singleShot(100, qApp, [&] {
      alive_after_main_closed = last.count() == 0 && conversion && conversion->isVisible();
      // The QPointer is null if the window was deleted, so the window is touched only while it
      // still exists.
      if (conversion) {
        SetTextOf(conversion, "编辑框5", "05 ");
        Click(conversion, "按钮4");
        conversion->close();
      }
    });
    // Guards against a loop that never ends: after ten seconds the loop exits with code 1 and the
    // run is marked as timed out.
    QTimer::singleShot(10000, qApp, [&] {
      timed_out = true;
      qApp->exit(1);
    });
    QApplication::exec();
    QVERIFY(!timed_out);
    QVERIFY(alive_after_main_closed);
    // Exactly one lastWindowClosed, the one emitted when the conversion window closed.
    QCOMPARE(last.count(), 1);
    main.Close();
  }

  // The owned two-star window does not keep the program alive on its own.
  void TwoStarWindowIsOwnedByItsOpener() {
    lq::ui::test::WindowFixture main;
    OpenMain(main);
    QWidget* two_star = ClickOpen(main, "二星缩水", lq::ui::ToolWindow::TwoStarFilter);
    QVERIFY(two_star != nullptr && two_star->windowHandle() != nullptr);
    // The two-star window is given the main window as owner, so its native window's transient
    // parent is the main window's native window.
    QCOMPARE(two_star->windowHandle()->transientParent(), main.window->windowHandle());
    main.Close();
  }
};

QTEST_MAIN(ConversionWindowTest)
#include "conversion_window_test.moc"
