#pragma once
// SettingsWindow ("系统设置"): edits the general settings (plan-text words, brackets, group
// labels, 公式数, 群发数量) and sets StartPeriod. Modal, without an owner.
#include <QDialog>
#include <array>
#include <functional>
#include <string_view>

#include "core/jobs/job_runner.h"
#include "core/settings/settings_records.h"
#include "core/state/app_state.h"
#include "orchestration/plan_orchestration.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace lq::ui {

class MainWindow;

// One edit box of the window with its label, the text of the window definition and where it
// is stored: field `field` of record `record`.
struct SettingsBoxRow {
  std::string_view name;  // objectName, also the name of the main window's mirror
  std::string_view label;
  std::string_view initial_text;
  std::string_view field;
  int record;
  int column;  // 0 left, 1 right
  int row;     // from the top of its column
};
inline constexpr int kSettingsBoxCount = 18;
// In the order of the window definition.
extern const std::array<SettingsBoxRow, kSettingsBoxCount> kSettingsBoxes;

// Runs its argument once the start-up has opened the settings database (at once when that is
// done or no start-up runs).
using WhenDatabaseOpened = std::function<void(std::function<void()>)>;

class SettingsWindow : public QDialog {
  Q_OBJECT
 public:
  // Runs LoadSettingsWindow (as a job) once it is made.
  // A save ends with the group send through `auto_send` (when given) when the send flag
  // `auto_send` is 1.
  // While the start-up is still opening the database (`when_opened`, when given, says when it
  // is done) the window waits for it: the boxes show the stored values only then, and until
  // then they cannot be edited and the save button says why it cannot save yet.
  SettingsWindow(AppState& state, JobRunner& runner, SettingsRecords& db, AutoSend* auto_send,
                 QWidget* parent = nullptr, WhenDatabaseOpened when_opened = {});

  // When the window opens: 组合框1 from the draw list, the boxes from records 1 to 11.
  void LoadSettingsWindow();
  // 按钮_保存设置 clicked: records 1 to 11 written, the mirrors and StartPeriod set, every plan
  // recomputed, then "保存成功！" or "保存失败！". Nothing while the stored values are not in.
  void SaveSystemSettings();

  // The box 关闭时最小化到托盘 shows and keeps the choice of `settings_file` (lqycq.ini); until
  // it is given the box is unticked and cannot be changed.
  void SetSettingsFile(const QString& settings_file);

 private:
  void BuildControls();
  void FillFromDatabase();
  // Boxes and the save button usable (the stored values are in) or waiting for the database.
  void SetWaitingForDatabase(bool waiting);
  // The 18 boxes' texts in the mirrors' shape, exactly as typed.
  SettingsMirrors BoxTexts() const;

  AppState& state_;
  JobRunner& runner_;
  SettingsRecords& db_;
  AutoSend* auto_send_;
  WhenDatabaseOpened when_opened_;
  std::array<QLineEdit*, kSettingsBoxCount> boxes_{};
  QComboBox* start_period_ = nullptr;   // 组合框1
  QPushButton* save_ = nullptr;         // 按钮_保存设置
  QCheckBox* close_to_tray_ = nullptr;  // 选择框_关闭时最小化到托盘
  QString settings_file_;
  bool waiting_for_database_ = false;  // the stored values are not in yet: no save
};

// Binds the toolbar's "参数设置" to a SettingsWindow over the window's state and runner and
// `db` (which must outlive the window).
void InstallSettingsWindow(MainWindow& window, SettingsRecords& db, AutoSend* auto_send);

}  // namespace lq::ui
