#pragma once
// Part of the program's composition: picks the desktop (X11 or none), and binds the windows of
// the toolbar and the group send to the main window and the program's shared state.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/platform/chat_desktop.h"
#include "core/settings/program_settings.h"
#include "orchestration/group_send.h"
#include "orchestration/plan_orchestration.h"

namespace lq {
class AppState;
class SettingsRecords;
}  // namespace lq

namespace lq::ui {
class MainWindow;
}  // namespace lq::ui

namespace lq::app {

// The other programs' windows and the clipboard the group send works with. Without an X
// display both are stand-ins that reach nothing and say why (`problem`).
struct DesktopServices {
  std::unique_ptr<platform::ChatDesktop> windows;
  std::unique_ptr<platform::ChatClipboard> clipboard;
  // [group_send] of lqycq.ini: a copy for whoever reads it (a send starts on a worker thread
  // while 加入群发程序 changes it on the window's).
  GroupSendSettings Settings() const;
  void SetSettings(GroupSendSettings settings);
  // Sends started and not yet ended (one runs, the others wait for their turn).
  std::atomic<int> sends_open{0};
  std::string settings_file = "lqycq.ini";  // lqycq.ini's full path, once it is read
  bool wayland_session = false;             // WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland
  // What the compositor lacks for its native windows where they are out of reach; Reachable
  // where they are reached, or where no compositor was asked.
  platform::DesktopLack native_lack = platform::DesktopLack::Reachable;
  std::string problem;        // a display without a clipboard owner: why; "" otherwise
  bool reads_pastes = false;  // the list boxes' pastes are read through `clipboard`
  // Gets every send's report, on the send's thread (InstallToolWindows shows it in the main
  // window's status bar).
  std::function<void(const GroupSendReport&)> report_send;
  // Says on the status bar that a send waits for the user to pause (true) or goes on.
  std::function<void(bool)> report_user_wait;
  static std::unique_ptr<DesktopServices> Open();
  // Pastes read through its clipboard (ReadPastesThrough) go back to the toolkit.
  ~DesktopServices();

 private:
  mutable std::mutex settings_mutex_;
  GroupSendSettings settings_;
};

// Whether the session is a Wayland one, from the environment.
bool IsWaylandSession();

// A send of the program's state to the chats of its list, as a task; the report goes to
// `desktop.report_send`.
TaskHandle StartProgramSend(AppState& state, DesktopServices& desktop, TaskRunner& tasks);
// The user's send (测试群发): none while another send runs or waits (a click or a key that
// reaches the button then starts nothing); false then, and the send is not started.
bool StartUserSend(AppState& state, DesktopServices& desktop, TaskRunner& tasks);

// What the group send reads from the program's state: the three favourites boxes, the
// lottery text, row 0 of the draw list (period and number of one draw), and a copy of the
// list, the flags and the suffix text as they stand when it is called.
GroupSendInputs MakeGroupSendInputs(AppState& state);

// Pastes from the desktop's clipboard into the list boxes are read through `clipboard` off the
// window's thread, when the windows are on an X display (the toolkit reads them otherwise).
// The clipboard outlives the program's tasks. Whether it is read so.
bool ReadPastesThrough(platform::ChatClipboard& clipboard);

// The toolbar's tool windows: "三星缩水" and "二星缩水" owned by the main window, "交集工具",
// "倍投工具" and "群发设置" without an owner. The group-send window's discovery and its test
// send run as tasks of `tasks`, which is shut down before the state and the desktop go.
void InstallToolWindows(ui::MainWindow& window, SettingsRecords& database, DesktopServices& desktop,
                        TaskRunner& tasks);

// "号码走势图" (menu, toolbar, F6): without an owner, its 预测 row following the plan kind in
// front of the main window; what it shows kept in `settings_file` (lqycq.ini; "" keeps nothing).
void InstallTrendChart(ui::MainWindow& window, const std::string& settings_file);

// The group send that RefreshAllPlans ends with when the send flag `auto_send` is 1: to the chats of the
// state's list, over the desktop, as a task of `tasks` (the job that asks for it goes on at
// once; the send stops when the task is cancelled).
class ChatAutoSend final : public AutoSend {
 public:
  ChatAutoSend(AppState& state, DesktopServices& desktop, TaskRunner& tasks)
      : state_(state), desktop_(desktop), tasks_(tasks) {}
  void Send() override;

 private:
  AppState& state_;
  DesktopServices& desktop_;
  TaskRunner& tasks_;
};

}  // namespace lq::app
