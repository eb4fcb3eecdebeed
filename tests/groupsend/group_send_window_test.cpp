// GroupSendWindow driven as a user would, over an in-memory desktop of chat windows.
#include "ui/group_send/group_send_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "core/jobs/task_runner.h"
#include "core/jobs/thread_start.h"
#include "fixed_send_inputs.h"
#include "orchestration/group_send.h"
#include "platform/memory_desktop.h"
#include "ui/common/message_box.h"
#include "ui/main_window/main_window.h"
#include "ui_main/window_fixture.h"

using lq::ChatHandleList;
using lq::GroupSendFlags;
using lq::platform::MemoryClipboard;
using lq::platform::MemoryDesktop;
using lq::platform::WindowHandle;
using lq::ui::GroupSendWindow;
using lq::ui::MessageBoxSeam;
using lq::ui::MessageIcon;

// Drives GroupSendWindow through the object names of its child controls. Each test builds its own
// Program, so no flags, chats or advert carry from one test to the next.
class GroupSendWindowTest : public QObject {
  Q_OBJECT

 private:
  // The program state the window works on, and a settings record that can refuse writes.
  struct Program {
    // The clipboard is declared before the desktop because members are built in declaration order,
    // and the desktop takes the clipboard's address at construction.
    MemoryClipboard clipboard;
    MemoryDesktop desktop{&clipboard};
    ChatHandleList chats;
    GroupSendFlags flags;
    std::string suffix;
    std::string last_report;
    // The stored advert record. Opening a window reads it into 编辑框1, and the tests show it also
    // becomes the suffix there.
    std::string stored_advert = "加群 12345";
    // When set, write_advert refuses and leaves stored_advert as it was. The window then shows its
    // 保存失败 warning.
    bool write_fails = false;
    // Counts the calls to send_to_chats, whether or not anything was pasted.
    int sends = 0;
    // Handed to every SendToChats call; no test here cancels it.
    lq::CancelToken cancel;
    // Runs the chat discovery off the window's thread. Tests wait on it with WaitIdle, and
    // Shutdown makes it refuse new tasks.
    lq::TaskRunner tasks;

    // Builds a new context on each call. Every closure captures this, so the Program must outlive
    // each window made from it. A closure run after its window is gone still works on the
    // Program's current fields.
    lq::ui::GroupSendWindowContext Context() {
      return {
          .desktop = &desktop,
          .settings = {},
          .wayland_session = false,
          .desktop_problem = {},
          .tasks = &tasks,
          .read_send_data =
              [this] {
                // Hands the window the current flags, chats, suffix and last report, leaving the
                // fourth field empty.
                return lq::GroupSendData{flags, chats, suffix, {}, last_report};
              },
          .change_send_data =
              [this](const std::function<void(lq::GroupSendData&)>& change) {
                // Only flags, chat handles and suffix go into the record the window changes, and
                // only those three are copied back. Anything else the change sets on the record is
                // dropped.
                lq::GroupSendData data{flags, chats, suffix};
                change(data);
                flags = data.flags;
                chats = data.chat_handles;
                suffix = data.suffix_text;
              },
          .read_advert = [this] { return stored_advert; },
          .write_advert =
              [this](const std::string& text) {
                // A refused write returns false before storing, so stored_advert keeps its old
                // text.
                if (write_fails) return false;
                stored_advert = text;
                return true;
              },
          .send_to_chats =
              [this] {
                // The count goes up before the send. The send reads flags, chats and suffix as
                // they are at the moment of the call, not as they were when the context was built.
                // It always returns true.
                ++sends;
                lq::SendToChats(lq::test::FixedSendInputs(flags, chats, suffix), desktop, clipboard, {},
                                cancel);
                return true;
              },
      };
    }
    // Chats default to the "QQ" program. A window whose title is "QQ" is that program's main
    // window, and the first test shows it is not listed.
    WindowHandle AddChat(const std::string& title, const std::string& program = "QQ") {
      return desktop.AddWindow(program, title);
    }
  };

  // Stops the test with a message naming the missing control, rather than letting it crash on a
  // null pointer.
  template <typename T>
  static T* Find(QWidget* window, const char* name) {
    T* child = window->findChild<T*>(QString::fromUtf8(name));
    if (!child) qFatal("no control %s", name);
    return child;
  }
  // One string per row: the text of column 0, a bar, then column 1, as in "好友A|QQ" for a chat
  // titled 好友A of program QQ.
  static QStringList Rows(QWidget* window) {
    QStringList rows;
    auto* list = Find<QTreeWidget>(window, "列表框");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      rows << list->topLevelItem(i)->text(0) + QStringLiteral("|") + list->topLevelItem(i)->text(1);
    }
    return rows;
  }
  // Works for check boxes and push buttons alike, since both are QAbstractButton.
  static void Click(QWidget* window, const char* name) {
    QTest::mouseClick(Find<QAbstractButton>(window, name), Qt::LeftButton);
  }
  // A negative row aims 10 px from the left and 5 px above the viewport's bottom edge, below the
  // last row of these short lists. The single click first selects the row under the point, and
  // then the double-click acts on that selection.
  static void DoubleClickRow(QWidget* window, int row) {
    auto* list = Find<QTreeWidget>(window, "列表框");
    const QPoint at = row < 0 ? QPoint(10, list->viewport()->height() - 5)
                              : list->visualItemRect(list->topLevelItem(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }
  // Keeps only the pasted texts, in order, without the window each went to.
  static std::vector<std::string> Pasted(const MemoryDesktop& desktop) {
    std::vector<std::string> texts;
    for (const auto& sent : desktop.SentLines()) texts.push_back(sent.text);
    return texts;
  }
  static QString Status(QWidget* window) { return Find<QLabel>(window, "标签_会话状态")->text(); }

 private slots:
  // Runs before each test slot. Auto-answering keeps any message box from blocking, and clearing
  // the record means Shown() holds only this test's boxes.
  void init() {
    MessageBoxSeam::SetAutoAnswer(true);
    MessageBoxSeam::ClearShown();
  }

  // Opening lists only the two chat windows and skips QQ's main window. It sets the five text
  // flags to 1, leaves auto_send at its default 0, and copies the stored advert into the suffix.
  void opensWithItsControlsAndSetsAllTextFlags() {
    Program program;
    program.AddChat("好友A");
    program.AddChat("QQ");  // the program's own main window
    program.AddChat("me @ n / #b - HexChat", "Hexchat");
    GroupSendWindow window(program.Context());

    QCOMPARE(window.windowTitle(), QStringLiteral("群发设置=蓝晴雨"));
    QCOMPARE(window.size(), QSize(366, 656));
    QCOMPARE(Find<QGroupBox>(&window, "分组框1")->title(), QStringLiteral("群发名单"));
    QCOMPARE(Find<QGroupBox>(&window, "分组框2")->title(), QStringLiteral("广告词句"));
    QCOMPARE(Find<QLabel>(&window, "透明标签1")->text(), QStringLiteral("双击取消不要发送的窗口！"));
    auto* notice = Find<QLabel>(&window, "透明标签4");
    QCOMPARE(notice->text(), QStringLiteral("如出现群发过多，请在方案计划搜藏夹打钩选择去掉即可！"));
    QVERIFY(notice->font().bold());
    auto* list = Find<QTreeWidget>(&window, "列表框");
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("会话"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("类型"));
    QCOMPARE(list->columnWidth(0), 180);
    QCOMPARE(list->columnWidth(1), 80);
    // Each check box's object name, its label and whether it opens ticked. Only 自动群发 opens
    // unticked, because it mirrors auto_send.
    const struct {
      const char* name;
      const char* text;
      bool ticked;
    } boxes[] = {{"选择框_三星计划", "三星", true},   {"选择框_二星计划", "二星", true},
                 {"选择框_定位计划", "定位", true},   {"选择框_提示号码", "开奖号码", true},
                 {"选择框_后缀提示", "广告词", true}, {"选择框_自动群发", "自动群发", false}};
    for (const auto& box : boxes) {
      auto* check = Find<QCheckBox>(&window, box.name);
      QCOMPARE(check->text(), QString::fromUtf8(box.text));
      QCOMPARE(check->isChecked(), box.ticked);
    }
    QCOMPARE(Find<QPushButton>(&window, "按钮_刷新")->text(), QStringLiteral("刷新"));
    QCOMPARE(Find<QPushButton>(&window, "按钮_测试发送")->text(), QStringLiteral("测试群发"));
    QCOMPARE(Find<QPushButton>(&window, "按钮_保存设置")->text(), QStringLiteral("保存设置"));

    QCOMPARE(Find<QPlainTextEdit>(&window, "编辑框1")->toPlainText(), QStringLiteral("加群 12345"));
    // QTRY, because the rows come from the discovery thread through the event loop and are not yet
    // there right after construction.
    QTRY_COMPARE(Rows(&window),
                 (QStringList{QStringLiteral("好友A|QQ"), QStringLiteral("me @ n / #b - HexChat|Hexchat")}));
    QCOMPARE(program.chats.size(), std::size_t{2});
    QCOMPARE(Status(&window), QStringLiteral("找到 2 个聊天窗口"));
    QVERIFY(
        (program.flags ==
         GroupSendFlags{
             .auto_send = 0, .three_star = 1, .two_star = 1, .position = 1, .draw_notice = 1, .suffix = 1}));
    QCOMPARE(program.suffix, std::string("加群 12345"));
  }

  // The last send's line and each chat it skipped, with why, can be read whole in the window:
  // the box scrolls and lies inside the window.
  void showsTheLastSendWithEachSkippedChat() {
    Program program;
    // One of two chats got all five texts and five skips were counted as Switched.
    // SendReportDetails turns this into the stored last-report text, whose first line the window
    // shows after 上次.
    lq::GroupSendReport report{.chats = 2, .texts = 5, .complete = 1, .skips = 5};
    report.skips_by_reason[static_cast<int>(lq::ChatSkip::Switched)] = 5;
    report.skipped_chats = {{"群B", {lq::ChatSkip::Switched}, false}};
    program.last_report = lq::SendReportDetails(report);
    GroupSendWindow window(program.Context());
    auto* last = Find<QPlainTextEdit>(&window, "编辑框_上次群发");
    QVERIFY(last->isReadOnly());
    QCOMPARE(last->toPlainText(), QStringLiteral("上次") + QString::fromStdString(program.last_report));
    QVERIFY(last->toPlainText().startsWith(QStringLiteral("上次群发完成：1 个会话收到全部 5 段内容")));
    QVERIFY(last->toPlainText().contains(QStringLiteral("\n跳过 “群B”：会话已切换")));
    // The box must lie wholly inside the window's rectangle, so the whole report can be read by
    // scrolling.
    QVERIFY(window.rect().contains(last->geometry()));
  }

  // A Wayland compositor that offers no means of reaching its windows, and no Xwayland: the
  // line says what it lacks and what to do, whole in its tool tip.
  void saysWhatTheCompositorLacks() {
    Program program;
    // A desktop that cannot list native windows and has no Xwayland chats, so discovery finds
    // nothing.
    program.desktop.SetLack(lq::platform::DesktopLack::NoNativeWindowList);
    GroupSendWindow window(program.Context());
    window.show();
    const QString line = QStringLiteral(
        "未找到聊天窗口：混成器不提供列出与激活其他程序窗口的手段，原生 Wayland 程序无法送达；请改用 X11 "
        "会话或 sway、KWin、GNOME 会话，或让聊天程序在 XWayland 下运行");
    QTRY_COMPARE(Status(&window), line);
    // The tool tip carries the same full line, so it can be read whole even if the label cuts it.
    QCOMPARE(Find<QLabel>(&window, "标签_会话状态")->toolTip(), line);
  }

  // KWin that grants no fake input (the program's desktop entry is not installed), and no
  // Xwayland: the line names what is missing and what to do, whole inside the window, which
  // grows to hold it.
  void saysWhatKwinLacksWithoutTheDesktopEntry() {
    Program program;
    program.desktop.SetLack(lq::platform::DesktopLack::NoFakeInput);
    GroupSendWindow window(program.Context());
    window.show();
    const QString line = QStringLiteral(
        "未找到聊天窗口：KWin 不准本程序按键（org_kde_kwin_fake_input，须装有本程序的桌面文件）；"
        "请用软件包安装本程序后重新打开，或让聊天程序在 XWayland 下运行");
    QTRY_COMPARE(Status(&window), line);
    auto* label = Find<QLabel>(&window, "标签_会话状态");
    // The label is at least as tall as its wrapped text needs at its width, so no line of the
    // message is cut off.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    QVERIFY(window.rect().contains(label->geometry()));
    if (qEnvironmentVariableIsSet("LQ_SCREENSHOT_DIR"))
      window.grab().save(qEnvironmentVariable("LQ_SCREENSHOT_DIR") +
                         QStringLiteral("/group_send_kwin_lack.png"));
  }

  // With auto_send 1 and every text flag 0, opening sets the five text flags back to 1 and keeps
  // auto_send at 1. The 自动群发 box shows it ticked.
  void openingShowsAutomaticSendingWithoutChangingIt() {
    Program program;
    program.flags = {
        .auto_send = 1, .three_star = 0, .two_star = 0, .position = 0, .draw_notice = 0, .suffix = 0};
    GroupSendWindow window(program.Context());
    QVERIFY(Find<QCheckBox>(&window, "选择框_自动群发")->isChecked());
    QVERIFY(
        (program.flags ==
         GroupSendFlags{
             .auto_send = 1, .three_star = 1, .two_star = 1, .position = 1, .draw_notice = 1, .suffix = 1}));
  }

  void saveWithAutomaticSendingTicked() {
    Program program;
    program.AddChat("好友A");
    // Built on the heap with WA_DeleteOnClose, so the close that the save triggers deletes it. The
    // QPointer becomes null at that point.
    auto* window = new GroupSendWindow(program.Context());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QPointer<GroupSendWindow> alive(window);
    QTRY_COMPARE(program.chats.size(), std::size_t{1});
    // Unticks 二星, 定位 and 广告词 before ticking 自动群发. The saved flags below show the unticked three as
    // 0.
    for (const char* name : {"选择框_二星计划", "选择框_定位计划", "选择框_后缀提示"}) Click(window, name);
    Click(window, "选择框_自动群发");
    Find<QPlainTextEdit>(window, "编辑框1")->setPlainText(QStringLiteral("新广告"));
    Click(window, "按钮_保存设置");

    QCOMPARE(program.stored_advert, std::string("新广告"));
    QVERIFY(
        (program.flags ==
         GroupSendFlags{
             .auto_send = 1, .three_star = 1, .two_star = 0, .position = 0, .draw_notice = 1, .suffix = 0}));
    // With 广告词 unticked, the suffix keeps the text taken at opening, though the advert record now
    // holds the new text.
    QCOMPARE(program.suffix, std::string("加群 12345"));  // kept: its box was unticked
    QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
    QCOMPARE(MessageBoxSeam::Shown()[0].text, QStringLiteral("设置成功,当前状态:群发计划!"));
    QCOMPARE(MessageBoxSeam::Shown()[0].caption, QStringLiteral("群发设置"));
    QVERIFY(MessageBoxSeam::Shown()[0].icon == MessageIcon::Information);
    QTRY_VERIFY(alive.isNull());  // the save closes the window

    // The next automatic send pastes only the 三星 text and the draw notice.
    program.Context().send_to_chats();
    QCOMPARE(Pasted(program.desktop),
             (std::vector<std::string>{"三星", "\n重庆时时彩180412023期 开奖号码为：【12345】"}));
  }

  // Saving with 自动群发 unticked keeps every flag the opening set, even for the 三星 box unticked
  // afterwards. Opening had already replaced the old suffix "old" with the record's advert, and
  // this save does not change it. The advert record still takes the new text.
  void saveWithAutomaticSendingUntickedKeepsTheTextFlags() {
    Program program;
    program.flags.auto_send = 1;
    program.suffix = "old";
    GroupSendWindow window(program.Context());  // sets the five flags to 1, the suffix from the record
    Click(&window, "选择框_自动群发");          // untick
    Click(&window, "选择框_三星计划");
    Find<QPlainTextEdit>(&window, "编辑框1")->setPlainText(QStringLiteral("只存不发"));
    Click(&window, "按钮_保存设置");
    QVERIFY(
        (program.flags ==
         GroupSendFlags{
             .auto_send = 0, .three_star = 1, .two_star = 1, .position = 1, .draw_notice = 1, .suffix = 1}));
    QCOMPARE(program.suffix, std::string("加群 12345"));
    QCOMPARE(program.stored_advert, std::string("只存不发"));
    QCOMPARE(MessageBoxSeam::Shown().back().text, QStringLiteral("设置成功,当前状态:取消群发!"));
  }

  // A refused advert write shows its warning first. The save still goes on to set the flags and
  // show the success box, so two boxes are shown.
  void failedAdvertWriteIsReportedAndTheFlagsStillSet() {
    Program program;
    program.write_fails = true;
    GroupSendWindow window(program.Context());
    Click(&window, "选择框_自动群发");
    Click(&window, "按钮_保存设置");
    QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{2});
    QCOMPARE(MessageBoxSeam::Shown()[0].text, QStringLiteral("保存失败！"));
    QCOMPARE(MessageBoxSeam::Shown()[0].caption, QStringLiteral("群发设置"));
    QVERIFY(MessageBoxSeam::Shown()[0].icon == MessageIcon::Warning);
    QCOMPARE(MessageBoxSeam::Shown()[1].text, QStringLiteral("设置成功,当前状态:群发计划!"));
    QCOMPARE(program.flags.auto_send, 1);
  }

  // 测试群发 looks only at the 自动群发 box. Unticked, it sends nothing and shows an icon-less info box.
  // Ticked, it sends once with the flags as opening set them, even though flags.auto_send stays 0
  // and 三星 was unticked. All five texts go out, 三星 first and the advert last.
  void testSendLooksAtTheCheckBoxAndUsesTheFlagsAsSet() {
    Program program;
    program.AddChat("好友A");
    GroupSendWindow window(program.Context());
    QTRY_COMPARE(program.chats.size(), std::size_t{1});
    Click(&window, "按钮_测试发送");
    QCOMPARE(program.sends, 0);
    QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
    QCOMPARE(MessageBoxSeam::Shown()[0].text, QStringLiteral("测试群发请把自动群发勾选！"));
    QCOMPARE(MessageBoxSeam::Shown()[0].caption, QStringLiteral("信息："));
    QVERIFY(MessageBoxSeam::Shown()[0].icon == MessageIcon::None);

    Click(&window, "选择框_三星计划");  // unticked, but the flag stays as the opening set it
    Click(&window, "选择框_自动群发");
    Click(&window, "按钮_测试发送");
    QCOMPARE(program.sends, 1);
    QCOMPARE(program.flags.auto_send, 0);  // the test send does not look at flags.auto_send
    const auto pasted = Pasted(program.desktop);
    QCOMPARE(pasted.size(), std::size_t{5});
    QCOMPARE(pasted.front(), std::string("三星"));
    QCOMPARE(pasted.back(), std::string("加群 12345"));
  }

  // The discovery runs off the window's thread: the window answers meanwhile, and a chat
  // dropped by a double-click while it runs stays out of the list it brings.
  void discoveryRunsBesideTheWindow() {
    Program program;
    const WindowHandle a = program.AddChat("好友A");
    const WindowHandle b = program.AddChat("好友B");
    GroupSendWindow window(program.Context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Waits for the opening discovery to fill both chats before refreshing.
    QTRY_COMPARE(program.chats, (ChatHandleList{a, b}));
    // 刷新, and a double-click before its list comes.
    Click(&window, "按钮_刷新");
    // Drops the first chat while the refresh is still running. After the runner goes idle, the
    // refreshed list must still leave that chat out.
    DoubleClickRow(&window, 0);
    QVERIFY(program.tasks.WaitIdle(std::chrono::minutes(1)));
    QTRY_COMPARE(Rows(&window), (QStringList{QStringLiteral("好友B|QQ")}));
    QCOMPARE(program.chats, (ChatHandleList{b}));
  }

  // When the discovery cannot start (no thread to be had) the window says so and stays
  // usable; the next 刷新 finds the chats.
  void aDiscoveryThatCannotStartIsReported() {
    Program program;
    const WindowHandle a = program.AddChat("好友A");
    // Returns the fault hook that was in place. Restoring it right after construction makes only
    // the opening discovery fail to start, while the later 刷新 starts normally.
    auto previous = lq::SetThreadStartFault([] { return true; });
    GroupSendWindow window(program.Context());
    lq::SetThreadStartFault(previous);
    QCOMPARE(Status(&window),
             QStringLiteral("无法开始查找聊天窗口（系统没有可用的线程），请稍后点“刷新”再试"));
    QVERIFY(Rows(&window).isEmpty());
    Click(&window, "选择框_三星计划");
    QVERIFY(!Find<QCheckBox>(&window, "选择框_三星计划")->isChecked());
    Click(&window, "按钮_刷新");
    QTRY_COMPARE(Rows(&window), (QStringList{QStringLiteral("好友A|QQ")}));
    QCOMPARE(program.chats, (ChatHandleList{a}));

    // A runner that takes no more tasks (the program is ending): the same line.
    program.tasks.Shutdown();
    Click(&window, "按钮_刷新");
    QCOMPARE(Status(&window),
             QStringLiteral("无法开始查找聊天窗口（系统没有可用的线程），请稍后点“刷新”再试"));
    QCOMPARE(Rows(&window), (QStringList{QStringLiteral("好友A|QQ")}));
  }

  void theLineSaysWhyNoChatIsFound() {
    Program program;
    // The only window is titled "QQ", so no chat is found. The line gives the count of windows
    // looked at and where skip_titles can be changed.
    program.AddChat("QQ");
    GroupSendWindow window(program.Context());
    QTRY_COMPARE(Status(&window),
                 QStringLiteral("未找到聊天窗口：QQ、WeChat、com.alibabainc.dingtalk 等 9 个程序的 1 "
                                "个窗口都不是会话窗口（在 lqycq.ini 的 [group_send] skip_titles 中修改）"));
    auto context = program.Context();
    // With a desktop problem the line is shown at once, with no QTRY, and no discovery result
    // replaces it.
    context.desktop_problem = "剪贴板的线程无法启动";
    GroupSendWindow broken(context);
    QCOMPARE(Status(&broken), QStringLiteral("无法查找聊天窗口：剪贴板的线程无法启动"));
    // On a Wayland session the line says what such a session reaches, whatever it says first.
    context.wayland_session = true;
    GroupSendWindow on_wayland(context);
    QCOMPARE(Status(&on_wayland), QStringLiteral("无法查找聊天窗口：剪贴板的线程无法启动（") +
                                      QString::fromStdString(lq::WaylandNote()) + QStringLiteral("）"));
    auto found = program.Context();
    found.wayland_session = true;
    // With a settings file given, the line names its full path in place of the bare lqycq.ini.
    found.settings_file = "/home/user/.config/lqplan/lqycq.ini";
    GroupSendWindow found_on_wayland(found);
    QTRY_COMPARE(
        Status(&found_on_wayland),
        QStringLiteral("未找到聊天窗口：QQ、WeChat、com.alibabainc.dingtalk 等 9 个程序的 1 "
                       "个窗口都不是会话窗口（在 /home/user/.config/lqplan/lqycq.ini 的 [group_send] "
                       "skip_titles 中修改）（") +
            QString::fromStdString(lq::WaylandNote()) + QStringLiteral("）"));
    // Every other line about the chats too: a discovery under way, and one that cannot start.
    const QString note =
        QStringLiteral("（") + QString::fromStdString(lq::WaylandNote()) + QStringLiteral("）");
    // (the discovery's list comes through the window's event loop, which has not run yet)
    GroupSendWindow searching(found);
    // Read right after construction, before the event loop has delivered a discovery result, so it
    // shows the searching line with the note.
    const QString searching_line = Status(&searching);
    auto previous = lq::SetThreadStartFault([] { return true; });
    GroupSendWindow no_thread(found);
    lq::SetThreadStartFault(previous);
    QCOMPARE(searching_line, QStringLiteral("正在查找聊天窗口…") + note);
    QCOMPARE(Status(&no_thread),
             QStringLiteral("无法开始查找聊天窗口（系统没有可用的线程），请稍后点“刷新”再试") + note);
  }

  // The programs of the other windows are offered with a title each; a click adds the chosen
  // one to the chat programs (through the program's writer), and its windows are chats at once.
  void otherProgramsAreOfferedAndOneIsAddedWithAClick() {
    Program program;
    program.AddChat("me @ n / #b - HexChat", "Hexchat");
    program.desktop.AddWindow("LqChat", "计划群", "lqchat");
    program.desktop.AddWindow("XTerm", "user@host: ~", "xterm");
    std::vector<std::string> added;
    bool refuse = true;
    auto context = program.Context();
    context.settings_file = "/tmp/x/lqycq.ini";
    // Refuses with an error text while refuse is set. The window prefixes that text with 未能加入 and
    // leaves the offered programs unchanged.
    context.add_program = [&](const std::string& name, std::string* error) {
      if (refuse) {
        *error = "无法写入 /tmp/x/lqycq.ini：权限不够";
        return false;
      }
      added.push_back(name);
      return true;
    };
    GroupSendWindow window(context);
    QTRY_COMPARE(Rows(&window), QStringList{QStringLiteral("me @ n / #b - HexChat|Hexchat")});
    auto* others = Find<QComboBox>(&window, "组合框_其他程序");
    QTRY_COMPARE(others->count(), 2);
    // Each program with the title of one of its windows, whole where the box has room.
    QCOMPARE(others->itemText(0), QStringLiteral("LqChat（计划群）"));
    QCOMPARE(others->itemText(1), QStringLiteral("XTerm（user@host: ~）"));
    QCOMPARE(others->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("XTerm（user@host: ~）"));
    // The first entry fits within the box's width less 20 px, so short titles are shown whole.
    QVERIFY(others->fontMetrics().horizontalAdvance(others->itemText(0)) < others->width() - 20);
    others->setCurrentIndex(0);

    // A file that cannot be written: said, nothing added.
    Click(&window, "按钮_加入程序");
    QCOMPARE(Status(&window), QStringLiteral("未能加入：无法写入 /tmp/x/lqycq.ini：权限不够"));
    QCOMPARE(others->count(), 2);
    QVERIFY(added.empty());

    refuse = false;
    Click(&window, "按钮_加入程序");
    // Once the program is added, its window appears as a chat after the existing one. The box
    // offers only XTerm, and the item's data holds the program name. The line reports where the
    // program was added.
    QCOMPARE(added, std::vector<std::string>{"LqChat"});
    QTRY_COMPARE(Rows(&window), (QStringList{QStringLiteral("me @ n / #b - HexChat|Hexchat"),
                                             QStringLiteral("计划群|LqChat")}));
    QCOMPARE(others->count(), 1);
    QCOMPARE(others->itemData(0).toString(), QStringLiteral("XTerm"));
    QCOMPARE(Status(&window),
             QStringLiteral("找到 2 个聊天窗口；已把 LqChat 加入 /tmp/x/lqycq.ini 的 [group_send] programs"));
    auto* status = Find<QLabel>(&window, "标签_会话状态");
    QVERIFY(status->heightForWidth(status->width()) <= status->height());

    // A title longer than the box: shortened in the box, whole in its tool tip.
    program.desktop.AddWindow(
        "Gedit", std::string(30, 'x') + "计划群的很长很长的窗口标题" + std::string(30, 'y'), "gedit");
    Click(&window, "按钮_刷新");
    QTRY_COMPARE(others->count(), 2);
    QVERIFY(others->itemText(1).contains(QChar(0x2026)));
    QVERIFY(others->fontMetrics().horizontalAdvance(others->itemText(1)) <= others->width() - 28);
    QVERIFY(others->itemData(1, Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("计划群的很长很长的窗口标题")));
  }

  void doubleClickDropsTheChatOfTheSelectedRowOnly() {
    Program program;
    const WindowHandle a = program.AddChat("好友A");
    program.AddChat("好友B");
    const WindowHandle c = program.AddChat("好友C");
    GroupSendWindow window(program.Context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(Rows(&window).size(), 3);
    // Row 1 is 好友B, so only that chat's handle leaves program.chats and the list.
    DoubleClickRow(&window, 1);
    QCOMPARE(program.chats, (ChatHandleList{a, c}));
    QCOMPARE(Rows(&window), (QStringList{QStringLiteral("好友A|QQ"), QStringLiteral("好友C|QQ")}));

    DoubleClickRow(&window, -1);  // on the empty area below the rows: nothing is selected
    QCOMPARE(program.chats, (ChatHandleList{a, c}));
    QCOMPARE(Rows(&window).size(), 2);

    // The dropped chat comes back at the next refresh, after the others.
    Click(&window, "按钮_刷新");
    // A refresh keeps the chats it already has in their order and appends those found anew. That
    // puts the dropped 好友B last.
    QTRY_COMPARE(Rows(&window), (QStringList{QStringLiteral("好友A|QQ"), QStringLiteral("好友C|QQ"),
                                             QStringLiteral("好友B|QQ")}));
  }

  void refreshPrunesClosedChats() {
    Program program;
    const WindowHandle a = program.AddChat("好友A");
    const WindowHandle b = program.AddChat("好友B");
    GroupSendWindow window(program.Context());
    QTRY_COMPARE(program.chats, (ChatHandleList{a, b}));
    // Closing 好友A and adding 好友D before 刷新. The refresh must drop the closed handle and append the
    // new one.
    program.desktop.Close(a);
    const WindowHandle d = program.AddChat("好友D");
    Click(&window, "按钮_刷新");
    QTRY_COMPARE(program.chats, (ChatHandleList{b, d}));
    QCOMPARE(Rows(&window), (QStringList{QStringLiteral("好友B|QQ"), QStringLiteral("好友D|QQ")}));
  }

  void openTwiceBringsTheSameWindowAndReopeningStartsAfresh() {
    Program program;
    lq::ui::test::WindowFixture main;
    main.Open();
    // The toolbar's "群发设置" opens the window through the main window, as in the program.
    main.window->SetToolWindowFactory(lq::ui::ToolWindow::GroupSend, [&program](QWidget*) -> QWidget* {
      return new GroupSendWindow(program.Context());
    });
    auto open = [&main] {
      lq::ui::test::ClickToolbarButton(*main.window, "群发设置");
      return qobject_cast<GroupSendWindow*>(main.window->ToolWindowOpen(lq::ui::ToolWindow::GroupSend));
    };
    GroupSendWindow* first = open();
    QVERIFY(first != nullptr);
    QVERIFY(first->isVisible());
    // The window opens top-level, with no parent.
    QVERIFY(first->parentWidget() == nullptr);
    Click(first, "选择框_三星计划");
    first->showMinimized();
    // A second toolbar click returns the same window, brought back from minimized, with its
    // unsaved unticked 三星 box intact.
    QCOMPARE(open(), first);
    QVERIFY(!first->isMinimized());
    QVERIFY(!Find<QCheckBox>(first, "选择框_三星计划")->isChecked());  // keeps what it shows

    Click(first, "选择框_自动群发");
    Click(first, "按钮_保存设置");
    QPointer<GroupSendWindow> closed(first);
    QTRY_VERIFY(closed.isNull());
    // The save with 自动群发 ticked stores three_star 0, then closes and deletes the window.
    QCOMPARE(program.flags.three_star, 0);

    GroupSendWindow* second = open();
    QVERIFY(second != nullptr);
    // A new window is built. Opening sets the text flags to 1 again, so 三星 shows ticked, and 自动群发
    // shows the saved auto_send of 1.
    QVERIFY(Find<QCheckBox>(second, "选择框_三星计划")->isChecked());
    QVERIFY(Find<QCheckBox>(second, "选择框_自动群发")->isChecked());
    QCOMPARE(program.flags.three_star, 1);
    second->close();
    main.Close();
  }
};

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(GroupSendWindowTest)
#include "group_send_window_test.moc"
