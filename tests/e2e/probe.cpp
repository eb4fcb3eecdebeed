// Loaded into the real program with LD_PRELOAD by the end-to-end test: once the application
// object exists it looks at the main window every 200 ms and writes what it shows (the draw
// list, the status bar's period and number, the plan boxes, the update timer, an open question box,
// the main window's X window, the rows of 群发设置's chat list, the texts a group send takes,
// every part of the status bar, the window that has the keyboard) and the names of the visible
// top-level windows into the file named by LQ_E2E_REPORT. It changes nothing in the program by
// itself; it acts as a user only on a command the test leaves in LQ_E2E_REPORT + ".command":
//   close  asks the main window to close (its close box)
//   menu-exit, toolbar-exit  trigger the menu item "退出软件" / the toolbar button "退出系统"
//   yes    clicks "Yes" in the open question box, and reports the monotonic time of the click
//   ok     clicks "OK" in the open message box
//   action T       triggers the main window's menu item or toolbar button whose text is T
//   click P        clicks the first button or check box whose name begins with P, looked for
//                  in the main window first, then in the other visible windows
//   close-window N closes the window named N
//   select C I     chooses item I of the main window's combo box named C, as a user does
//   click-exact N  clicks the button or check box named N, in whichever visible window holds it
//   set-text N T  puts the text T (\n for a line end) into the edit box (or line box) named N
//                 of a visible window, as typed
// The bet calculator's process (lqplan-calculator) reports into LQ_E2E_REPORT + ".calculator"
// and takes its commands from that + ".command"; a browser box 超文本浏览框1 is reported with its
// page's title, and "titled <ns>" (CLOCK_MONOTONIC) when that title first came in; the program's
// report says "acted <ns>" when the probe last triggered an action.
// The combo boxes named (comma-separated) in LQ_E2E_COMBOS are reported with their current
// index, and the download window's two labels while it shows. The controls named in
// LQ_E2E_PLACES (an objectName, or the text of a toolbar button) are reported, while they show,
// as "place <name> <X window of their top-level window> <x> <y> <width> <height>", x and y
// inside that window, for a test that clicks them as a user does.
// With LQ_E2E_BRIEF=1 the report lists the draw list's top row only (and its row count), so that
// looking at a list of 100,000 rows does not itself keep the window busy.
#include <time.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>

namespace {

QString g_answered;  // "answered <ns>" once the probe has clicked Yes
QString g_acted;     // "acted <ns>" when the probe last triggered an action
QString g_titled;    // "titled <ns>" when the calculator's page title came in

QWidget* MainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("MainWindow")) return w;
  return nullptr;
}

QMessageBox* OpenQuestion() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) return box;
  return nullptr;
}

long long MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// Triggers the main window's action with the text `text`, queued, so a box it opens does not
// hold up the probe.
void TriggerAction(const QString& text) {
  if (QWidget* main = MainWindow()) {
    for (QAction* action : main->findChildren<QAction*>()) {
      if (action->text() == text) {
        QMetaObject::invokeMethod(
            action,
            [action] {
              g_acted = QStringLiteral("acted %1\n").arg(MonotonicNs());
              action->trigger();
            },
            Qt::QueuedConnection);
        return;
      }
    }
  }
}

// In the calculator's process: notes when the page's title first comes in (the page parsed and
// committed to the box), looked at every 5 ms from the start.
void WatchPageTitle() {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [timer] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      QWidget* page = w->findChild<QWidget*>(QStringLiteral("超文本浏览框1"));
      if (page == nullptr || page->property("title").toString().isEmpty() ||
          page->property("title").toString().startsWith(QLatin1String("data:")))
        continue;
      g_titled = QStringLiteral("titled %1\n").arg(MonotonicNs());
      timer->stop();
      return;
    }
  });
  timer->start(5);
}

// Clicks, queued, the first button or check box whose name begins with `prefix`: the main
// window's first, then those of the other visible windows.
void ClickButton(const QString& prefix) {
  QList<QWidget*> windows = QApplication::topLevelWidgets();
  std::stable_partition(windows.begin(), windows.end(), [](QWidget* w) { return w == MainWindow(); });
  for (QWidget* w : windows) {
    if (!w->isVisible()) continue;
    for (QAbstractButton* button : w->findChildren<QAbstractButton*>()) {
      if (button->objectName().startsWith(prefix)) {
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        return;
      }
    }
  }
}

void RunCommand(const QString& command) {
  const QString argument = command.section(QLatin1Char(' '), 1);
  if (command.startsWith(QLatin1String("action "))) {
    TriggerAction(argument);
  } else if (command.startsWith(QLatin1String("click "))) {
    ClickButton(argument);
  } else if (command.startsWith(QLatin1String("click-exact "))) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      if (auto* button = w->findChild<QAbstractButton*>(argument)) {
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        break;
      }
    }
  } else if (command.startsWith(QLatin1String("set-text "))) {
    const QString name = argument.section(QLatin1Char(' '), 0, 0);
    QString typed = argument.section(QLatin1Char(' '), 1);
    typed.replace(QLatin1String("\\n"), QLatin1String("\n"));
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      if (auto* box = w->findChild<QPlainTextEdit*>(name)) box->setPlainText(typed);
      if (auto* line = w->findChild<QLineEdit*>(name)) line->setText(typed);
    }
  } else if (command.startsWith(QLatin1String("copy "))) {
    // As the user's select-all and Ctrl+C in a text box of a shown window: the program's own
    // clipboard (QClipboard) takes the text.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      if (auto* box = w->findChild<QPlainTextEdit*>(argument)) {
        box->selectAll();
        box->copy();
      }
    }
  } else if (command.startsWith(QLatin1String("close-window "))) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == argument) QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
  } else if (command.startsWith(QLatin1String("grab "))) {
    // A picture of a shown window as it is drawn now: "grab <window's name> <file>".
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName() == argument.section(QLatin1Char(' '), 0, 0)) {
        // Written whole under another name first, so a reader never sees part of it.
        const QString file = argument.section(QLatin1Char(' '), 1);
        if (w->grab().save(file + QStringLiteral(".part.png")))
          QFile::rename(file + QStringLiteral(".part.png"), file);
      }
  } else if (command.startsWith(QLatin1String("select "))) {
    // The main window's combo box of that name, else one of another shown window.
    QList<QWidget*> windows = QApplication::topLevelWidgets();
    std::stable_partition(windows.begin(), windows.end(), [](QWidget* w) { return w == MainWindow(); });
    QComboBox* found = nullptr;
    for (QWidget* w : windows)
      if (found == nullptr && (w == MainWindow() || w->isVisible()))
        found = w->findChild<QComboBox*>(argument.section(QLatin1Char(' '), 0, 0));
    {
      if (auto* combo = found) {
        // As a user's choice: the item made current, then "activated".
        const int index = argument.section(QLatin1Char(' '), 1).toInt();
        QMetaObject::invokeMethod(
            combo,
            [combo, index] {
              combo->setCurrentIndex(index);
              emit combo->activated(index);
            },
            Qt::QueuedConnection);
      }
    }
  } else if (command == QLatin1String("ok")) {
    if (QMessageBox* box = OpenQuestion()) {
      if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        QMetaObject::invokeMethod(ok, &QAbstractButton::click, Qt::QueuedConnection);
    }
  } else if (command == QLatin1String("close")) {
    if (QWidget* main = MainWindow()) QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection);
  } else if (command == QLatin1String("menu-exit") || command == QLatin1String("toolbar-exit")) {
    TriggerAction(command == QLatin1String("menu-exit") ? QStringLiteral("退出软件")
                                                        : QStringLiteral("退出系统"));
  } else if (command == QLatin1String("yes")) {
    if (QMessageBox* box = OpenQuestion()) {
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
        g_answered = QStringLiteral("answered %1\n").arg(MonotonicNs());
        yes->click();
      }
    }
  }
}

// `text` on one line of the report: backslash, CR and LF written as \\, \r and \n.
QString Escaped(QString text) {
  text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
  text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  return text;
}

// Where the control `name` shows: a widget of that objectName in a visible window, else the
// main window's toolbar button of that text.
QString Place(const QString& name) {
  QWidget* found = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (found == nullptr && w->isVisible()) found = w->findChild<QWidget*>(name);
  if (QWidget* main = MainWindow(); found == nullptr && main != nullptr)
    for (QToolBar* bar : main->findChildren<QToolBar*>())
      for (QAction* action : bar->actions())
        if (found == nullptr && action->text() == name) found = bar->widgetForAction(action);
  if (found == nullptr || !found->isVisible()) return QString();
  QWidget* top = found->window();
  const QPoint at = found->mapTo(top, QPoint(0, 0));
  return QStringLiteral("place %1 %2 %3 %4 %5 %6\n")
      .arg(name)
      .arg(top->winId())
      .arg(at.x())
      .arg(at.y())
      .arg(found->width())
      .arg(found->height());
}

QString Report() {
  QString text = QStringLiteral("pid %1\n").arg(::getpid()) + g_answered + g_acted + g_titled;
  if (QMessageBox* box = OpenQuestion())
    text += QStringLiteral("question ") + Escaped(box->text()) + QLatin1Char('\n');
  // The program's window the desktop has made active (also natively on Wayland, where X
  // names none).
  if (QWidget* active = QApplication::activeWindow(); active != nullptr && !active->objectName().isEmpty())
    text += QStringLiteral("active ") + active->objectName() + QLatin1Char('\n');
  // What a paste in the program would find: as many forms as the clipboard's owner offers,
  // none when nothing is copied (natively on Wayland Qt learns it while a window of the
  // program's has the keyboard). Only where asked: on X each look asks the owner.
  if (qEnvironmentVariableIntValue("LQ_E2E_CLIPBOARD") != 0) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    text += QStringLiteral("clipboard-forms %1\n").arg(data != nullptr ? data->formats().size() : 0);
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->objectName().isEmpty()) continue;
    text += QStringLiteral("shown ") + w->objectName() + QLatin1Char('\n');
    if (w->objectName() == QLatin1String("UpdateDownloadWindow"))
      for (const char* label : {"标签1", "标签2"})
        if (auto* shown = w->findChild<QLabel*>(QString::fromUtf8(label)))
          text += QStringLiteral("label ") + shown->objectName() + QLatin1Char(' ') + shown->text() +
                  QLatin1Char('\n');
    // The calculator's page, once its title is in (the page shown).
    if (QWidget* page = w->findChild<QWidget*>(QStringLiteral("超文本浏览框1")))
      text += QStringLiteral("text 超文本浏览框1 ") + Escaped(page->property("title").toString()) +
              QLatin1Char('\n');
    if (w->objectName() == QLatin1String("GroupSendWindow")) {
      if (auto* chats = w->findChild<QTreeWidget*>(QStringLiteral("列表框")))
        text += QStringLiteral("chats %1\n").arg(chats->topLevelItemCount());
      if (auto* advert = w->findChild<QPlainTextEdit*>(QStringLiteral("编辑框1")))
        text += QStringLiteral("text 编辑框1 ") + Escaped(advert->toPlainText()) + QLatin1Char('\n');
      if (auto* found = w->findChild<QLabel*>(QStringLiteral("标签_会话状态")))
        text += QStringLiteral("text 标签_会话状态 ") + Escaped(found->text()) + QLatin1Char('\n');
      if (auto* last = w->findChild<QPlainTextEdit*>(QStringLiteral("编辑框_上次群发")))
        text += QStringLiteral("text 编辑框_上次群发 ") + Escaped(last->toPlainText()) + QLatin1Char('\n');
      if (auto* others = w->findChild<QComboBox*>(QStringLiteral("组合框_其他程序"))) {
        QStringList items;
        for (int i = 0; i < others->count(); ++i) items << others->itemData(i).toString();
        text += QStringLiteral("text 组合框_其他程序 ") + Escaped(items.join(QLatin1Char('|'))) +
                QLatin1Char('\n');
      }
      if (auto* others = w->findChild<QComboBox*>(QStringLiteral("组合框_其他程序")))
        text +=
            QStringLiteral("text 组合框_其他程序_当前 ") + Escaped(others->currentText()) + QLatin1Char('\n');
    }
  }
  QWidget* main = MainWindow();
  if (main == nullptr) return text + QStringLiteral("window none\n");
  text += QStringLiteral("window ") + main->windowTitle() + QLatin1Char('\n');
  text += QStringLiteral("winid %1\n").arg(main->winId());
  const bool brief = qEnvironmentVariableIntValue("LQ_E2E_BRIEF") != 0;
  if (auto* timer = main->findChild<QTimer*>(QStringLiteral("时钟_更新")))
    text += QStringLiteral("timer %1\n").arg(timer->isActive() ? 1 : 0);
  if (auto* view = main->findChild<QAbstractItemView*>(QStringLiteral("超级列表框"))) {
    const QAbstractItemModel* list = view->model();
    const int rows = list->rowCount();
    text += QStringLiteral("rows %1\n").arg(rows);
    const int listed = brief ? std::min(rows, 1) : rows;
    for (int r = 0; r < listed; ++r)
      text += QStringLiteral("row ") + list->index(r, 0).data().toString() + QLatin1Char(' ') +
              list->index(r, 1).data().toString() + QLatin1Char('\n');
  }
  for (int part : {2, 4})
    if (auto* label = main->findChild<QLabel*>(QStringLiteral("状态条1_%1").arg(part)))
      text += QStringLiteral("status%1 ").arg(part) + label->text() + QLatin1Char('\n');
  for (int part = 0; part < 9; ++part)
    if (auto* label = main->findChild<QLabel*>(QStringLiteral("状态条1_%1").arg(part)))
      text += QStringLiteral("status %1 ").arg(part) + Escaped(label->text()) + QLatin1Char('\n');
  if (auto* sources = main->findChild<QLabel*>(QStringLiteral("状态条1_数据源")))
    text += QStringLiteral("text 状态条1_数据源 ") + Escaped(sources->text()) + QLatin1Char('\n');
  if (auto* bar = main->findChild<QStatusBar*>()) {
    text += QStringLiteral("statusmessage ") + Escaped(bar->currentMessage()) + QLatin1Char('\n');
    text += QStringLiteral("statustip ") + Escaped(bar->toolTip()) + QLatin1Char('\n');
  }
  for (const char* name : {"编辑框_三星收藏夹", "编辑框_二星收藏夹", "编辑框_定位收藏夹"})
    if (auto* box = main->findChild<QPlainTextEdit*>(QString::fromUtf8(name)))
      text += QStringLiteral("text ") + QString::fromUtf8(name) + QLatin1Char(' ') +
              Escaped(box->toPlainText()) + QLatin1Char('\n');
  if (auto* lottery = main->findChild<QComboBox*>(QStringLiteral("组合框_开奖")))
    text += QStringLiteral("text 组合框_开奖 ") + Escaped(lottery->currentText()) + QLatin1Char('\n');
  int boxes = 0, filled = 0;
  for (auto* box : main->findChildren<QPlainTextEdit*>()) {
    const QString name = box->objectName();
    if (!name.startsWith(QStringLiteral("编辑框_")) || name.endsWith(QStringLiteral("收藏夹"))) continue;
    ++boxes;
    if (!box->toPlainText().isEmpty()) ++filled;
  }
  text += QStringLiteral("plans %1 %2\n").arg(filled).arg(boxes);
  for (const QString& name :
       qEnvironmentVariable("LQ_E2E_COMBOS").split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (auto* combo = main->findChild<QComboBox*>(name))
      text += QStringLiteral("combo ") + name + QLatin1Char(' ') + QString::number(combo->currentIndex()) +
              QLatin1Char('\n');
  for (const QString& name :
       qEnvironmentVariable("LQ_E2E_PLACES").split(QLatin1Char(','), Qt::SkipEmptyParts))
    text += Place(name);
  return text;
}

void StartProbe() {
  QString path = qEnvironmentVariable("LQ_E2E_REPORT");
  if (path.isEmpty()) return;
  // The bet calculator's process (started by the program, the probe loaded into it as well)
  // reports and takes commands beside the program, as LQ_E2E_REPORT + ".calculator".
  if (QFileInfo(QCoreApplication::applicationFilePath()).fileName() == QLatin1String("lqplan-calculator")) {
    path += QStringLiteral(".calculator");
    WatchPageTitle();
  }
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [path] {
    QFile command_file(path + QStringLiteral(".command"));
    if (command_file.open(QIODevice::ReadOnly)) {
      const QString command = QString::fromUtf8(command_file.readAll()).trimmed();
      command_file.close();
      command_file.remove();
      RunCommand(command);
    }
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(Report().toUtf8());
    file.close();
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".part"), path);
  });
  timer->start(200);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
