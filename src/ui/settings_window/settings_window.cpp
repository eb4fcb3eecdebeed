#include "ui/settings_window/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string>

#include "orchestration/general_settings.h"
#include "orchestration/plan_orchestration.h"
#include "ui/common/close_to_tray.h"
#include "ui/common/hand_back.h"
#include "ui/common/message_box.h"
#include "ui/common/program_files.h"
#include "ui/main_window/main_window.h"

namespace lq::ui {

const std::array<SettingsBoxRow, kSettingsBoxCount> kSettingsBoxes{{
    {"编辑框_前三参数", "前三参数", "前三", "参数", 10, 0, 0},
    {"编辑框_中三参数", "中三参数", "中三", "参数", 9, 0, 1},
    {"编辑框_后三参数", "后三参数", "后三", "参数", 8, 0, 2},
    {"编辑框_前二参数", "前二参数", "前二", "参数", 7, 0, 3},
    {"编辑框_后二参数", "后二参数", "后二", "参数", 6, 0, 4},
    {"编辑框_万位参数", "万位参数", "万位", "参数", 5, 1, 0},
    {"编辑框_千位参数", "千位参数", "千位", "参数", 4, 1, 1},
    {"编辑框_百位参数", "百位参数", "百位", "参数", 3, 1, 2},
    {"编辑框_十位参数", "十位参数", "十位", "参数", 2, 1, 3},
    {"编辑框_个位参数", "个位参数", "个位", "参数", 1, 1, 4},
    {"编辑框_五星参数", "五星参数", "五星", "参数", 11, 1, 5},
    {"编辑框_群发数量", "群发量", "5", "群发数量", 1, 0, 5},
    {"编辑框_左括号", "左括号", "【", "左括号", 1, 0, 6},
    {"编辑框_右括号", "右括号", "】", "右括号", 1, 1, 6},
    {"编辑框_中", "中奖", "中了√", "中", 1, 0, 7},
    {"编辑框_挂", "无中", "挂了×", "挂", 1, 1, 7},
    {"编辑框_进行中", "进行中", "进行中...", "进行", 1, 0, 8},
    {"编辑框_公式数", "公式搜索", "500", "公式数", 1, 1, 8},
}};

namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Geometry of the 273 x 302 window: two columns of ten rows, and below them the tray's choice.
constexpr int kTop = 8;
constexpr int kRowHeight = 26;  // ten rows and the tray's choice within the height
constexpr int kLabelWidth = 56;
constexpr int kEditWidth = 66;
constexpr int kColumnX[2] = {6, 140};

const char kSaveCaption[] = "保存设置";
// Said by the save button while the start-up is still opening the database.
const char kWaitingCaption[] = "数据库打开中";
const char kWaitingTip[] = "设置数据库正在打开，打开后即可保存设置";

}  // namespace

SettingsWindow::SettingsWindow(AppState& state, JobRunner& runner, SettingsRecords& db, AutoSend* auto_send,
                               QWidget* parent, WhenDatabaseOpened when_opened)
    : QDialog(parent),
      state_(state),
      runner_(runner),
      db_(db),
      auto_send_(auto_send),
      when_opened_(std::move(when_opened)) {
  setObjectName(QStringLiteral("SettingsWindow"));
  setWindowTitle(QStringLiteral("系统设置"));
  setFixedSize(273, 302);
  BuildControls();
  connect(save_, &QPushButton::clicked, this, &SettingsWindow::SaveSystemSettings);
  LoadSettingsWindow();
}

void SettingsWindow::BuildControls() {
  for (std::size_t i = 0; i < kSettingsBoxes.size(); ++i) {
    const SettingsBoxRow& row = kSettingsBoxes[i];
    const int x = kColumnX[row.column];
    const int y = kTop + row.row * kRowHeight;
    auto* label = new QLabel(Q(row.label), this);
    label->setGeometry(x, y + 3, kLabelWidth, 20);
    auto* box = new QLineEdit(Q(row.initial_text), this);
    box->setObjectName(Q(row.name));
    box->setGeometry(x + kLabelWidth + 2, y, kEditWidth, 22);
    label->setBuddy(box);
    boxes_[i] = box;
  }
  const int last_y = kTop + 9 * kRowHeight;
  // Wide enough for both of its captions.
  save_ = new QPushButton(QString::fromUtf8(kWaitingCaption), this);
  const int waiting_width = save_->sizeHint().width();
  save_->setText(QString::fromUtf8(kSaveCaption));
  save_->setObjectName(QStringLiteral("按钮_保存设置"));
  // Ctrl+S clicks it (a click on it while it cannot save does nothing).
  auto* save_keys = new QShortcut(QKeySequence::Save, this);
  save_keys->setObjectName(QStringLiteral("快捷键_保存"));
  connect(save_keys, &QShortcut::activated, save_, &QPushButton::click);
  save_->setToolTip(QStringLiteral("保存设置（Ctrl+S）"));
  const int save_width = std::max({90, save_->sizeHint().width(), waiting_width});
  const int save_x = width() - kColumnX[0] - save_width;
  save_->setGeometry(save_x, last_y - 2, save_width, 26);

  // 始期 shows a whole period: a short label and a box as wide as nine digits need.
  auto* label = new QLabel(QStringLiteral("始期"), this);
  const int label_width = label->sizeHint().width() + 2;
  label->setGeometry(kColumnX[0], last_y + 3, label_width, 20);
  start_period_ = new QComboBox(this);
  start_period_->setObjectName(QStringLiteral("组合框1"));
  start_period_->addItem(QStringLiteral("000000000"));
  const int combo_x = kColumnX[0] + label_width + 2;
  const int combo_width = std::min(start_period_->sizeHint().width() + 4, save_x - 6 - combo_x);
  start_period_->clear();
  start_period_->setGeometry(combo_x, last_y, combo_width, 22);
  label->setBuddy(start_period_);

  close_to_tray_ = new QCheckBox(QStringLiteral("关闭时最小化到托盘"), this);
  close_to_tray_->setObjectName(QStringLiteral("选择框_关闭时最小化到托盘"));
  close_to_tray_->setToolTip(
      QStringLiteral("勾选后，点窗口的关闭按钮只把主窗口收到托盘图标（桌面有托盘时）"));
  close_to_tray_->setGeometry(kColumnX[0], last_y + 30, close_to_tray_->sizeHint().width(), 22);
  close_to_tray_->setEnabled(false);
  connect(close_to_tray_, &QCheckBox::toggled, this, [this](bool on) {
    if (settings_file_.isEmpty()) return;
    const QString why = SaveCloseToTray(settings_file_, on);
    if (why.isEmpty()) return;
    const QSignalBlocker quiet(close_to_tray_);
    close_to_tray_->setChecked(!on);
    ShowMessageBox(this, why, QStringLiteral("系统设置"), MessageIcon::Warning);
  });
}

void SettingsWindow::SetSettingsFile(const QString& settings_file) {
  settings_file_ = settings_file;
  const QSignalBlocker quiet(close_to_tray_);
  close_to_tray_->setChecked(CloseToTrayWanted(settings_file));
  close_to_tray_->setEnabled(!settings_file.isEmpty());
}

void SettingsWindow::LoadSettingsWindow() {
  // Every period of the draw list, newest first; the 31st newest chosen when there is one.
  const DrawList draws = state_.Draws();
  start_period_->clear();
  for (int row = 0; row < draws.RowCount(); ++row)
    start_period_->addItem(QString::fromStdString(draws.Period(row)));
  start_period_->setCurrentIndex(draws.RowCount() > 30 ? 30 : -1);
  // The stored values, as a job after whatever job runs now, once the start-up has opened the
  // database: a save before that would fail, or store the definition texts over the stored ones.
  QPointer<SettingsWindow> guard(this);
  auto load = [guard] {
    if (guard.isNull()) return;
    guard->runner_.PostMain("LoadSettingsWindow", [guard](const CancelToken&) {
      if (guard.isNull()) return;
      guard->FillFromDatabase();
      guard->SetWaitingForDatabase(false);
    });
  };
  SetWaitingForDatabase(true);
  if (when_opened_) {
    when_opened_(load);
  } else {
    load();
  }
}

void SettingsWindow::SetWaitingForDatabase(bool waiting) {
  waiting_for_database_ = waiting;
  for (QLineEdit* box : boxes_) box->setReadOnly(waiting);
  save_->setEnabled(!waiting);
  save_->setText(QString::fromUtf8(waiting ? kWaitingCaption : kSaveCaption));
  save_->setToolTip(waiting ? QString::fromUtf8(kWaitingTip) : QString());
}

void SettingsWindow::FillFromDatabase() {
  // Without an open database the window keeps the texts of its definition.
  const std::optional<SettingsMirrors> stored = ReadGeneralSettings(db_);
  if (!stored) return;
  for (std::size_t i = 0; i < kSettingsBoxes.size(); ++i)
    if (const std::string* text = stored->ByControlName(kSettingsBoxes[i].name))
      boxes_[i]->setText(QString::fromStdString(*text));
}

SettingsMirrors SettingsWindow::BoxTexts() const {
  SettingsMirrors texts;
  for (std::size_t i = 0; i < kSettingsBoxes.size(); ++i)
    if (std::string* text = texts.ByControlName(kSettingsBoxes[i].name))
      *text = boxes_[i]->text().toStdString();
  return texts;
}

void SettingsWindow::SaveSystemSettings() {
  if (waiting_for_database_) return;  // the button says why: the stored values are not in yet
  QPointer<SettingsWindow> guard(this);
  AppState& state = state_;
  runner_.PostMain("SaveSystemSettings", [guard, &state](const CancelToken&) {
    if (guard.isNull()) return;
    SettingsWindow& window = *guard;
    // The database: records 1 to 11 in one transaction, whole or not at all.
    SettingsMirrors texts = window.BoxTexts();
    const bool stored = SaveGeneralSettings(window.db_, texts);
    // The mirrors of the main window, exactly as typed.
    state.SetMirrors(std::move(texts));
    // StartPeriod: what 组合框1 shows (empty with no period chosen).
    state.SetStartPeriod(window.start_period_->currentText().toStdString());
    // Every plan with the new words, labels and start period.
    RefreshAllPlans(state, window.auto_send_);
    // Shown once the job has ended; the window stays open.
    HandBack{guard.data()}([stored] {
      if (stored)
        ShowMessageBox(nullptr, QStringLiteral("保存成功！"), QStringLiteral("保存设置"),
                       MessageIcon::Information);
      else
        ShowMessageBox(nullptr, QStringLiteral("保存失败！"), QStringLiteral("保存设置"),
                       MessageIcon::Warning);
    });
  });
}

void InstallSettingsWindow(MainWindow& window, SettingsRecords& db, AutoSend* auto_send) {
  AppState* state = &window.State();
  JobRunner* runner = &window.Runner();
  SettingsRecords* records = &db;
  QPointer<MainWindow> main = &window;
  WhenDatabaseOpened when_opened = [main](std::function<void()> call) {
    if (main) main->WhenSettingsDatabaseOpened(std::move(call));
  };
  window.SetToolWindowFactory(
      ToolWindow::Settings, [state, runner, records, auto_send, when_opened](QWidget* owner) -> QWidget* {
        auto* made = new SettingsWindow(*state, *runner, *records, auto_send, owner, when_opened);
        made->SetSettingsFile(CurrentProgramFiles().SettingsFile());
        return made;
      });
}

}  // namespace lq::ui
