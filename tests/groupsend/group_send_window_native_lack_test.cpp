// GroupSendWindow on a Wayland session where X lists its chats and the compositor's native
// windows stay out of reach: the line says so beside the chats found, whole inside the window.
#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

#include "core/jobs/task_runner.h"
#include "orchestration/chat_discovery.h"
#include "platform/memory_desktop.h"
#include "ui/group_send/group_send_window.h"

using lq::platform::DesktopLack;
using lq::ui::GroupSendWindow;

class GroupSendWindowNativeLackTest : public QObject {
  Q_OBJECT

 private slots:
  // For each compositor's lack, with HexChat's channel under Xwayland: the chat is listed, the
  // line names the lack and its remedy, and it shows whole, above the rows below it, which move
  // down; the window's page holds them all.
  void theLineBesideXChatsSaysWhatTheCompositorLacksWhole() {
    for (DesktopLack lack : {DesktopLack::NoShellExtension, DesktopLack::NoKwinScripting,
                             DesktopLack::NoFakeInput, DesktopLack::Reachable}) {
      lq::platform::MemoryClipboard clipboard;
      lq::platform::MemoryDesktop desktop{&clipboard};
      desktop.AddWindow("Hexchat", "lqsender @ lqtest / #alpha - HexChat", "hexchat");
      lq::TaskRunner tasks;
      lq::GroupSendData data;
      lq::ui::GroupSendWindowContext context;
      context.desktop = &desktop;
      context.settings.programs = {"hexchat"};
      context.wayland_session = true;
      context.native_lack = lack;
      context.tasks = &tasks;
      context.read_send_data = [&data] { return data; };
      context.change_send_data = [&data](const std::function<void(lq::GroupSendData&)>& change) {
        change(data);
      };
      GroupSendWindow window(std::move(context));
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      const QString line = QStringLiteral("找到 1 个聊天窗口（") +
                           QString::fromStdString(lq::WaylandNote(lack)) + QStringLiteral("）");
      QTRY_COMPARE(window.findChild<QLabel*>(QStringLiteral("标签_会话状态"))->text(), line);
      QCOMPARE(window.findChild<QTreeWidget*>(QStringLiteral("列表框"))->topLevelItemCount(), 1);
      QCOMPARE(data.chat_handles.size(), std::size_t{1});
      if (lack == DesktopLack::NoShellExtension)
        QVERIFY(line.contains(QStringLiteral("gnome-extensions enable lqplan-legacy@lqplan.github.io")));

      auto* label = window.findChild<QLabel*>(QStringLiteral("标签_会话状态"));
      QVERIFY(label->height() >= label->heightForWidth(label->width()));
      const QRect shown = label->geometry();
      for (const char* name : {"标签_其他程序", "组合框_其他程序", "按钮_加入程序", "编辑框_上次群发"}) {
        auto* below = window.findChild<QWidget*>(QString::fromUtf8(name));
        QVERIFY2(below != nullptr, name);
        QVERIFY2(below->geometry().top() > shown.bottom(), name);
        QVERIFY2(below->parentWidget()->rect().contains(below->geometry()), name);
      }
      if (qEnvironmentVariableIsSet("LQ_SCREENSHOT_DIR") && lack == DesktopLack::NoShellExtension)
        window.grab().save(qEnvironmentVariable("LQ_SCREENSHOT_DIR") +
                           QStringLiteral("/group_send_no_extension_beside_x.png"));
    }
  }
};

QTEST_MAIN(GroupSendWindowNativeLackTest)
#include "group_send_window_native_lack_test.moc"
