// The toolbar opens the tool windows with their owners, once each, and the group send reads
// the program's state.
#include "app/tool_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <atomic>
#include <cstdio>
#include <thread>

#include "core/jobs/task_runner.h"
#include "core/settings/settings_database.h"
#include "core/settings/settings_start.h"
#include "orchestration/group_send.h"
#include "platform/memory_desktop.h"
#include "ui/common/message_box.h"
#include "ui/main_window/main_window.h"
#include "ui_main/window_fixture.h"

using namespace lq;
using namespace lq::app;
using namespace lq::ui;
using namespace lq::ui::test;

class ToolWindowsTest : public QObject {
  Q_OBJECT

  WindowFixture fixture_;
  QTemporaryDir folder_;
  SettingsDatabase database_;
  std::unique_ptr<DesktopServices> desktop_;
  std::unique_ptr<TaskRunner> tasks_;  // the group-send window's tasks, joined after each test

  void ClickToolbar(const char* caption) { ClickToolbarButton(*fixture_.window, caption); }
  QLabel* StatusPart(int part) {
    return fixture_.window->statusBar()->findChild<QLabel*>(U("状态条1_") + QString::number(part));
  }
  // The line the status bar's first part gives about the last send, whole (the part itself may
  // show it cut to its width).
  QString SendLine() { return StatusPart(0)->toolTip(); }

  // One chat in the list and the 三星 block as the only text flagged; automatic sending as given.
  platform::WindowHandle OneChatForThreeStar(int auto_send) {
    auto& desktop = static_cast<platform::MemoryDesktop&>(*desktop_->windows);
    const platform::WindowHandle chat = desktop.AddWindow("QQ", "产品交流群");
    fixture_.state->SetFavouritesShown(FavouritesText::ThreeStar, "三星块");
    fixture_.state->ChangeGroupSend([&](GroupSendData& d) {
      d.chat_handles = {chat};
      d.flags = {.auto_send = auto_send, .three_star = 1};
    });
    return chat;
  }

  QWidget* TopLevel(const char* object_name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == U(object_name) && w->isVisible()) return w;
    return nullptr;
  }

  int CountTopLevel(const char* object_name) {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == U(object_name) && w->isVisible()) ++n;
    return n;
  }

 private slots:
  void init() {
    fixture_.Open();
    OpenSettingsDatabaseAtStart(database_, folder_.path().toStdString(), "mzk");
    desktop_ = std::make_unique<DesktopServices>();
    auto clipboard = std::make_unique<platform::MemoryClipboard>();
    desktop_->windows = std::make_unique<platform::MemoryDesktop>(clipboard.get());
    desktop_->clipboard = std::move(clipboard);
    tasks_ = std::make_unique<TaskRunner>();
    InstallToolWindows(*fixture_.window, database_, *desktop_, *tasks_);
  }

  void cleanup() {
    fixture_.Close();
    tasks_.reset();
    database_.DbClose();
  }

  void filterToolsAreOwnedByTheMainWindow() {
    ClickToolbar("三星缩水");
    ClickToolbar("二星缩水");
    QWidget* three = fixture_.window->ToolWindowOpen(ToolWindow::ThreeStarFilter);
    QWidget* two = fixture_.window->ToolWindowOpen(ToolWindow::TwoStarFilter);
    QVERIFY(three && two);
    QCOMPARE(three->parentWidget(), fixture_.window.data());
    QCOMPARE(two->parentWidget(), fixture_.window.data());
    ClickToolbar("三星缩水");  // a second click opens no second window
    QCOMPARE(fixture_.window->ToolWindowOpen(ToolWindow::ThreeStarFilter), three);
  }

  void conversionAndGroupSendHaveNoOwner() {
    ClickToolbar("交集工具");
    ClickToolbar("群发设置");
    QWidget* conversion = fixture_.window->ToolWindowOpen(ToolWindow::Conversion);
    QWidget* group_send = fixture_.window->ToolWindowOpen(ToolWindow::GroupSend);
    QVERIFY(conversion && group_send);
    QCOMPARE(conversion->parentWidget(), nullptr);
    QCOMPARE(group_send->parentWidget(), nullptr);
    ClickToolbar("群发设置");
    QCOMPARE(fixture_.window->ToolWindowOpen(ToolWindow::GroupSend), group_send);
  }

  void groupSendReadsTheShownFavouritesAndRowZero() {
    auto& state = *fixture_.state;
    state.SetFavouritesShown(FavouritesText::ThreeStar, "三星块");
    state.InsertDraw(0, Draw{"181214050", "12345"});
    const GroupSendInputs inputs = MakeGroupSendInputs(state);
    QCOMPARE(QString::fromStdString(inputs.three_star_text()), U("三星块"));
    QCOMPARE(QString::fromStdString(inputs.latest_draw().number), U("12345"));
    QCOMPARE(QString::fromStdString(inputs.lottery_text()), U("重庆时时彩"));
    QCOMPARE(inputs.flags.auto_send, 0);
    QCOMPARE(inputs.flags.three_star, 0);
    // The window changes the state's own flags: opening it sets the five text flags, which
    // the next send's copy carries (a copy taken earlier keeps what it took).
    ClickToolbar("群发设置");
    QCOMPARE(state.SendFlags().three_star, 1);
    QCOMPARE(MakeGroupSendInputs(state).flags.three_star, 1);
    QCOMPARE(inputs.flags.three_star, 0);
  }

  // The draw notice pairs a period with its own number while a draw update inserts new rows
  // at the top beside the send: period and number of row 0 are read together.
  void drawNoticeReadsPeriodAndNumberOfOneDraw() {
    auto& state = *fixture_.state;
    const auto number_of = [](int i) {
      char text[8];
      std::snprintf(text, sizeof text, "%05d", (i * 7919) % 100000);
      return std::string(text);
    };
    state.InsertDraw(0, Draw{"0", number_of(0)});
    const GroupSendInputs inputs = MakeGroupSendInputs(state);
    constexpr int kInserts = 20000;
    std::atomic<bool> done{false};
    std::thread update([&] {
      for (int i = 1; i <= kInserts; ++i) state.InsertDraw(0, Draw{std::to_string(i), number_of(i)});
      done = true;
    });
    int reads = 0;
    int mismatched = 0;
    while (!done) {
      const Draw latest = inputs.latest_draw();
      ++reads;
      if (latest.number != number_of(std::stoi(latest.period))) ++mismatched;
    }
    update.join();
    QVERIFY(reads > 0);
    QCOMPARE(mismatched, 0);
  }

  // The send the program runs after a recompute when automatic sending is on, and the one
  // the test button starts: both reach the chats and say in the status bar how it went.
  void autoSendAndTestSendReachTheChatsAndTellTheStatusBar() {
    auto& state = *fixture_.state;
    auto& desktop = static_cast<platform::MemoryDesktop&>(*desktop_->windows);
    const platform::WindowHandle chat = OneChatForThreeStar(0);
    ChatAutoSend auto_send(state, *desktop_, *tasks_);
    auto_send.Send();  // automatic sending off: nothing
    QVERIFY(tasks_->WaitIdle(std::chrono::minutes(1)));
    QVERIFY(desktop.Keys().empty());
    state.ChangeGroupSend([](GroupSendData& d) { d.flags.auto_send = 1; });
    auto_send.Send();
    QVERIFY(tasks_->WaitIdle(std::chrono::minutes(1)));
    using Sent = platform::MemoryDesktop::Sent;
    QCOMPARE(desktop.SentLines(), (std::vector<Sent>{{chat, "三星块"}}));
    QTRY_COMPARE(SendLine(), U("群发完成：1 个会话收到全部 1 段内容"));
    QCOMPARE(StatusPart(0)->text(), SendLine());
    for (int part : {2, 4, 7, 8})  // period, number and countdown stay in view
      QVERIFY(!StatusPart(part)->isHidden());

    // 群发设置 lists the chat and shows 自动群发 ticked; 测试群发 sends the five texts.
    ClickToolbar("群发设置");
    QWidget* window = fixture_.window->ToolWindowOpen(ToolWindow::GroupSend);
    QVERIFY(window != nullptr);
    QTRY_COMPARE(window->findChild<QLabel*>(U("标签_会话状态"))->text(), U("找到 1 个聊天窗口"));
    QVERIFY(window->findChild<QCheckBox*>(U("选择框_自动群发"))->isChecked());
    QTest::mouseClick(window->findChild<QPushButton*>(U("按钮_测试发送")), Qt::LeftButton);
    QVERIFY(tasks_->WaitIdle(std::chrono::minutes(1)));
    // The two empty favourites texts and the empty advert go to no chat: pressing Return on
    // them would send whatever the user had typed there. The notice of an empty list is sent.
    QCOMPARE(
        desktop.SentLines(),
        (std::vector<Sent>{{chat, "三星块"}, {chat, "三星块"}, {chat, "\n重庆时时彩期 开奖号码为：【】"}}));
    QTRY_COMPARE(SendLine(), U("群发完成：1 个会话收到全部 2 段内容（3 段内容为空，未发送）"));
  }

  // While a send waits for the user (a modifier held), neither a click on 测试群发 nor the Space
  // that reaches the button starts another one: the window says so, and once the user lets go
  // exactly one send reaches the chat.
  void noSecondSendWhileOneRunsOrWaits() {
    auto& desktop = static_cast<platform::MemoryDesktop&>(*desktop_->windows);
    const platform::WindowHandle chat = OneChatForThreeStar(1);
    ClickToolbar("群发设置");
    QWidget* window = fixture_.window->ToolWindowOpen(ToolWindow::GroupSend);
    QVERIFY(window != nullptr);
    QTRY_COMPARE(window->findChild<QLabel*>(U("标签_会话状态"))->text(), U("找到 1 个聊天窗口"));
    auto* test = window->findChild<QPushButton*>(U("按钮_测试发送"));
    // the window opened with every text ticked: only the 三星 block is not empty
    desktop.SetModifierHeld(true);
    QTest::mouseClick(test, Qt::LeftButton);
    QTRY_VERIFY(desktop_->sends_open.load() == 1);
    QTest::mouseClick(test, Qt::LeftButton);
    test->setFocus();
    QTest::keyClick(test, Qt::Key_Space);
    QCOMPARE(desktop_->sends_open.load(), 1);
    QVERIFY(window->findChild<QLabel*>(U("标签_会话状态"))->text().startsWith(U("上一次群发还没有结束")));
    desktop.SetModifierHeld(false);
    QVERIFY(tasks_->WaitIdle(std::chrono::minutes(1)));
    using Sent = platform::MemoryDesktop::Sent;
    QCOMPARE(desktop.SentLines(),
             (std::vector<Sent>{{chat, "三星块"}, {chat, "\n重庆时时彩期 开奖号码为：【】"}}));
    QCOMPARE(desktop_->sends_open.load(), 0);
  }

  // Sends started on a worker thread (as the automatic one is) copy the send settings while
  // 加入群发程序 changes them on the window's thread: each reads a whole copy.
  void sendSettingsChangedWhileSendsStartAreReadWhole() {
    QTemporaryDir ini_folder;
    desktop_->settings_file = (ini_folder.path() + U("/lqycq.ini")).toStdString();
    auto& desktop = static_cast<platform::MemoryDesktop&>(*desktop_->windows);
    for (int i = 0; i < 12; ++i)
      desktop.AddWindow("Prog" + std::to_string(i), "窗口" + std::to_string(i), "prog" + std::to_string(i));
    ClickToolbar("群发设置");
    QWidget* window = fixture_.window->ToolWindowOpen(ToolWindow::GroupSend);
    QVERIFY(window != nullptr);
    auto* others = window->findChild<QComboBox*>(U("组合框_其他程序"));
    QTRY_VERIFY(others->count() >= 12);
    const int before = static_cast<int>(desktop_->Settings().programs.size());
    std::atomic<int> started{0};
    {
      std::jthread starter([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
          StartProgramSend(*fixture_.state, *desktop_, *tasks_).Wait(std::chrono::minutes(1));
          ++started;
        }
      });
      for (int i = 0; i < 12; ++i) {
        QTRY_COMPARE(others->count(), 12 - i);  // the programs not added yet, found anew
        others->setCurrentIndex(0);
        QTest::mouseClick(window->findChild<QPushButton*>(U("按钮_加入程序")), Qt::LeftButton);
        QTRY_COMPARE(static_cast<int>(desktop_->Settings().programs.size()), before + i + 1);
      }
    }
    QVERIFY(started.load() > 0);
    QVERIFY(tasks_->WaitIdle(std::chrono::minutes(1)));
  }

  void groupSendAdvertIsRecordOnesFieldWhateverRecordIsCurrent() {
    QVERIFY(database_.WriteFields(1, {{"广告信息", std::string("本店广告")}}));
    const std::string advert2 = database_.ReadText(2, "广告信息");
    database_.ReadText(30, "公式");  // another record current: the window still reads record 1
    ClickToolbar("群发设置");
    QWidget* window = fixture_.window->ToolWindowOpen(ToolWindow::GroupSend);
    QVERIFY(window != nullptr);
    auto* box = window->findChild<QPlainTextEdit*>(U("编辑框1"));
    QCOMPARE(box->toPlainText(), U("本店广告"));
    QCOMPARE(database_.CurrentRecord(), 1);
    box->setPlainText(U("新的广告\n第二行"));
    database_.ReadText(30, "公式");
    MessageBoxSeam::SetAutoAnswer(true);
    MessageBoxSeam::ClearShown();
    QTest::mouseClick(window->findChild<QPushButton*>(U("按钮_保存设置")), Qt::LeftButton);
    QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
    QCOMPARE(MessageBoxSeam::Shown()[0].text, U("设置成功,当前状态:取消群发!"));
    QCOMPARE(database_.CurrentRecord(), 1);
    QCOMPARE(database_.ReadText(1, "广告信息"), std::string("新的广告\n第二行"));
    QCOMPARE(database_.ReadText(2, "广告信息"), advert2);
  }
};

LQ_WINDOW_TEST_MAIN(ToolWindowsTest)
#include "tool_windows_test.moc"
