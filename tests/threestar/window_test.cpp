// The three-star filtering window driven through its controls, found by their names.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "core/jobs/task_runner.h"
#include "jobs/failing_starts.h"
#include "tools/threestar/control_state.h"
#include "tools/threestar/filter_run.h"
#include "tools/threestar/tables.h"
#include "ui/common/control_text.h"
#include "ui/common/memo_box.h"
#include "ui/common/message_box.h"
#include "ui/common/open_file_dialog.h"
#include "ui/three_star_filter/digit_label.h"
#include "ui/three_star_filter/three_star_filter_window.h"
#include "ui_main/window_fixture.h"

using lq::ui::DigitLabel;
using lq::ui::MessageBoxSeam;
using lq::ui::ThreeStarFilterWindow;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The desktop's clipboard as another program holds it, read the way the program reads it when
// it has a display (off the window's thread). While held, a read waits until it is let go or
// stopped, as a slow owner's transfer does.
class DesktopClipboard {
 public:
  DesktopClipboard() {
    // The toolkit's clipboard is not empty, as on a display where another program holds it.
    QGuiApplication::clipboard()->setText(U("toolkit"));
    lq::ui::SetClipboardReader([this](std::stop_token stop) {
      std::unique_lock lock(mutex_);
      ++reads_;
      changed_.notify_all();
      changed_.wait(lock, stop, [this] { return !held_; });
      if (stop.stop_requested()) {
        stopped_ = true;
        return std::string();
      }
      return text_;
    });
  }
  // The reads end before the reader goes.
  ~DesktopClipboard() {
    LetGo();
    lq::ui::SetClipboardReader(nullptr);
    lq::ProgramTasks().WaitIdle(std::chrono::minutes(1));
  }
  void Hold(std::string text) {
    const std::lock_guard lock(mutex_);
    text_ = std::move(text);
    held_ = true;
  }
  void Give(std::string text) {
    Hold(std::move(text));
    LetGo();
  }
  void LetGo() {
    const std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  int Reads() {
    const std::lock_guard lock(mutex_);
    return reads_;
  }
  bool Stopped() {
    const std::lock_guard lock(mutex_);
    return stopped_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::string text_;
  bool held_ = false;
  int reads_ = 0;
  bool stopped_ = false;
};

// 100000 numbers one a line, ended by CR LF and by a lone CR in turn, each number of 000-999 a
// hundred times.
std::string ThousandNumbersAHundredTimes() {
  std::string lines;
  for (int i = 0; i < 100000; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", i % 1000);
    lines += number;
    lines += i % 2 ? "\r" : "\r\n";
  }
  return lines;
}

}  // namespace

class ThreeStarWindowTest : public QObject {
  Q_OBJECT

 private:
  lq::ui::test::WindowFixture main_;
  QPointer<ThreeStarFilterWindow> window_;

  // Clicks 三星缩水 on the main window's toolbar; the window the main window keeps open.
  ThreeStarFilterWindow* ClickOpen() {
    lq::ui::test::ClickToolbarButton(*main_.window, "三星缩水");
    return qobject_cast<ThreeStarFilterWindow*>(
        main_.window->ToolWindowOpen(lq::ui::ToolWindow::ThreeStarFilter));
  }

  template <typename T>
  T* Get(const char* name) {
    T* w = window_->findChild<T*>(U(name));
    if (!w) qFatal("no control %s", name);
    return w;
  }
  void Click(const char* button) { QTest::mouseClick(Get<QPushButton>(button), Qt::LeftButton); }
  void Tick(const char* box) { Get<QCheckBox>(box)->click(); }
  void ChooseDigit(const char* label) { QTest::mouseClick(Get<DigitLabel>(label), Qt::LeftButton); }
  void FocusOut(QWidget* box, Qt::FocusReason reason = Qt::MouseFocusReason) {
    QFocusEvent event(QEvent::FocusOut, reason);
    QApplication::sendEvent(box, &event);
  }
  // Ctrl+V as the X server delivers it (the key's text is the control character).
  void PressPaste(QWidget* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    QApplication::sendEvent(box, &press);
  }
  QString ResultText() { return Get<QPlainTextEdit>("编辑框结果")->toPlainText(); }
  bool RunEnded() {
    return !Get<QLabel>("标签15")->text().isEmpty() && Get<QPushButton>("按钮3")->isEnabled();
  }
  QStringList MessagesShown() {
    QStringList texts;
    for (const auto& record : MessageBoxSeam::Shown()) {
      if (record.caption != U("提示")) return {U("wrong caption: ") + record.caption};
      texts << record.text;
    }
    return texts;
  }

 private slots:
  void initTestCase() { MessageBoxSeam::SetAutoAnswer(true); }

  void init() {
    MessageBoxSeam::ClearShown();
    ThreeStarFilterWindow::SetMessagePointHook(nullptr);
    lq::ui::SetOpenFileChooser(nullptr);
    main_.Open();
    main_.window->SetToolWindowFactory(lq::ui::ToolWindow::ThreeStarFilter, [](QWidget* owner) -> QWidget* {
      return new ThreeStarFilterWindow(owner);
    });
    window_ = ClickOpen();
    QVERIFY(window_);
    QCOMPARE(window_->parentWidget(), main_.window.data());
  }

  void cleanup() {
    if (window_) window_->close();
    QTRY_VERIFY(window_.isNull());  // deleted on close
    main_.Close();
  }

  void startingState() {
    QCOMPARE(window_->windowTitle(), U("蓝晴雨-三星缩水工具  "));
    QCOMPARE(ClickOpen(), window_.data());  // the open window again
    const auto labels = window_->findChildren<DigitLabel*>();
    QCOMPARE(labels.size(), 50);
    for (DigitLabel* label : labels) QCOMPARE(label->TextColour(), QColor(0xFF, 0, 0));
    for (QCheckBox* box : window_->findChildren<QCheckBox*>()) QVERIFY(!box->isChecked());
    QCOMPARE(window_->findChildren<QCheckBox*>().size(), 55 + 8 + 28 + 10 + 16 + 6 + 10 + 27 + 39 + 1);
    QVERIFY(!Get<QPushButton>("按钮大底浏览")->isEnabled());
    QVERIFY(Get<QProgressBar>("进度条1")->isHidden());
    QCOMPARE(Get<QProgressBar>("进度条1")->maximum(), 140);
    QCOMPARE(Get<QLineEdit>("编辑框_号码")->text().toStdString(), lq::threestar::ThreeStarUniverseBoxText());
    auto* tabs = Get<QTabWidget>("高级选择夹1");
    QCOMPARE(tabs->count(), 5);
    QCOMPARE(tabs->tabText(4), U("号码交集"));
    for (const char* name : {"组合框1", "组合框2", "组合框3"}) {
      auto* combo = Get<QComboBox>(name);
      QCOMPARE(combo->count(), 98);
      QCOMPARE(combo->findText(U("06")), -1);
      QCOMPARE(combo->findText(U("66")), -1);
    }
    QCOMPARE(Get<QComboBox>("组合框2")->currentText(), U("百 个"));
    QVERIFY(Get<QLineEdit>("编辑框21")->isReadOnly());
    QVERIFY(Get<QPlainTextEdit>("编辑框结果")->isReadOnly());
    QCOMPARE(Get<QLineEdit>("编辑框5")->maxLength(), 3);
    for (const char* box :
         {"编辑框1", "编辑框过滤1", "编辑框过滤2", "编辑框2", "编辑框3", "编辑框4", "三星合尾"}) {
      QVERIFY(Get<QLineEdit>(box)->isHidden());
    }
  }

  void digitLabelsAndClearButtons() {
    ChooseDigit("后三百标签3");
    QCOMPARE(Get<DigitLabel>("后三百标签3")->TextColour(), QColor(0x80, 0x80, 0x80));
    ChooseDigit("后三百标签3");
    QCOMPARE(Get<DigitLabel>("后三百标签3")->TextColour(), QColor(0xFF, 0, 0));
    ChooseDigit("后三百标签4");
    Click("按钮_百位清");
    QVERIFY(!Get<DigitLabel>("后三百标签4")->IsChosen());

    ChooseDigit("胆码2");
    Tick("选择框57");
    Get<QLineEdit>("编辑框过滤1")->setText(U("2"));
    Click("按钮_胆码清");
    QVERIFY(!Get<DigitLabel>("胆码2")->IsChosen());
    QVERIFY(!Get<QCheckBox>("选择框57")->isChecked());
    QVERIFY(Get<QLineEdit>("编辑框过滤1")->text().isEmpty());

    Tick("选择框124");
    Tick("三星合尾5");
    Tick("选择框95");
    Click("按钮_混合清");
    Click("按钮_三星合尾清");
    Click("按钮_三星跨度清");
    for (const char* box : {"选择框124", "三星合尾5", "选择框95"}) QVERIFY(!Get<QCheckBox>(box)->isChecked());

    Get<QLineEdit>("编辑框16")->setText(U("12"));
    Click("按钮6");
    QVERIFY(Get<QLineEdit>("编辑框16")->text().isEmpty());
  }

  void pairCombosStopAfterTenPairs() {
    auto* combo = Get<QComboBox>("组合框1");
    auto* box = Get<QLineEdit>("编辑框21");
    for (int i = 0; i < 12; ++i) {
      const int index = combo->findText(U("12"));
      combo->setCurrentIndex(index);
      emit combo->activated(index);
    }
    QCOMPARE(box->text(), U("12,").repeated(10));
    Click("按钮5");
    QVERIFY(box->text().isEmpty());
    QCOMPARE(Get<QComboBox>("组合框1")->currentText(), U("百 十 位"));
    QCOMPARE(Get<QComboBox>("组合框3")->currentText(), U("十 个 位"));
  }

  void baseSwitchAndClearButtons() {
    Tick("选择框_大底");
    QVERIFY(Get<QPushButton>("按钮大底浏览")->isEnabled());
    Get<QPlainTextEdit>("编辑框结果1")->setPlainText(U("123 456"));
    FocusOut(Get<QPlainTextEdit>("编辑框结果1"));
    QCOMPARE(Get<QLabel>("标签24")->text(), U("一共输入了:2注!"));
    Tick("选择框_大底");
    QVERIFY(!Get<QPushButton>("按钮大底浏览")->isEnabled());
    QVERIFY(Get<QPlainTextEdit>("编辑框结果1")->toPlainText().isEmpty());
    QVERIFY(Get<QLabel>("标签24")->text().isEmpty());

    Get<QPlainTextEdit>("编辑框_垃圾大底")->setPlainText(U("12345"));
    FocusOut(Get<QPlainTextEdit>("编辑框_垃圾大底"));
    QCOMPARE(Get<QPlainTextEdit>("编辑框_垃圾大底")->toPlainText(), U("123 234 345 "));
    Click("按钮_清空垃圾大底");
    QVERIFY(Get<QPlainTextEdit>("编辑框_垃圾大底")->toPlainText().isEmpty());
    QCOMPARE(Get<QLabel>("标签2")->text(), U("一共输入了:3注!"));
  }

  void focusOutNormalisesTypedLists() {
    auto* a = Get<QPlainTextEdit>("编辑框_A");
    a->setPlainText(U("999\n000\n999\n"));  // lines as the box gives them
    FocusOut(a, Qt::PopupFocusReason);      // the context menu: nothing happens
    QCOMPARE(a->toPlainText(), U("999\n000\n999\n"));
    FocusOut(a);
    QCOMPARE(a->toPlainText(), U("000 999 "));
    QCOMPARE(Get<QLabel>("标签19")->text(), U("一共输入了:2注!"));
    a->clear();
    FocusOut(a);
    QCOMPARE(Get<QLabel>("标签19")->text(), U("一共输入了:2注!"));

    // A real focus change does it too.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    auto* b = Get<QPlainTextEdit>("编辑框_B");
    b->setFocus();
    QTest::keyClicks(b, U("123,456"));
    Get<QLineEdit>("编辑框5")->setFocus();
    QTRY_COMPARE(b->toPlainText(), U("123 456 "));
    QCOMPARE(Get<QLabel>("标签23")->text(), U("一共输入了:2注!"));
  }

  void setOperationsAndPrizeCheck() {
    Get<QPlainTextEdit>("编辑框_A")->setPlainText(U("001 002 003 "));
    Get<QPlainTextEdit>("编辑框_B")->setPlainText(U("002 003 004 "));
    const struct {
      const char* button;
      const char* result;
      const char* count;
    } cases[] = {{"按钮10", "002 003 ", "交集后剩余:2注！"},
                 {"A排除B", "001 ", "交集后剩余:1注！"},
                 {"按钮8", "004 ", "交集后剩余:1注！"},
                 {"按钮9", "001 002 003 004 ", "交集后剩余:4注！"}};
    for (const auto& c : cases) {
      Click(c.button);
      QCOMPARE(ResultText(), U(c.result));
      QCOMPARE(Get<QLabel>("标签15")->text(), U(c.count));
    }
    auto* drawn = Get<QLineEdit>("编辑框5");
    const struct {
      const char* drawn;
      const char* message;
    } prizes[] = {{"", "请先输入3位开奖号"},
                  {"12", "请先输入3位开奖号"},
                  {"003", "恭喜你，中大奖了!"},
                  {"005", "很遗憾，未找到开奖号码!"}};
    for (const auto& p : prizes) {
      MessageBoxSeam::ClearShown();
      drawn->setText(U(p.drawn));
      Click("按钮4");
      QCOMPARE(MessagesShown(), QStringList{U(p.message)});
    }
    Get<QPlainTextEdit>("编辑框_B")->clear();
    Click("A排除B");
    QCOMPARE(ResultText(), U("001 002 003 "));
    Click("按钮AB全清");
    QVERIFY(Get<QPlainTextEdit>("编辑框_A")->toPlainText().isEmpty());
    QCOMPARE(Get<QLabel>("标签19")->text(), QString());  // set only by normalising
  }

  void copyButton() {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(U("before"));
    Click("按钮2");
    QCOMPARE(MessagesShown(), QStringList{U("未发现号码")});
    QCOMPARE(clipboard->text(), U("before"));
    MessageBoxSeam::ClearShown();
    Get<QPlainTextEdit>("编辑框_A")->setPlainText(U("123 "));
    Get<QPlainTextEdit>("编辑框_B")->setPlainText(U("456 "));
    Click("按钮9");
    Click("按钮2");
    QCOMPARE(MessagesShown(), QStringList{U("复制成功")});
    QCOMPARE(clipboard->text(), U("123 456 "));
  }

  void baseFileDialog() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString seen_folder;
    QString answer;
    QString seen_filter = QStringLiteral("unset");
    lq::ui::SetOpenFileChooser([&](QWidget*, const QString& folder, const QString& filter) {
      seen_folder = folder;
      seen_filter = filter;
      return answer;
    });
    Tick("选择框_大底");
    auto* base = Get<QPlainTextEdit>("编辑框结果1");
    base->setPlainText(U("111 "));

    answer.clear();  // cancelled
    Click("按钮大底浏览");
    QCOMPARE(seen_folder, QCoreApplication::applicationDirPath());
    QCOMPARE(seen_filter, QString());  // every file is offered
    QCOMPARE(base->toPlainText(), U("111 "));
    QVERIFY(MessageBoxSeam::Shown().empty());

    answer = dir.filePath(QStringLiteral("missing.txt"));
    Click("按钮大底浏览");
    QCOMPARE(base->toPlainText(), U("111 "));
    QCOMPARE(MessagesShown(), QStringList{U("无法读取文件！")});

    QFile huge(dir.filePath(QStringLiteral("huge.txt")));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(16 * 1024 * 1024 + 1));
    huge.close();
    MessageBoxSeam::ClearShown();
    answer = huge.fileName();
    Click("按钮大底浏览");
    QCOMPARE(base->toPlainText(), U("111 "));
    QCOMPARE(MessagesShown(), QStringList{U("文件超过16MB，无法读取！")});

    QFile file(dir.filePath(QStringLiteral("base.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("321\r\n123\r\n555");
    file.close();
    answer = file.fileName();
    Click("按钮大底浏览");
    QCOMPARE(base->toPlainText(), U("123 321 555 "));
    QCOMPARE(Get<QLabel>("标签24")->text(), U("一共输入了:3注!"));

    // The run starts from the loaded base list.
    Click("按钮3");
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(), 20000);
    QCOMPARE(ResultText(), U("123 321 555"));
  }

  // A paste holds no more than a loaded file may (16 MB): past it the paste is refused with a
  // message and the box stays as it was; within it the paste goes in.
  void pasteBeyondTheFileLimitIsRefused() {
    Tick("选择框_大底");
    const qsizetype limit = 16 * 1024 * 1024;
    const QString too_long = QString(limit - 3, QLatin1Char('1'));  // with "111 " one past the limit
    for (const char* name : {"编辑框结果1", "编辑框_垃圾大底", "编辑框_A", "编辑框_B"}) {
      auto* box = Get<QPlainTextEdit>(name);
      box->setPlainText(U("111 "));
      box->setFocus();
      box->moveCursor(QTextCursor::End);
      MessageBoxSeam::ClearShown();
      QGuiApplication::clipboard()->setText(too_long);
      PressPaste(box);
      QCOMPARE(box->toPlainText(), U("111 "));
      QCOMPARE(MessagesShown(), QStringList{U("粘贴的内容超过16MB，无法粘贴！")});

      QGuiApplication::clipboard()->setText(U("222 333"));
      PressPaste(box);
      QCOMPARE(box->toPlainText(), U("111 222 333"));
      QVERIFY(MessagesShown().size() == 1);
    }
  }

  // A box's text as the core reads it: UTF-8, every line end (LF, CR LF, a lone CR) a CR LF, a
  // character beyond the first plane whole, half of one as U+FFFD.
  void boxTextAsTheCoreReadsIt() {
    const struct {
      QString box;
      std::string core;
    } cases[] = {
        {U(""), ""},
        {U("123 456"), "123 456"},
        {U("1\n2\r\n3\r4\n"), "1\r\n2\r\n3\r\n4\r\n"},
        {U("\r\r\n\n"), "\r\n\r\n\r\n"},
        {U("é一\n"), "\xC3\xA9\xE4\xB8\x80\r\n"},
        {QString::fromUcs4(U"\U0001F600x"), "\xF0\x9F\x98\x80x"},
        {QString(QChar(0xD83D)) + U("x"), "\xEF\xBF\xBDx"},
        {U("x") + QChar(0xD83D), "x\xEF\xBF\xBD"},
    };
    for (const auto& [box, core] : cases) {
      QCOMPARE(QByteArray::fromStdString(lq::ui::MemoText(box)).toHex(),
               QByteArray::fromStdString(core).toHex());
      QCOMPARE(lq::ui::MemoTextSize(box), core.size());
    }
  }

  // The limit is one of bytes, as the message says: a text of two-byte characters (in the form
  // the program counts) is refused one byte past the limit though it holds half as many
  // characters, and goes in at the limit.
  void pasteLimitCountsBytes() {
    Tick("选择框_大底");
    const qsizetype limit = 16 * 1024 * 1024;
    // "一" is two bytes: the text is `limit` bytes, about limit / 2 characters.
    const QString at_limit = QString(limit / 2 - 2, QChar(0x4E00)) + U("123 ");
    auto* box = Get<QPlainTextEdit>("编辑框结果1");
    box->setPlainText(U("1"));
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    MessageBoxSeam::ClearShown();
    QGuiApplication::clipboard()->setText(at_limit);
    PressPaste(box);
    QCOMPARE(box->toPlainText(), U("1"));
    QCOMPARE(MessagesShown(), QStringList{U("粘贴的内容超过16MB，无法粘贴！")});

    MessageBoxSeam::ClearShown();
    box->selectAll();  // the paste replaces the selection: what it replaces does not count
    PressPaste(box);
    QVERIFY(MessagesShown().isEmpty());
    QCOMPARE(box->toPlainText(), U("123 "));  // tidied at once
    QCOMPARE(Get<QLabel>("标签24")->text(), U("一共输入了:1注!"));
  }

  // A long paste (a list of megabytes) goes in tidied at once, as leaving the box would leave
  // it, so the box never lays the raw text out line by line; the text around the cursor counts
  // with it. A short paste goes in as it is.
  void longPasteIsTidiedAtOnce() {
    Tick("选择框_大底");
    // 100000 numbers one a line, ended by CR LF and by a lone CR in turn, each number of 000-999
    // a hundred times
    QString lines;
    for (int i = 0; i < 100000; ++i)
      lines += QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0')) + (i % 2 ? U("\r") : U("\r\n"));
    const struct {
      const char* box;
      const char* label;
    } boxes[] = {{"编辑框结果1", "标签24"},
                 {"编辑框_A", "标签19"},
                 {"编辑框_B", "标签23"},
                 {"编辑框_垃圾大底", "标签2"}};
    for (const auto& [name, label] : boxes) {
      auto* box = Get<QPlainTextEdit>(name);
      box->setPlainText(U("12"));
      box->setFocus();
      box->moveCursor(QTextCursor::End);
      QGuiApplication::clipboard()->setText(QStringLiteral("3 ") + lines);
      PressPaste(box);
      const QString tidy = box->toPlainText();
      QVERIFY2(tidy.startsWith(U("000 001 002 ")) && tidy.endsWith(U("998 999 ")), name);
      QCOMPARE(tidy.size(), 4000);
      QCOMPARE(Get<QLabel>(label)->text(), U("一共输入了:1000注!"));
      FocusOut(box);
      QCOMPARE(box->toPlainText(), tidy);

      Get<QLabel>(label)->clear();
      box->setPlainText(U("12"));
      box->moveCursor(QTextCursor::End);
      QGuiApplication::clipboard()->setText(U("3\r\n456"));
      PressPaste(box);
      QCOMPARE(box->toPlainText(), U("123\n456"));
      QVERIFY(Get<QLabel>(label)->text().isEmpty());
    }
    QVERIFY(MessageBoxSeam::Shown().empty());
  }

  // A long paste from another program's clipboard is read, counted and tidied off the window's
  // thread: the box is busy meanwhile (no edit, no second paste), then holds the tidy list and
  // its count as after leaving it; the text around the cursor counts with it.
  void longPasteFromTheDesktopLandsTidied() {
    DesktopClipboard desktop;
    Tick("选择框_大底");
    const struct {
      const char* box;
      const char* label;
    } boxes[] = {{"编辑框结果1", "标签24"},
                 {"编辑框_A", "标签19"},
                 {"编辑框_B", "标签23"},
                 {"编辑框_垃圾大底", "标签2"}};
    for (const auto& [name, label] : boxes) {
      auto* box = Get<QPlainTextEdit>(name);
      box->setPlainText(U("12"));
      box->setFocus();
      box->moveCursor(QTextCursor::End);
      const int reads = desktop.Reads();
      desktop.Hold("3 " + ThousandNumbersAHundredTimes());
      PressPaste(box);
      QTRY_COMPARE(desktop.Reads(), reads + 1);
      QVERIFY(box->isReadOnly());
      QTest::keyClick(box, Qt::Key_5);
      PressPaste(box);
      QCOMPARE(box->toPlainText(), U("12"));

      desktop.LetGo();
      QTRY_VERIFY2(!box->isReadOnly(), name);
      const QString tidy = box->toPlainText();
      QVERIFY2(tidy.startsWith(U("000 001 002 ")) && tidy.endsWith(U("998 999 ")), name);
      QCOMPARE(tidy.size(), 4000);
      QCOMPARE(Get<QLabel>(label)->text(), U("一共输入了:1000注!"));
      QCOMPARE(desktop.Reads(), reads + 1);  // the second paste was refused, not read

      // A short paste goes in as it is, in place of the selection.
      box->setPlainText(U("1289"));
      QTextCursor cursor = box->textCursor();
      cursor.setPosition(2);
      cursor.setPosition(4, QTextCursor::KeepAnchor);
      box->setTextCursor(cursor);
      desktop.Give("3\r\n456");
      PressPaste(box);
      QTRY_COMPARE(box->toPlainText(), U("123\n456"));
      QVERIFY(!box->isReadOnly());
      box->undo();
      QCOMPARE(box->toPlainText(), U("1289"));
    }
    QVERIFY(MessageBoxSeam::Shown().empty());
  }

  // Past the limit a paste from another program's clipboard is refused with the message, the box
  // unchanged and free again; a clipboard without text changes nothing.
  void pasteFromTheDesktopBeyondTheLimitIsRefused() {
    DesktopClipboard desktop;
    Tick("选择框_大底");
    const std::size_t limit = 16 * 1024 * 1024;
    auto* box = Get<QPlainTextEdit>("编辑框结果1");
    box->setPlainText(U("111 "));
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    MessageBoxSeam::ClearShown();
    desktop.Hold(std::string(limit - 3, '1'));  // with "111 " one past the limit
    PressPaste(box);
    QTRY_VERIFY(box->isReadOnly());
    desktop.LetGo();
    QTRY_COMPARE(MessagesShown(), QStringList{U("粘贴的内容超过16MB，无法粘贴！")});
    QCOMPARE(box->toPlainText(), U("111 "));
    QVERIFY(!box->isReadOnly());

    // Two-byte characters count two bytes each.
    MessageBoxSeam::ClearShown();
    std::string two_byte;
    for (std::size_t i = 0; i < limit / 2 - 1; ++i) two_byte += "一";
    desktop.Give(two_byte);
    PressPaste(box);
    QTRY_COMPARE(MessagesShown(), QStringList{U("粘贴的内容超过16MB，无法粘贴！")});
    QCOMPARE(box->toPlainText(), U("111 "));

    MessageBoxSeam::ClearShown();
    const int reads = desktop.Reads();
    desktop.Give("");
    PressPaste(box);
    QTRY_COMPARE(desktop.Reads(), reads + 1);
    QTRY_VERIFY(!box->isReadOnly());
    QCOMPARE(box->toPlainText(), U("111 "));
    QVERIFY(MessageBoxSeam::Shown().empty());
  }

  // Closing the window while a long paste is read stops the read; nothing lands anywhere.
  void closingDuringAPasteStopsIt() {
    DesktopClipboard desktop;
    Tick("选择框_大底");
    auto* box = Get<QPlainTextEdit>("编辑框结果1");
    box->setFocus();
    desktop.Hold(ThousandNumbersAHundredTimes());
    PressPaste(box);
    QTRY_COMPARE(desktop.Reads(), 1);
    window_->close();
    QTRY_VERIFY(window_.isNull());
    QTRY_VERIFY(desktop.Stopped());
    QVERIFY(lq::ProgramTasks().WaitIdle(std::chrono::minutes(1)));
    QCoreApplication::sendPostedEvents();
    QVERIFY(MessageBoxSeam::Shown().empty());
    window_ = ClickOpen();  // a new window, its box as ever
    QVERIFY(window_);
    QVERIFY(Get<QPlainTextEdit>("编辑框结果1")->toPlainText().isEmpty());
  }

  void runShowsTheEngineResult() {
    ChooseDigit("胆码1");
    Tick("选择框57");
    ChooseDigit("后三个标签9");
    Tick("三星合尾0");
    Tick("选择框124");
    Tick("选择框12");
    Tick("选择框_三星路012");
    Tick("选择框_百十与百个合数4");
    Tick("选择框_百十与百个合数出0个");
    Get<QLineEdit>("编辑框9")->setText(U("1"));
    Get<QLineEdit>("编辑框16")->setText(U("5"));
    Get<QLineEdit>("编辑框17")->setText(U("6"));
    Get<QLineEdit>("编辑框18")->setText(U("7"));
    auto* combo = Get<QComboBox>("组合框2");
    combo->setCurrentIndex(combo->findText(U("13")));
    emit combo->activated(combo->currentIndex());

    lq::threestar::MemoryRunPort expected;
    for (const char* name : {"胆码1", "选择框57", "后三个标签9", "三星合尾0", "选择框124", "选择框12",
                             "选择框_三星路012", "选择框_百十与百个合数4", "选择框_百十与百个合数出0个"}) {
      expected.state.SetFlag(name, true);
    }
    for (const auto& [box, text] : {std::pair{"编辑框9", "1"},
                                    {"编辑框16", "5"},
                                    {"编辑框17", "6"},
                                    {"编辑框18", "7"},
                                    {"编辑框22", "13,"}}) {
      expected.state.SetText(box, text);
    }
    lq::threestar::RunThreeStarFilter(expected, std::stop_token(), std::chrono::milliseconds(0));
    QVERIFY(!expected.result.empty());

    Get<QLabel>("标签15")->setText(U("old"));
    Click("按钮3");
    QVERIFY(!Get<QPushButton>("按钮3")->isEnabled());
    QVERIFY(Get<QLabel>("标签15")->text().isEmpty());
    QVERIFY(!Get<QProgressBar>("进度条1")->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(), 20000);
    QCOMPARE(ResultText().toStdString(), expected.result);
    QCOMPARE(Get<QLabel>("标签15")->text().toStdString(), expected.count);
    QVERIFY(Get<QProgressBar>("进度条1")->isHidden());
    QCOMPARE(Get<QProgressBar>("进度条1")->value(), 140);
    QCOMPARE(Get<QLineEdit>("编辑框过滤1")->text(), U("1"));
    QCOMPARE(Get<QLineEdit>("编辑框4")->text(), U("9"));
    QCOMPARE(Get<QLineEdit>("三星合尾")->text(), U("0"));
  }

  void runWithNothingChosen() {
    Click("按钮3");
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(), 20000);
    QCOMPARE(ResultText().toStdString(), lq::threestar::ThreeStarUniverseBoxText());
    QCOMPARE(Get<QLabel>("标签15")->text(), U(" 共计直选：1000注     共需投资2000元"));
  }

  void optionChangedDuringARunCounts() {
    std::atomic<bool> reached{false};
    std::atomic<bool> release{false};
    ThreeStarFilterWindow::SetMessagePointHook([&](int stage, std::stop_token stop) {
      if (stage != 1 || reached.exchange(true)) return;
      while (!release && !stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ChooseDigit("胆码0");
    for (const char* box : {"选择框56", "选择框57", "选择框58", "选择框59"}) Tick(box);
    Click("按钮3");
    QTRY_VERIFY(reached.load());
    // The window stays usable while the run waits on its thread.
    QCOMPARE(ResultText(), U("缩水中...请稍后..."));
    Tick("选择框93");  // span 0, read by stage 4 of this run
    release = true;
    QTRY_VERIFY_WITH_TIMEOUT(RunEnded(), 20000);
    QCOMPARE(Get<QLabel>("标签15")->text(), U(" 共计直选：990注     共需投资1980元"));
    QVERIFY(!ResultText().contains(U("777")));
  }

  void closingDuringARunCancelsIt() {
    std::atomic<bool> reached{false};
    std::atomic<bool> saw_stop{false};
    ThreeStarFilterWindow::SetMessagePointHook([&](int, std::stop_token stop) {
      reached = true;
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      saw_stop = true;
    });
    Get<QLineEdit>("编辑框7")->setText(U("5"));
    Click("按钮3");
    QTRY_VERIFY(reached.load());
    QVERIFY(window_->close());
    QVERIFY(saw_stop.load());  // joined before close returned
    QTRY_VERIFY(window_.isNull());
    ThreeStarFilterWindow::SetMessagePointHook(nullptr);

    window_ = ClickOpen();
    QVERIFY(window_);
    QVERIFY(Get<QPushButton>("按钮3")->isEnabled());
    QVERIFY(ResultText().isEmpty());
    QVERIFY(Get<QLineEdit>("编辑框7")->text().isEmpty());
  }

  void ownerClosingDuringARunCancelsIt() {
    std::atomic<bool> reached{false};
    ThreeStarFilterWindow::SetMessagePointHook([&](int, std::stop_token stop) {
      reached = true;
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    Get<QLineEdit>("编辑框7")->setText(U("5"));
    Click("按钮3");
    QTRY_VERIFY(reached.load());
    delete main_.window.data();  // takes the tool window with it
    QVERIFY(window_.isNull());
  }

  // The run of the first, the second or a later click cannot start (the system has no thread
  // to give): the result box says so, and the window is ready for the next run, which works.
  void runThatCannotStartSaysSoAndTheWindowIsUsable() {
    for (const int runs_before : {0, 1, 3}) {
      const QByteArray name = "failed start after " + QByteArray::number(runs_before) + " runs";
      for (int i = 0; i < runs_before; ++i) {
        Click("按钮3");
        QTRY_VERIFY_WITH_TIMEOUT(RunEnded(), 20000);
        Get<QLabel>("标签15")->clear();
      }
      {
        const lq::test::FailingStarts none_start(0);
        Click("按钮3");
        QVERIFY2(none_start.Asked() == 1, name);
      }
      QCOMPARE(ResultText(), U("缩水未能开始：系统暂时无法为它启动线程，请稍后再试。"));
      QVERIFY2(Get<QPushButton>("按钮3")->isEnabled(), name);
      QVERIFY2(Get<QProgressBar>("进度条1")->isHidden(), name);
      QVERIFY2(Get<QLabel>("标签15")->text().isEmpty(), name);
      QCOMPARE(lq::ProgramTasks().RunningCount(), 0u);
      Click("按钮3");
      QTRY_VERIFY_WITH_TIMEOUT(RunEnded(), 20000);
      QCOMPARE(ResultText().toStdString(), lq::threestar::ThreeStarUniverseBoxText());
      Get<QLabel>("标签15")->clear();
    }
  }

  // Last: a run is one of the program's tasks, so the end of the program stops it.
  void programEndStopsARun() {
    std::atomic<bool> reached{false};
    std::atomic<bool> saw_stop{false};
    ThreeStarFilterWindow::SetMessagePointHook([&](int, std::stop_token stop) {
      reached = true;
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      saw_stop = true;
    });
    Get<QLineEdit>("编辑框7")->setText(U("5"));
    Click("按钮3");
    QTRY_VERIFY(reached.load());
    QCOMPARE(lq::ProgramTasks().RunningCount(), 1u);
    lq::ProgramTasks().Shutdown();  // cancels and joins
    QVERIFY(saw_stop.load());
    QCOMPARE(lq::ProgramTasks().RunningCount(), 0u);
    ThreeStarFilterWindow::SetMessagePointHook(nullptr);
  }
};

QTEST_MAIN(ThreeStarWindowTest)
#include "window_test.moc"
