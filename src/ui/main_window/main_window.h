#pragma once
// MainWindow: the start window. It shows the shared state (draw list, plan boxes, favourites
// boxes, settings mirrors, status bar) and turns the user's commands into jobs and hooks.
// Widgets only show the state: a control change is written into the state, and every change
// of the state (from any thread) comes back as a queued re-read on the main thread.
#include <QMainWindow>
#include <QTime>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/jobs/job_runner.h"
#include "core/settings/program_settings.h"
#include "core/state/app_state.h"
#include "ui/common/hand_back.h"
#include "ui/common/window_slot.h"
#include "ui/main_window/kind_controls.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolBar;

namespace lq::ui {

class DrawListView;
class RollUpMenu;
class RoundFollower;

// What later parts of the program plug into the window. Empty functions do nothing.
struct MainWindowHooks {
  // First start-up step: the version check (may open the download window). It returns
  // at once and calls `done` on the main thread when it has ended; the remaining steps wait
  // for that, and do not run once the window has gone or the program has begun to end.
  std::function<void(std::function<void()> done)> version_check;
  // Start-up, after the version check: opens the settings database at once, or posts a job of
  // the window's runner that does (what waits for the opening runs after that job).
  std::function<void()> open_database;
  std::function<void()> start_draw_update;  // starts a draw update (start-up and the update triggers)
  std::function<void()> close_database;     // "退出系统": before the window goes
  std::function<void()> closing;            // the window closes for good (after the user's Yes)
  std::function<void()> about;              // "关于程序"
  std::function<void()> help;               // F1: the user guide
};

// Windows opened by the main window's commands.
enum class ToolWindow {
  Settings,         // "参数设置": modal, no owner
  AddDraw,          // "添加号码": modal, no owner
  ThreeStarFilter,  // "三星缩水": owned by MainWindow
  TwoStarFilter,    // "二星缩水": owned by MainWindow
  Conversion,       // "交集工具": no owner
  BetCalculator,    // "倍投工具": no owner
  GroupSend,        // "群发设置": no owner
  DrawSources,      // "数据源设置": modal, no owner
  TrendChart,       // "号码走势图": no owner
};
inline constexpr int kToolWindowCount = 9;

// Makes a tool window. `owner` is the main window for owned windows and nullptr otherwise;
// a modal window should be a QDialog (it is run with exec()).
using ToolWindowFactory = std::function<QWidget*(QWidget* owner)>;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `state` and `runner` must outlive the window.
  MainWindow(AppState& state, JobRunner& runner, ProgramSettings settings, QWidget* parent = nullptr);
  ~MainWindow() override;

  // ---- wiring ----
  void SetHooks(MainWindowHooks hooks) { hooks_ = std::move(hooks); }
  void SetKindHandlers(KindHandlers handlers) { kind_handlers_ = std::move(handlers); }
  const KindHandlers& GetKindHandlers() const { return kind_handlers_; }
  void SetToolWindowFactory(ToolWindow which, ToolWindowFactory factory);
  // The local clock of the countdown (tests set a fixed one).
  void SetClock(std::function<QTime()> clock) { clock_ = std::move(clock); }

  // ---- lifecycle ----
  // Start-up, once the window is made: caption, version check, settings database, first draw update.
  void OnMainWindowCreated();
  // Runs `call` (main thread) once the start-up has opened the settings database: at once when
  // no start-up runs or its opening has been done (whether it worked or not), otherwise after
  // the opening. Calls still waiting when the window goes never run.
  void WhenSettingsDatabaseOpened(std::function<void()> call);

  // ---- accessors ----
  AppState& State() const { return state_; }
  JobRunner& Runner() const { return runner_; }
  const ProgramSettings& Settings() const { return settings_; }
  const KindControls& Kind(int record) const;  // record 1..45
  const std::array<KindControls, kPlanKindCount>& Kinds() const { return kinds_; }
  QPlainTextEdit* FavouritesBox(FavouritesText which) const;
  QTabWidget* InnerTab(std::string_view name) const;       // nullptr for an unknown name
  QLabel* StatusPart(int part) const;                      // 0..8
  QLabel* SourcesLabel() const { return sources_label_; }  // 状态条1_数据源
  QWidget* ToolWindowOpen(ToolWindow which) const;         // the open window, nullptr when none
  // The settings record (1..45) of the plan kind whose page is in front; 0 when the page in
  // front shows no plan kind (a favourites page).
  int ShownKindRecord() const;

  // ---- commands ----
  void OnToolbarClicked(int index);
  void OnPlanMenuItem(int folder, int item);
  void OnManualImportMenu();
  void OnExitMenu();
  void OnOpenSiteMenu();
  // "计算器": starts the calculator program; when there is none or it cannot start, a message box
  // names the programs looked for and where to name one.
  void OnCalculatorClicked();
  void OnAddDrawClicked();
  void OnManualUpdateClicked();
  void OnLotteryComboSelected();
  void OnUpdateTimer();
  void OnDrawListDoubleClicked();
  void UpdateCountdown();
  void StartDrawUpdate();
  // The end 退出系统 gives once its question is answered Yes, asked by no one: the settings
  // database closed, the window's size and place kept, the window closed without a question.
  void EndWithoutQuestion();
  // Opens a tool window, or brings the open one to the front; nullptr while no factory is set.
  QWidget* OpenToolWindow(ToolWindow which);

  // The chart sites' state in the status bar; `attention` when no draw can come as things
  // stand (no site set, or none answered): the text then stands out and offers the settings.
  void ShowSourcesState(const QString& text, bool attention);
  // New chart sites saved while the program runs.
  void SetChartHosts(const std::string& chart_page_host, const std::string& chart_data_host);

  // Re-reads the given parts of the state into the widgets (main thread).
  void RefreshFromState(std::uint32_t changes);

 signals:
  // The plan kind in front changed (ShownKindRecord).
  void ShownKindChanged(int record);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // layout.cpp
  void BuildLayout();
  QWidget* BuildDrawGroup();
  QWidget* BuildRollUpColumn();
  QWidget* BuildPlanTabs();
  QWidget* BuildMirrorGroup();
  QWidget* BuildAdvertPanel();
  // menus_toolbar.cpp
  void BuildMenus();
  QWidget* BuildToolbarStrip();
  // status_bar.cpp
  void BuildStatusBar();
  // kind wiring (main_window.cpp)
  void ConnectKind(KindControls& controls);

  void ScheduleRefresh(std::uint32_t changes);
  void ApplyScheduledRefresh();

  AppState& state_;
  JobRunner& runner_;
  ProgramSettings settings_;
  MainWindowHooks hooks_;
  // From the start of the start-up until its opening of the settings database has been done.
  bool database_opening_ = false;
  std::vector<std::function<void()>> after_database_opened_;
  KindHandlers kind_handlers_;
  std::function<QTime()> clock_;
  std::array<ToolWindowFactory, kToolWindowCount> tool_factories_;
  std::array<WindowSlot, kToolWindowCount> tool_windows_;

  std::array<KindControls, kPlanKindCount> kinds_{};
  std::array<QPlainTextEdit*, kFavouritesCount> favourites_boxes_{};
  std::array<RoundFollower*, kPlanKindCount> plan_followers_{};
  std::array<RoundFollower*, kFavouritesCount> favourites_followers_{};
  std::string shown_last_seen_period_;  // the newest draw acted on, as last shown
  std::map<std::string, QLineEdit*, std::less<>> mirrors_;
  std::map<std::string, QTabWidget*, std::less<>> inner_tabs_;
  std::array<QLabel*, 9> status_parts_{};
  QLabel* sources_label_ = nullptr;

  DrawListView* draw_list_ = nullptr;
  QComboBox* lottery_combo_ = nullptr;
  QCheckBox* voice_check_ = nullptr;
  QPushButton* update_button_ = nullptr;
  QPushButton* add_button_ = nullptr;
  QTimer* update_timer_ = nullptr;
  QTimer* countdown_timer_ = nullptr;
  RollUpMenu* roll_up_ = nullptr;
  QTabWidget* main_tab_ = nullptr;
  QGroupBox* mirror_group_ = nullptr;
  QToolBar* toolbar_ = nullptr;

  bool close_without_question_ = false;
  int listener_id_ = 0;
  std::atomic<std::uint32_t> pending_changes_{0};
  std::atomic<bool> refresh_scheduled_{false};
  HandBack to_window_{this};  // the state's notifications back to the window's thread
};

}  // namespace lq::ui
