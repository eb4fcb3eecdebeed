// 群发设置 while KWin refuses the program its fake input for want of a desktop entry: the
// button that writes the program's own entry, shown only to a copy that may write one, and what
// a click does with the user's folder of entries.
#include <QAbstractButton>
#include <QLabel>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/files/desktop_entry.h"
#include "core/jobs/task_runner.h"
#include "platform/memory_desktop.h"
#include "settings/temp_folder.h"
#include "ui/common/message_box.h"
#include "ui/group_send/group_send_window.h"

using lq::DesktopEntryWrite;
using lq::platform::DesktopLack;
using lq::ui::GroupSendWindow;
using lq::ui::MessageBoxSeam;

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An in-memory desktop that lacks `lack`, and the user's folder of entries in a folder of the
// test's own; `portable`: the window may write the entry there (as a copy no package installed).
struct Program {
  lq::platform::MemoryClipboard clipboard;
  lq::platform::MemoryDesktop desktop{&clipboard};
  lq::TaskRunner tasks;
  lq::test::TempFolder home;
  std::string folder = home.File("share/applications");
  std::string entry = lq::OwnDesktopEntry(
      Read(std::string(LQ_SOURCE_DIR) + "/resources/desktop/io.github.lqplan.lqplan.desktop"),
      "/home/u/便携/lqplan");

  lq::ui::GroupSendWindowContext Context(bool portable) {
    lq::ui::GroupSendWindowContext context;
    context.desktop = &desktop;
    context.wayland_session = true;
    context.tasks = &tasks;
    context.read_send_data = [] { return lq::GroupSendData{}; };
    context.change_send_data = [](const std::function<void(lq::GroupSendData&)>&) {};
    if (portable)
      context.write_desktop_entry = [this](bool replace) {
        return lq::WriteDesktopEntry(folder, entry, replace);
      };
    return context;
  }
  std::string Path() const { return folder + "/io.github.lqplan.lqplan.desktop"; }
};

QAbstractButton* Button(QWidget* window) {
  return window->findChild<QAbstractButton*>(QStringLiteral("按钮_写入桌面文件"));
}
QString Status(QWidget* window) {
  return window->findChild<QLabel*>(QStringLiteral("标签_会话状态"))->text();
}

}  // namespace

class GroupSendEntryWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    MessageBoxSeam::SetAutoAnswer(true);
    MessageBoxSeam::ClearShown();
  }

  // The button shows only where it helps: KWin refusing keys to a copy that may write its
  // entry. An installed copy (the package's entry is its own) and other lacks never see it.
  void showsTheButtonOnlyToAPortableCopyKwinRefusesKeys() {
    const struct {
      DesktopLack lack;
      bool portable;
      bool shown;
      const char* line_has;
    } cases[] = {
        {DesktopLack::NoFakeInput, true, true, "请点“为本程序写入桌面文件”，再关闭本程序后重新打开"},
        {DesktopLack::NoFakeInput, false, false, "请用软件包安装本程序后重新打开"},
        {DesktopLack::NoKwinScripting, true, false, "org.kde.kwin.Scripting"},
        {DesktopLack::Reachable, true, false, "未找到聊天窗口"},
    };
    for (const auto& c : cases) {
      Program program;
      program.desktop.SetLack(c.lack);
      GroupSendWindow window(program.Context(c.portable));
      window.show();
      QTRY_VERIFY2(Status(&window).contains(QString::fromUtf8(c.line_has)), qPrintable(Status(&window)));
      QCOMPARE(Button(&window)->isVisible(), c.shown);
      if (c.shown) {
        // Between the line and the other programs' row, each whole inside the window.
        auto* label = window.findChild<QLabel*>(QStringLiteral("标签_会话状态"));
        QVERIFY(Button(&window)->geometry().top() >= label->geometry().bottom());
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("标签_其他程序"))->geometry().top() >=
                Button(&window)->geometry().bottom());
      }
      QVERIFY(!std::filesystem::exists(program.folder));
    }
  }

  // A click writes the entry and says what is still needed; a second says it is there already.
  void aClickWritesTheEntryAndSaysToRestart() {
    Program program;
    program.desktop.SetLack(DesktopLack::NoFakeInput);
    GroupSendWindow window(program.Context(true));
    window.show();
    QTRY_VERIFY(Button(&window)->isVisible());
    QTest::mouseClick(Button(&window), Qt::LeftButton);
    const QString restart = QStringLiteral("：KWin 在本程序启动时读取它，请关闭本程序后重新打开");
    QCOMPARE(Status(&window),
             QStringLiteral("已写入桌面文件 ") + QString::fromStdString(program.Path()) + restart);
    QCOMPARE(Read(program.Path()), program.entry);
    QTest::mouseClick(Button(&window), Qt::LeftButton);
    QCOMPARE(Status(&window), QStringLiteral("桌面文件 ") + QString::fromStdString(program.Path()) +
                                  QStringLiteral(" 已写好") + restart);
    QVERIFY(MessageBoxSeam::Shown().empty());
  }

  // The user's own file in the entry's place is replaced only when they answer Yes.
  void aDifferentFileIsReplacedOnlyWhenTheUserSaysSo() {
    Program program;
    program.desktop.SetLack(DesktopLack::NoFakeInput);
    std::filesystem::create_directories(program.folder);
    const std::string mine = "[Desktop Entry]\nName=my own\nExec=/usr/local/bin/lqplan\n";
    std::ofstream(program.Path()) << mine;
    GroupSendWindow window(program.Context(true));
    window.show();
    QTRY_VERIFY(Button(&window)->isVisible());

    MessageBoxSeam::QueueAnswer(QMessageBox::No);
    QTest::mouseClick(Button(&window), Qt::LeftButton);
    QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
    QVERIFY(MessageBoxSeam::Shown().front().text.contains(QString::fromStdString(program.Path())));
    QCOMPARE(MessageBoxSeam::Shown().front().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(Read(program.Path()), mine);
    QCOMPARE(Status(&window), QStringLiteral("未写入桌面文件：") + QString::fromStdString(program.Path()) +
                                  QStringLiteral(" 保持原样"));

    MessageBoxSeam::QueueAnswer(QMessageBox::Yes);
    QTest::mouseClick(Button(&window), Qt::LeftButton);
    QCOMPARE(Read(program.Path()), program.entry);
    QVERIFY(Status(&window).startsWith(QStringLiteral("已写入桌面文件 ")));
  }

  // A folder that cannot be written: the line says so, and why.
  void aFailedWriteIsSaidWithItsReason() {
    Program program;
    program.desktop.SetLack(DesktopLack::NoFakeInput);
    std::ofstream(program.home.File("share")) << "a file where the folder would be";
    GroupSendWindow window(program.Context(true));
    window.show();
    QTRY_VERIFY(Button(&window)->isVisible());
    QTest::mouseClick(Button(&window), Qt::LeftButton);
    QCOMPARE(Status(&window), QStringLiteral("未能写入桌面文件 ") + QString::fromStdString(program.Path()) +
                                  QStringLiteral("，无法在文件夹中创建文件：文件夹不存在"));
  }
};

QTEST_MAIN(GroupSendEntryWindowTest)
#include "group_send_entry_window_test.moc"
