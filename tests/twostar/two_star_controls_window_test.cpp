// The two-star window's controls: digit labels, clear buttons, hidden switches, focus-out
// normalising, the base file, the A/B operations and copy.
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>

#include "core/jobs/task_runner.h"
#include "tools/twostar/number_list.h"
#include "ui/common/control_table.h"
#include "ui/common/memo_box.h"
#include "ui/common/message_box.h"
#include "ui/common/open_file_dialog.h"
#include "ui/two_star_filter/two_star_filter_window.h"
#include "window_helpers.h"

using namespace lq::twostar::testing;
using lq::ui::MessageBoxSeam;
using lq::ui::TwoStarFilterWindow;

namespace {

// Both helpers find the widget in the window by its object name.
bool Ticked(QWidget* w, const char* box) { return Find<QCheckBox>(w, box)->isChecked(); }
void Click(QWidget* w, const char* button) { Find<QPushButton>(w, button)->click(); }

// A click on "缩水", then the window's events until it has shown the run's end.
void Run(TwoStarFilterWindow* w) {
  // The click starts the run. qWaitFor then spins the event loop for up to 60 seconds until the
  // window stops reporting a run, and QVERIFY records a failure if the wait times out.
  Click(w, "按钮_缩水");
  QVERIFY(QTest::qWaitFor([w] { return !w->IsRunning(); }, 60000));
}

// Types into a box and leaves it, as the user does.
void TypeAndLeave(QWidget* w, const char* box, const QString& text) {
  // QTRY_VERIFY waits because the focus change arrives through the event loop, not at once.
  QWidget* target = Find(w, box);
  target->setFocus(Qt::MouseFocusReason);
  QTRY_VERIFY(target->hasFocus());
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // Each newline becomes a Return typed between lines, so "07\n07;03" arrives as two lines.
    if (i) QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClicks(target, lines[i]);
  }
  // Giving the button focus with a mouse reason sends the box a focus-out with that reason, which
  // makes the window normalise it; a popup reason would not.
  Find(w, "按钮_缩水")->setFocus(Qt::MouseFocusReason);
  QTRY_VERIFY(!target->hasFocus());
}

}  // namespace

class TwoStarControlsWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Message boxes answer themselves and are recorded, so no test blocks on one.
  void initTestCase() { MessageBoxSeam::SetAutoAnswer(true); }
  void init() {
    // Runs before each test. The record of shown boxes starts empty, and no file chooser from an
    // earlier test stays installed, since that chooser holds references to the earlier test's
    // locals.
    MessageBoxSeam::ClearShown();
    lq::ui::SetOpenFileChooser(nullptr);
  }

  void StartingState() {
    TwoStarFilterWindow w;
    for (const char* box : {"选择框_路00", "选择框_对子", "选择框_和值18", "选择框_出0个1", "选择框_大底"})
      QVERIFY(!Ticked(&w, box));
    for (const char* text : {"编辑框2", "编辑框_A", "编辑框过程2", "标签11", "标签_显示组数", "透明标签25"})
      QCOMPARE(TextOf(&w, text), std::string());
    auto* tabs = Find<QTabWidget>(&w, "高级选择夹1");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), Q("基本设置"));
    QCOMPARE(tabs->tabText(2), Q("号码交集"));
    QCOMPARE(Find<QPushButton>(&w, "按钮_缩水")->text(), Q("缩水"));
    // Digit buttons are 20 by 20, and each see-through label lies exactly over its button, as
    // 透明标签8 does over 按钮_十位7.
    QCOMPARE(Find<QPushButton>(&w, "按钮_十位7")->size(), QSize(20, 20));
    QCOMPARE(Find(&w, "透明标签8")->geometry(), Find(&w, "按钮_十位7")->geometry());
  }

  void DigitLabelsToggleTheirButtons() {
    TwoStarFilterWindow w;
    w.show();
    auto* label = Find<lq::ui::ClickLabel>(&w, "透明标签13");  // over 按钮_个位2
    // A left click on the label toggles the button beneath it off and then on again; a right click
    // leaves it as it is.
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(!Find(&w, "按钮_个位2")->isEnabled());
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(Find(&w, "按钮_个位2")->isEnabled());
    QTest::mouseClick(label, Qt::RightButton);
    QVERIFY(Find(&w, "按钮_个位2")->isEnabled());
    // 透明标签1 and 透明标签10 disable 按钮_十位0 and 按钮_十位9.
    QTest::mouseClick(Find<lq::ui::ClickLabel>(&w, "透明标签1"), Qt::LeftButton);
    QTest::mouseClick(Find<lq::ui::ClickLabel>(&w, "透明标签10"), Qt::LeftButton);
    QVERIFY(!Find(&w, "按钮_十位0")->isEnabled());
    QVERIFY(!Find(&w, "按钮_十位9")->isEnabled());
    // 按钮_个位清 does not touch the tens buttons, so they stay off until 按钮_十位清.
    Click(&w, "按钮_个位清");
    QVERIFY(!Find(&w, "按钮_十位0")->isEnabled());
    Click(&w, "按钮_十位清");
    QVERIFY(Find(&w, "按钮_十位0")->isEnabled() && Find(&w, "按钮_十位9")->isEnabled());
  }

  void HiddenSwitchesFollowTheirBoxes() {
    TwoStarFilterWindow w;
    // Text in 编辑框过滤1 ticks only 出0个1, and text in 编辑框过滤2 ticks 出1个2 and 出2个2. Text in the base box
    // ticks 大底. Emptying each box unticks its switches again.
    Find<QLineEdit>(&w, "编辑框过滤1")->setText(Q("3"));
    QVERIFY(Ticked(&w, "选择框_出0个1"));
    QVERIFY(!Ticked(&w, "选择框_出1个1") && !Ticked(&w, "选择框_出2个1"));
    Find<QLineEdit>(&w, "编辑框过滤1")->clear();
    QVERIFY(!Ticked(&w, "选择框_出0个1"));
    Find<QLineEdit>(&w, "编辑框过滤2")->setText(Q("5"));
    QVERIFY(Ticked(&w, "选择框_出1个2") && Ticked(&w, "选择框_出2个2") && !Ticked(&w, "选择框_出0个2"));
    Find<QLineEdit>(&w, "编辑框过滤2")->clear();
    QVERIFY(!Ticked(&w, "选择框_出1个2") && !Ticked(&w, "选择框_出2个2"));
    SetTextOf(&w, "编辑框2", "12 ");
    QVERIFY(Ticked(&w, "选择框_大底"));
    SetTextOf(&w, "编辑框2", "");
    QVERIFY(!Ticked(&w, "选择框_大底"));
    // The 胆码 box takes digits only.
    w.show();
    auto* banker = Find<QLineEdit>(&w, "编辑框过滤2");
    banker->setFocus();
    // The letter and the comma are dropped as they are typed, so "1a,2" leaves "12".
    QTest::keyClicks(banker, Q("1a,2"));
    QCOMPARE(banker->text(), Q("12"));
  }

  void ClearButtons() {
    TwoStarFilterWindow w;
    struct Case {
      const char* button;
      std::vector<const char*> boxes;
    } cases[] = {
        {"按钮_012路清", {"选择框_路00", "选择框_路22"}},
        {"按钮_和值清", {"选择框_和值00", "选择框_和值18"}},
        {"按钮_合尾清", {"选择框_杀合尾0", "选择框_杀合尾9"}},
        {"按钮_单双清", {"选择框_单单", "选择框_双单"}},
        {"按钮_跨度清", {"选择框_杀跨度0", "选择框_杀跨度9"}},
        {"按钮_类型清", {"选择框_对子", "选择框_假连"}},
        {"按钮_质合清", {"选择框_质质", "选择框_合质"}},
        {"按钮_大小清", {"选择框_大大", "选择框_小大"}},
    };
    for (const auto& c : cases) {
      for (const char* b : c.boxes) Find<QCheckBox>(&w, b)->setChecked(true);
      // 路11 is ticked before every click and must survive every button except 012路清, whose group
      // it belongs to.
      Find<QCheckBox>(&w, "选择框_路11")->setChecked(true);  // another group's box stays
      Click(&w, c.button);
      for (const char* b : c.boxes) QVERIFY2(!Ticked(&w, b), b);
      QCOMPARE(Ticked(&w, "选择框_路11"), c.button != std::string("按钮_012路清"));
    }
    // Each 复式 clear button empties only its own boxes. 复式清1 leaves the count label 透明标签25 with its
    // old text.
    SetTextOf(&w, "编辑框_垃圾十位2", "1");
    SetTextOf(&w, "编辑框_垃圾个位3", "2");
    Click(&w, "按钮_复式清");
    QCOMPARE(TextOf(&w, "编辑框_垃圾十位2") + TextOf(&w, "编辑框_垃圾个位3"), std::string());
    SetTextOf(&w, "编辑框_垃圾单式", "05 ");
    SetTextOf(&w, "透明标签25", "一共输入了:1注!");
    Click(&w, "按钮_复式清1");
    QCOMPARE(TextOf(&w, "编辑框_垃圾单式"), std::string());
    QCOMPARE(TextOf(&w, "透明标签25"), std::string("一共输入了:1注!"));
    // The two out-of-reach buttons clear the filters when clicked all the same.
    Find<QLineEdit>(&w, "编辑框过滤1")->setText(Q("3"));
    Find<QCheckBox>(&w, "选择框_出2个1")->setChecked(true);
    Click(&w, "超级按钮2");
    QCOMPARE(TextOf(&w, "编辑框过滤1"), std::string());
    QVERIFY(!Ticked(&w, "选择框_出0个1") && !Ticked(&w, "选择框_出2个1"));
    Find<QLineEdit>(&w, "编辑框过滤2")->setText(Q("3"));
    Click(&w, "超级按钮1");
    QCOMPARE(TextOf(&w, "编辑框过滤2"), std::string());
    QVERIFY(!Ticked(&w, "选择框_出1个2"));
  }

  void ClearAllLeavesFiltersListsAndBase() {
    TwoStarFilterWindow w;
    Find<QLineEdit>(&w, "编辑框过滤1")->setText(Q("1"));
    Find<QLineEdit>(&w, "编辑框过滤2")->setText(Q("2"));
    SetTextOf(&w, "编辑框_垃圾单式", "05 ");
    SetTextOf(&w, "编辑框_A", "01 ");
    SetTextOf(&w, "编辑框2", "12 ");
    Find<QCheckBox>(&w, "选择框_路11")->setChecked(true);
    SetTextOf(&w, "编辑框_垃圾十位1", "1");
    // The label click and the run give 全清 a disabled digit button, a result and a count to clear.
    QTest::mouseClick(Find<lq::ui::ClickLabel>(&w, "透明标签20"), Qt::LeftButton);
    Run(&w);
    QVERIFY(!TextOf(&w, "标签_显示组数").empty());
    Click(&w, "按钮_全清");
    QCOMPARE(TextOf(&w, "编辑框过程2"), std::string());
    QCOMPARE(TextOf(&w, "编辑框过程1"), std::string());
    QCOMPARE(TextOf(&w, "标签_显示组数"), std::string());
    QVERIFY(!Ticked(&w, "选择框_路11"));
    QVERIFY(Find(&w, "按钮_个位9")->isEnabled());
    QCOMPARE(TextOf(&w, "编辑框_垃圾十位1"), std::string());
    // The filters, the junk list, the A list and the base all survive 全清, and so do the switches
    // that their texts tick.
    QCOMPARE(TextOf(&w, "编辑框过滤1"), std::string("1"));
    QCOMPARE(TextOf(&w, "编辑框过滤2"), std::string("2"));
    QCOMPARE(TextOf(&w, "编辑框_垃圾单式"), std::string("05 "));
    QCOMPARE(TextOf(&w, "编辑框_A"), std::string("01 "));
    QCOMPARE(TextOf(&w, "编辑框2"), std::string("12 "));
    QVERIFY(Ticked(&w, "选择框_大底") && Ticked(&w, "选择框_出0个1"));
  }

  void FocusOutNormalises() {
    TwoStarFilterWindow w;
    w.show();
    // Focus only moves inside the active window, so the test waits for activation before typing.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The third tab is shown before typing into the A and B boxes, since a widget on a hidden tab
    // cannot take focus.
    Find<QTabWidget>(&w, "高级选择夹1")->setCurrentIndex(2);
    TypeAndLeave(&w, "编辑框_A", Q("123"));
    QCOMPARE(TextOf(&w, "编辑框_A"), std::string("12 23 "));
    QCOMPARE(TextOf(&w, "标签19"), std::string("一共输入了:2注!"));
    TypeAndLeave(&w, "编辑框_B", Q("5"));
    QCOMPARE(TextOf(&w, "编辑框_B"), std::string());
    QCOMPARE(TextOf(&w, "标签23"), std::string("一共输入了:0注!"));
    TypeAndLeave(&w, "编辑框_B", Q(""));  // an empty list box empties its label
    QCOMPARE(TextOf(&w, "标签23"), std::string());
    // Both 07s and the 03 come out sorted and once each, giving "03 07 ", which counts as two
    // numbers.
    TypeAndLeave(&w, "编辑框2", Q("07\n07;03"));
    QCOMPARE(TextOf(&w, "编辑框2"), std::string("03 07 "));
    QCOMPARE(TextOf(&w, "标签11"), std::string("大底注数：2注！"));
    QVERIFY(Ticked(&w, "选择框_大底"));
    Find<QPlainTextEdit>(&w, "编辑框2")->clear();
    // The focus-out is sent straight to the cleared box with a tab reason. The empty base box gets
    // a zero label and unticks 大底.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(Find(&w, "编辑框2"), &out);
    QCOMPARE(TextOf(&w, "标签11"), std::string("大底注数：0注！"));
    QVERIFY(!Ticked(&w, "选择框_大底"));
    // A context menu taking the focus does not normalise.
    SetTextOf(&w, "编辑框_垃圾单式", "2017");
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(Find(&w, "编辑框_垃圾单式"), &popup);
    QCOMPARE(TextOf(&w, "编辑框_垃圾单式"), std::string("2017"));
    // An ordinary focus-out then normalises the same text: "2017" gives three numbers.
    QCoreApplication::sendEvent(Find(&w, "编辑框_垃圾单式"), &out);
    QCOMPARE(TextOf(&w, "编辑框_垃圾单式"), std::string("01 17 20 "));
    QCOMPARE(TextOf(&w, "透明标签25"), std::string("一共输入了:3注!"));
  }

  void BaseFileThroughTheDialog() {
    QTemporaryDir dir;
    const QString good = dir.filePath(Q("base.txt")), empty = dir.filePath(Q("empty.txt"));
    QFile f(good);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("2017 x 88\r\n");
    f.close();
    QFile e(empty);
    QVERIFY(e.open(QIODevice::WriteOnly));
    e.close();

    TwoStarFilterWindow w;
    QString answer;
    QString seen_dir, seen_filter;
    // The hook records where the dialog would open and its filter, then returns answer; an empty
    // answer stands for a cancel.
    lq::ui::SetOpenFileChooser([&](QWidget*, const QString& start, const QString& filter) {
      seen_dir = start;
      seen_filter = filter;
      return answer;
    });
    SetTextOf(&w, "编辑框2", "12 ");
    SetTextOf(&w, "标签11", "大底注数：1注！");
    answer.clear();  // cancelled
    Click(&w, "按钮1");
    QCOMPARE(seen_dir, QCoreApplication::applicationDirPath());
    QCOMPARE(seen_filter, Q("(*.txt);;(*.ini)"));
    QCOMPARE(TextOf(&w, "编辑框2"), std::string("12 "));
    QCOMPARE(TextOf(&w, "标签11"), std::string("大底注数：1注！"));

    // A missing file shows one 提示 box and leaves both the box and the label as they were.
    answer = dir.filePath(Q("missing.txt"));
    Click(&w, "按钮1");
    QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
    QCOMPARE(MessageBoxSeam::Shown().back().text, Q("无法读取文件！"));
    QCOMPARE(MessageBoxSeam::Shown().back().caption, Q("提示"));
    QCOMPARE(TextOf(&w, "编辑框2"), std::string("12 "));
    QCOMPARE(TextOf(&w, "标签11"), std::string("大底注数：1注！"));

    answer = good;
    Click(&w, "按钮1");
    // The "x" ends no pair, so "2017 x 88" gives 20, 01, 17 and 88, shown sorted as four numbers.
    QCOMPARE(TextOf(&w, "编辑框2"), std::string("01 17 20 88 "));
    QCOMPARE(TextOf(&w, "标签11"), std::string("大底注数：4注！"));
    QVERIFY(Ticked(&w, "选择框_大底"));

    // An empty file reads without error. The base empties, the label shows zero, 大底 is unticked,
    // and no second message appears.
    answer = empty;
    Click(&w, "按钮1");
    QCOMPARE(TextOf(&w, "编辑框2"), std::string());
    QCOMPARE(TextOf(&w, "标签11"), std::string("大底注数：0注！"));
    QVERIFY(!Ticked(&w, "选择框_大底"));
    QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
  }

  // A paste holds no more than a loaded file may (16 MB): past it the paste is refused with a
  // message and the box stays as it was; within it the paste goes in.
  void PasteBeyondTheFileLimitIsRefused() {
    TwoStarFilterWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const qsizetype limit = 16 * 1024 * 1024;
    const QString too_long = QString(limit - 2, QLatin1Char('1'));  // with "12 " one past the limit
    for (const char* name : {"编辑框2", "编辑框_A", "编辑框_B", "编辑框_垃圾单式"}) {
      auto* box = Find<QPlainTextEdit>(&w, name);
      box->setPlainText(Q("12 "));
      box->setFocus();
      box->moveCursor(QTextCursor::End);
      // Each box starts again from "12 " with the cursor at its end and an empty record, so each
      // box must show exactly one message.
      MessageBoxSeam::ClearShown();
      QGuiApplication::clipboard()->setText(too_long);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(box->toPlainText(), Q("12 "));
      QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
      QCOMPARE(MessageBoxSeam::Shown().back().text, Q("粘贴的内容超过16MB，无法粘贴！"));
      QCOMPARE(MessageBoxSeam::Shown().back().caption, Q("提示"));

      // A short paste goes in raw and is not normalised, which is why there is no blank after 56.
      QGuiApplication::clipboard()->setText(Q("34 56"));
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(box->toPlainText(), Q("12 34 56"));
      QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
    }
  }

  // A long paste (a list of megabytes) goes in tidied at once, as leaving the box would leave
  // it, so the box never lays the raw text out line by line. A short paste goes in as it is.
  void LongPasteIsTidiedAtOnce() {
    TwoStarFilterWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString lines;  // 100000 numbers one a line, each of 00-99 a thousand times
    for (int i = 0; i < 100000; ++i) lines += QStringLiteral("%1\r\n").arg(i % 100, 2, 10, QLatin1Char('0'));
    const char* boxes[] = {"编辑框2", "编辑框_A", "编辑框_B", "编辑框_垃圾单式"};
    for (const char* name : boxes) {
      auto* box = Find<QPlainTextEdit>(&w, name);
      box->setPlainText(Q("1"));
      box->setFocus();
      box->moveCursor(QTextCursor::End);
      // The paste "2 " typed after the box's "1" makes 12. The raw paste is about 400000
      // characters. Tidied, it is the 100 numbers, some 300 characters, which is far under 1000.
      QGuiApplication::clipboard()->setText(Q("2 ") + lines);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      const QString tidy = box->toPlainText();
      QVERIFY2(tidy.size() < 1000, name);
      QVERIFY2(tidy.contains(Q("12")) && tidy.contains(Q("99")), name);
      if (std::string_view(name) == "编辑框2")
        QCOMPARE(TextOf(&w, "标签11"), std::string("大底注数：100注！"));
      // A later focus-out must leave the tidied text unchanged.
      QFocusEvent event(QEvent::FocusOut, Qt::MouseFocusReason);
      QApplication::sendEvent(box, &event);
      QCOMPARE(box->toPlainText(), tidy);

      box->setPlainText(Q("1"));
      box->moveCursor(QTextCursor::End);
      QGuiApplication::clipboard()->setText(Q("2\r\n34"));
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      // A short paste keeps its line break. The expected "12\n34" shows that the "\r\n" arrives as
      // a single line break.
      QCOMPARE(box->toPlainText(), Q("12\n34"));
    }
  }

  // A long paste read off the window's thread from another program's clipboard (as the program
  // reads it on a display) lands tidied in the base box, with its count; the box is busy till then.
  void LongPasteFromTheDesktopLandsTidied() {
    TwoStarFilterWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    std::string lines = "2 ";  // 100000 numbers one a line, each of 00-99 a thousand times
    for (int i = 0; i < 100000; ++i)
      lines += QStringLiteral("%1\r\n").arg(i % 100, 2, 10, QLatin1Char('0')).toStdString();
    std::mutex mutex;
    std::condition_variable_any changed;
    bool held = true;
    QGuiApplication::clipboard()->setText(Q("toolkit"));  // not empty, as when another program holds it
    // The reader runs off the window's thread. It blocks until let_go clears held or stop is
    // requested, then returns the long text.
    lq::ui::SetClipboardReader([&](std::stop_token stop) {
      std::unique_lock lock(mutex);
      changed.wait(lock, stop, [&] { return !held; });
      return lines;
    });
    const auto let_go = [&] {
      const std::lock_guard lock(mutex);
      held = false;
      changed.notify_all();
    };
    // Done is declared after mutex, changed, held and lines, so it is destroyed first. Even when a
    // check returns early, the reader is released and the program's tasks are awaited before the
    // state they read goes away. The hook is then removed for later tests.
    struct Done {
      std::function<void()> let_go;
      ~Done() {  // the read ends before what it reads goes
        let_go();
        lq::ProgramTasks().WaitIdle(std::chrono::minutes(1));
        lq::ui::SetClipboardReader(nullptr);
      }
    } done{let_go};
    auto* box = Find<QPlainTextEdit>(&w, "编辑框2");
    box->setPlainText(Q("1"));
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    // While the reader waits, the box is read-only and still holds "1".
    QTRY_VERIFY(box->isReadOnly());
    QCOMPARE(box->toPlainText(), Q("1"));
    let_go();
    // Once the reader is released, the box becomes editable again, holding the tidied text and
    // showing a count of 100.
    QTRY_VERIFY(!box->isReadOnly());
    QCOMPARE(TextOf(&w, "标签11"), std::string("大底注数：100注！"));
    QVERIFY(box->toPlainText().contains(Q("12")) && box->toPlainText().size() < 1000);
  }

  void SetOperationsAndMerge() {
    TwoStarFilterWindow w;
    SetTextOf(&w, "编辑框_A", "01 02 03 ");
    SetTextOf(&w, "编辑框_B", "02 03 04 ");
    SetTextOf(&w, "标签_显示组数", "剩余9组！");
    struct Case {
      const char* button;
      const char* result;
      const char* count;
    } cases[] = {
        {"按钮10", "02 03 ", "剩余9组！"},
        {"按钮8", "04 ", "剩余9组！"},
        {"按钮9", "01 02 03 04 ", "剩余9组！"},
        {"A排除B", "01 ", "本次缩水剩余(1)注"},
    };
    // 按钮10 intersects, 按钮8 takes B minus A, 按钮9 merges, and A排除B takes A minus B. Only A排除B
    // rewrites the count label, so 剩余9组！ stays through the first three buttons.
    for (const auto& c : cases) {
      Click(&w, c.button);
      QCOMPARE(TextOf(&w, "编辑框过程2"), std::string(c.result));
      QCOMPARE(TextOf(&w, "标签_显示组数"), std::string(c.count));
    }
    // An empty B leaves A whole; an empty A gives nothing.
    SetTextOf(&w, "编辑框_B", "");
    Click(&w, "A排除B");
    QCOMPARE(TextOf(&w, "编辑框过程2"), std::string("01 02 03 "));
    // With B empty, A minus B is all of A, and the count shows 3.
    QCOMPARE(TextOf(&w, "标签_显示组数"), std::string("本次缩水剩余(3)注"));
    // With B empty, 按钮8 gives an empty result.
    Click(&w, "按钮8");
    QCOMPARE(TextOf(&w, "编辑框过程2"), std::string());

    // After a run on the base 01 02 the merge keeps only members of that base.
    SetTextOf(&w, "编辑框2", "01 02 ");
    Run(&w);
    SetTextOf(&w, "编辑框_A", "03 ");
    SetTextOf(&w, "编辑框_B", "04 ");
    Click(&w, "按钮9");
    QCOMPARE(TextOf(&w, "编辑框过程2"), std::string());

    SetTextOf(&w, "标签19", "一共输入了:1注!");
    // 按钮AB全清 empties both list boxes but leaves the count text in 标签19.
    Click(&w, "按钮AB全清");
    QCOMPARE(TextOf(&w, "编辑框_A") + TextOf(&w, "编辑框_B"), std::string());
    QCOMPARE(TextOf(&w, "标签19"), std::string("一共输入了:1注!"));
  }

  void CopyResult() {
    TwoStarFilterWindow w;
    QGuiApplication::clipboard()->setText(Q("before"));
    // Before any run the copy is refused: a 错误 box with a Question icon appears, and the clipboard
    // keeps its old text.
    Click(&w, "按钮_复制大底");
    QCOMPARE(QGuiApplication::clipboard()->text(), Q("before"));
    QCOMPARE(MessageBoxSeam::Shown().back().text, Q("你还没缩水呢，亲！"));
    QCOMPARE(MessageBoxSeam::Shown().back().caption, Q("错误"));
    QCOMPARE(MessageBoxSeam::Shown().back().icon, lq::ui::MessageIcon::Question);
    // A run with nothing ticked and an empty base keeps all 100 numbers. The copied text is
    // therefore exactly the universe, with no blank after 99.
    Run(&w);
    Click(&w, "按钮_复制大底");
    QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), lq::twostar::TwoStarUniverse());
    QCOMPARE(MessageBoxSeam::Shown().back().text, Q("复制成功！"));
    QCOMPARE(MessageBoxSeam::Shown().back().caption, Q("成功"));
    QCOMPARE(MessageBoxSeam::Shown().back().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }
};

QTEST_MAIN(TwoStarControlsWindowTest)
#include "two_star_controls_window_test.moc"
