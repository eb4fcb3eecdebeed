#pragma once
// Part of the program's composition: picks the desktop (X11 or none), and binds the windows of
// the toolbar and the group send to the main window and the program's shared state.
#include <memory>
#include <string>

#include "core/platform/foreign_windows.h"
#include "core/platform/text_clipboard.h"
#include "orchestration/group_send.h"
#include "orchestration/plan_orchestration.h"

namespace lq {
class AppState;
class SettingsRecords;
class TaskRunner;
}  // namespace lq

namespace lq::ui {
class MainWindow;
}  // namespace lq::ui

namespace lq::app {

// The other programs' windows and the clipboard the group send works with. Without an X
// display both are empty stand-ins: discovery finds no chat and nothing is pasted. So too when
// the clipboard's thread cannot start: the program runs on, and `unreachable_why` tells the
// user (on the terminal at start-up, in 群发设置 and at a send) why no chat can be reached.
struct DesktopServices {
  std::unique_ptr<platform::ForeignWindows> windows;
  std::unique_ptr<platform::TextClipboard> clipboard;
  std::string unreachable_why;
  static std::unique_ptr<DesktopServices> Open();
};

// What the group send reads from the program's state: the three favourites boxes, the
// lottery text, row 0 of the draw list, and a copy of the list, the flags and the suffix text
// as they stand when it is called.
GroupSendInputs MakeGroupSendInputs(AppState& state);

// The toolbar's tool windows: "三星缩水" and "二星缩水" owned by the main window, "交集工具",
// "倍投工具" and "群发设置" without an owner. The group-send window's discovery and its test
// send run as tasks of `tasks`, which is shut down before the state and the desktop go.
void InstallToolWindows(ui::MainWindow& window, SettingsRecords& database, DesktopServices& desktop,
                        TaskRunner& tasks);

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
