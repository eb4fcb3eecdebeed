// The menu bar, the toolbar strip and their commands, and the roll-up menu's page choice.
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <functional>
#include <utility>

#include "ui/common/message_box.h"
#include "ui/common/program_settings_loader.h"
#include "ui/common/shell.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/plan_menu.h"

namespace lq::ui {

namespace {

// The toolbar buttons; button n has the item index 2n (a separator follows each). "走势图"
// comes last, so the ten buttons before it keep their indexes.
constexpr const char* kToolbarCaptions[] = {"开奖刷新", "参数设置", "三星缩水", "二星缩水",
                                            "交集工具", "倍投工具", "打开官网", "计算器",
                                            "群发设置", "退出系统", "走势图"};

}  // namespace

void MainWindow::BuildMenus() {
  QMenu* numbers = menuBar()->addMenu(QStringLiteral("号码管理(&R)"));
  QAction* import = numbers->addAction(QStringLiteral("手动导入"));
  numbers->addAction(QStringLiteral("手动更新"));  // has no handler: choosing it does nothing
  QAction* sources = numbers->addAction(QStringLiteral("数据源设置"));
  sources->setObjectName(QStringLiteral("菜单_数据源设置"));
  QAction* trend = numbers->addAction(QStringLiteral("号码走势图"));
  trend->setObjectName(QStringLiteral("菜单_号码走势图"));
  trend->setShortcut(QKeySequence(Qt::Key_F6));
  trend->setShortcutContext(Qt::WindowShortcut);
  addAction(trend);  // F6 works while the menu is closed
  QAction* exit = numbers->addAction(QStringLiteral("退出软件"));

  QMenu* about = menuBar()->addMenu(QStringLiteral("关于软件"));
  QAction* about_program = about->addAction(QStringLiteral("关于程序"));
  about_program->setObjectName(QStringLiteral("菜单_关于程序"));
  about->addSeparator();
  QAction* site = about->addAction(QStringLiteral("打开官网"));

  connect(import, &QAction::triggered, this, &MainWindow::OnManualImportMenu);
  connect(sources, &QAction::triggered, this, [this] { OpenToolWindow(ToolWindow::DrawSources); });
  connect(trend, &QAction::triggered, this, [this] { OpenToolWindow(ToolWindow::TrendChart); });
  connect(exit, &QAction::triggered, this, &MainWindow::OnExitMenu);
  connect(site, &QAction::triggered, this, &MainWindow::OnOpenSiteMenu);
  connect(about_program, &QAction::triggered, this, [this] {
    if (hooks_.about) hooks_.about();
  });

  // The usual keys: Ctrl+Q closes (with the closing question), F5 asks the chart sites now,
  // F1 opens the user guide, F6 the trend chart (its menu item's key). They work wherever the focus is in the
  // main window.
  struct Key {
    const char* name;
    QKeySequence keys;
    std::function<void()> run;
  };
  const Key keys[] = {
      {"快捷键_退出", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); }},
      {"快捷键_立即更新", QKeySequence(Qt::Key_F5), [this] { StartDrawUpdate(); }},
      {"快捷键_帮助", QKeySequence(Qt::Key_F1),
       [this] {
         if (hooks_.help) hooks_.help();
       }},
  };
  for (const Key& key : keys) {
    auto* action = new QAction(QString::fromUtf8(key.name), this);
    action->setObjectName(QString::fromUtf8(key.name));
    action->setShortcut(key.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, key.run);
    addAction(action);
  }
  // The menu items whose command has a key show it. The key itself stays the window's: an item's
  // own shortcut counts only inside its open menu, so the two never clash.
  for (const auto& [item, key] :
       {std::pair{import, QKeySequence(Qt::Key_F5)}, std::pair{exit, QKeySequence(Qt::CTRL | Qt::Key_Q)}}) {
    item->setShortcut(key);
    item->setShortcutContext(Qt::WidgetShortcut);
  }
}

QWidget* MainWindow::BuildToolbarStrip() {
  auto* strip = new QGroupBox(this);
  strip->setObjectName(QStringLiteral("分组框1"));
  strip->setMinimumSize(845, 31);
  auto* layout = new QHBoxLayout(strip);
  layout->setContentsMargins(2, 0, 2, 0);

  toolbar_ = new QToolBar(strip);
  toolbar_->setObjectName(QStringLiteral("工具条"));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  toolbar_->setMovable(false);
  int index = 0;
  for (const char* caption : kToolbarCaptions) {
    QAction* action = toolbar_->addAction(QString::fromUtf8(caption));
    action->setData(index);
    connect(action, &QAction::triggered, this, [this, index] { OnToolbarClicked(index); });
    toolbar_->addSeparator();
    index += 2;
  }
  layout->addWidget(toolbar_);
  return strip;
}

void MainWindow::OnToolbarClicked(int index) {
  switch (index) {
    case 0:
      OnLotteryComboSelected();
      break;  // "开奖刷新": the list is not emptied
    case 2:
      OpenToolWindow(ToolWindow::Settings);
      break;
    case 4:
      OpenToolWindow(ToolWindow::ThreeStarFilter);
      break;
    case 6:
      OpenToolWindow(ToolWindow::TwoStarFilter);
      break;
    case 8:
      OpenToolWindow(ToolWindow::Conversion);
      break;
    case 10:
      OpenToolWindow(ToolWindow::BetCalculator);
      break;
    case 12:
      OpenInBrowser(QString::fromStdString(settings_.site_url));
      break;
    case 14:
      OnCalculatorClicked();
      break;
    case 16:
      OpenToolWindow(ToolWindow::GroupSend);
      break;
    case 20:
      OpenToolWindow(ToolWindow::TrendChart);
      break;
    case 18:
      if (ShowMessageBox(this, QStringLiteral("您确定退出程序？"), QStringLiteral("退出程序"),
                         MessageIcon::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
      EndWithoutQuestion();
      break;
    default:
      break;  // separators and indexes outside the bar
  }
}

void MainWindow::OnCalculatorClicked() {
  const QString command = QString::fromStdString(settings_.calculator);
  if (StartProgram(command)) return;
  QStringList looked_for;
  for (const char* program : kCalculatorPrograms) looked_for << QString::fromLatin1(program);
  const QString file = settings_.settings_file.empty() ? QString::fromLatin1(kProgramSettingsFileName)
                                                       : QFile::decodeName(settings_.settings_file.c_str());
  const QString where = QStringLiteral(
                            "请在设置文件 %1 的 [tools] 一节写上要启动的计算器程序，例如：\n"
                            "calculator=gnome-calculator\n然后重新启动本软件。")
                            .arg(file);
  const QString text =
      command.trimmed().isEmpty()
          ? QStringLiteral("没有找到计算器程序。\n已查找：%1，都未安装。\n请安装其中之一，或")
                    .arg(looked_for.join(QStringLiteral("、"))) +
                where
          : QStringLiteral("计算器程序“%1”无法启动。\n").arg(command) + where;
  ShowMessageBox(this, text, QStringLiteral("计算器"), MessageIcon::Warning);
}

void MainWindow::OnPlanMenuItem(int folder, int item) {
  const std::optional<PlanMenuTarget> target = PlanMenuTargetOf(folder, item);
  if (!target) return;
  main_tab_->setCurrentIndex(target->outer_page);
  if (target->inner_tab.empty()) return;
  if (QTabWidget* inner = InnerTab(target->inner_tab)) inner->setCurrentIndex(target->inner_page);
}

void MainWindow::OnManualImportMenu() { StartDrawUpdate(); }

void MainWindow::EndWithoutQuestion() {
  if (hooks_.close_database) hooks_.close_database();
  close_without_question_ = true;
  close();
}

void MainWindow::OnExitMenu() {
  if (ShowMessageBox(this, QStringLiteral("您确定退出程序？"), QStringLiteral("退出程序"),
                     MessageIcon::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return;
  close();  // closeEvent asks its own question
}

void MainWindow::OnOpenSiteMenu() {
  OpenInBrowser(QString::fromStdString(settings_.site_url));
  ShowMessageBox(this, QStringLiteral("如软件不能 更新请到百度搜寻 蓝晴雨 "), QStringLiteral("信息："),
                 MessageIcon::None, QMessageBox::Ok);
}

}  // namespace lq::ui
