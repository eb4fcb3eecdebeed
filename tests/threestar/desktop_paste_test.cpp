// Pastes into the three-star window's list boxes on a real X display, the clipboard held by
// another program (an X11 clipboard owner of its own connection) and read the program's way:
// through its own reader, off the window's thread; an owner that never answers keeps only the box
// waiting. A copy of the program's own is pasted by the toolkit, as before.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QtTest>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/tool_windows.h"
#include "core/jobs/task_runner.h"
#include "platform/x11_clipboard.h"
#include "silent_clipboard_owner.h"
#include "ui/common/memo_box.h"
#include "ui/common/message_box.h"
#include "ui/three_star_filter/three_star_filter_window.h"

using lq::ui::MessageBoxSeam;
using lq::ui::ThreeStarFilterWindow;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// 100000 numbers one a line, each of 000-999 a hundred times.
std::string ThousandNumbersAHundredTimes() {
  std::string lines;
  for (int i = 0; i < 100000; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d\n", i % 1000);
    lines += number;
  }
  return lines;
}

}  // namespace

class DesktopPasteTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<lq::platform::X11ClipboardOwner> reader_;         // the program's
  std::unique_ptr<lq::platform::X11ClipboardOwner> other_program_;  // holds what is pasted
  QPointer<ThreeStarFilterWindow> window_;
  QPlainTextEdit* base_ = nullptr;

  void PressPaste(QWidget* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    QApplication::sendEvent(box, &press);
  }
  QString BaseCount() { return window_->findChild<QLabel*>(U("标签24"))->text(); }

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), U("xcb"));
    MessageBoxSeam::SetAutoAnswer(true);
    std::string problem;
    reader_ = lq::platform::X11ClipboardOwner::Start(nullptr, &problem);
    other_program_ = lq::platform::X11ClipboardOwner::Start(nullptr, &problem);
    QVERIFY2(reader_ && other_program_, problem.c_str());
    lq::app::ReadPastesThrough(*reader_);
  }

  void cleanupTestCase() {
    QVERIFY(lq::ProgramTasks().WaitIdle(std::chrono::minutes(1)));
    lq::ui::SetClipboardReader(nullptr);
    reader_.reset();
    other_program_.reset();
  }

  void init() {
    MessageBoxSeam::ClearShown();
    window_ = new ThreeStarFilterWindow(nullptr);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    window_->findChild<QCheckBox*>(U("选择框_大底"))->setChecked(true);
    base_ = window_->findChild<QPlainTextEdit*>(U("编辑框结果1"));
    base_->setFocus();
  }

  void cleanup() {
    if (window_) window_->close();
    QTRY_VERIFY(window_.isNull());
    QVERIFY(lq::ProgramTasks().WaitIdle(std::chrono::minutes(1)));
  }

  // A list of megabytes held by another program lands tidied, with its count.
  void longPasteFromAnotherProgramLandsTidied() {
    QVERIFY(other_program_->SetText(ThousandNumbersAHundredTimes()));
    QVERIFY(!QGuiApplication::clipboard()->ownsClipboard());
    PressPaste(base_);
    QTRY_COMPARE_WITH_TIMEOUT(BaseCount(), U("一共输入了:1000注!"), 30000);
    const QString tidy = base_->toPlainText();
    QVERIFY(tidy.startsWith(U("000 001 002 ")) && tidy.endsWith(U("998 999 ")));
    QCOMPARE(tidy.size(), 4000);
    QVERIFY(!base_->isReadOnly());
    QVERIFY(MessageBoxSeam::Shown().empty());

    // A short one goes in as it is.
    base_->setPlainText(U("12"));
    base_->moveCursor(QTextCursor::End);
    QVERIFY(other_program_->SetText("3\n456"));
    PressPaste(base_);
    QTRY_COMPARE(base_->toPlainText(), U("123\n456"));
  }

  // Past the limit: refused with the message, the box as it was.
  void pasteFromAnotherProgramBeyondTheLimitIsRefused() {
    base_->setPlainText(U("111 "));
    base_->moveCursor(QTextCursor::End);
    QVERIFY(other_program_->SetText(std::string(16 * 1024 * 1024 - 3, '1')));
    PressPaste(base_);
    QTRY_COMPARE_WITH_TIMEOUT(MessageBoxSeam::Shown().size(), std::size_t{1}, 30000);
    QCOMPARE(MessageBoxSeam::Shown().back().text, U("粘贴的内容超过16MB，无法粘贴！"));
    QCOMPARE(MessageBoxSeam::Shown().back().caption, U("提示"));
    QCOMPARE(base_->toPlainText(), U("111 "));
    QTRY_VERIFY(!base_->isReadOnly());
  }

  // An owner that never answers keeps the box busy, not the window: the key's turn ends while
  // the read waits; once the read gives up the box is free and as it was. Closing the window
  // meanwhile ends the read.
  void ownerThatNeverAnswersKeepsOnlyTheBoxWaiting() {
    base_->setPlainText(U("111 "));
    base_->moveCursor(QTextCursor::End);
    {
      SilentClipboardOwner hung;
      QVERIFY(hung.Owns());
      PressPaste(base_);
      QVERIFY(base_->isReadOnly());  // the read goes on, the window's thread does not wait for it
      QTest::keyClick(base_, Qt::Key_5);
      QTRY_VERIFY_WITH_TIMEOUT(!base_->isReadOnly(), 30000);
      QCOMPARE(base_->toPlainText(), U("111 "));

      PressPaste(base_);
      QVERIFY(base_->isReadOnly());
      window_->close();
      QTRY_VERIFY(window_.isNull());
      QVERIFY(lq::ProgramTasks().WaitIdle(std::chrono::minutes(1)));
    }
    QVERIFY(MessageBoxSeam::Shown().empty());
  }

  // A list the program itself put on the clipboard is pasted by the toolkit, tidied as well.
  void pasteOfTheProgramsOwnCopy() {
    QGuiApplication::clipboard()->setText(QString::fromStdString(ThousandNumbersAHundredTimes()));
    QTRY_VERIFY(QGuiApplication::clipboard()->ownsClipboard());
    PressPaste(base_);
    QCOMPARE(BaseCount(), U("一共输入了:1000注!"));
    QCOMPARE(base_->toPlainText().size(), 4000);
  }
};

QTEST_MAIN(DesktopPasteTest)
#include "desktop_paste_test.moc"
