#include "ui/program/tool_windows.h"

#include "core/settings/settings_records.h"
#include "core/state/app_state.h"
#include "orchestration/general_settings.h"
#include "orchestration/plan_orchestration.h"
#include "platform/memory_desktop.h"
#include "platform/x11_clipboard.h"
#include "platform/x11_foreign_windows.h"
#include "ui/bet_calculator/bet_calculator_window.h"
#include "ui/conversion/conversion_window.h"
#include "ui/group_send/group_send_window.h"
#include "ui/main_window/main_window.h"
#include "ui/three_star_filter/three_star_filter_window.h"
#include "ui/two_star_filter/two_star_filter_window.h"

namespace lq::ui {

std::unique_ptr<DesktopServices> DesktopServices::Open() {
  auto services = std::make_unique<DesktopServices>();
  auto windows = platform::X11ForeignWindows::Open();
  auto clipboard = windows ? platform::X11ClipboardOwner::Start() : nullptr;
  if (windows && clipboard) {
    services->windows = std::move(windows);
    services->clipboard = std::move(clipboard);
  } else {
    services->windows = std::make_unique<platform::MemoryDesktop>();
    services->clipboard = std::make_unique<platform::MemoryClipboard>();
  }
  return services;
}

GroupSendInputs MakeGroupSendInputs(AppState& state) {
  // The list, the flags and the suffix text live in the state but are guarded by the send's
  // own lock, which every reader and writer of them takes.
  StateData* data = state.Write(kChangeNone, [](StateData& d) { return &d; });
  return GroupSendInputs{
      data->send_flags,
      data->chat_handles,
      [&state] { return state.FavouritesShown(FavouritesText::ThreeStar); },
      [&state] { return state.FavouritesShown(FavouritesText::TwoStar); },
      [&state] { return state.FavouritesShown(FavouritesText::Position); },
      [&state] { return state.LotteryText(); },
      [&state] {
        return Draw{state.DrawCell(0, 0), state.DrawCell(0, 1)};
      },
      data->suffix_text,
  };
}

void InstallToolWindows(MainWindow& window, SettingsRecords& database, DesktopServices& desktop) {
  window.SetToolWindowFactory(ToolWindow::ThreeStarFilter,
                              [](QWidget* owner) -> QWidget* { return new ThreeStarFilterWindow(owner); });
  window.SetToolWindowFactory(ToolWindow::TwoStarFilter,
                              [](QWidget* owner) -> QWidget* { return new TwoStarFilterWindow(owner); });
  window.SetToolWindowFactory(ToolWindow::Conversion,
                              [](QWidget*) -> QWidget* { return new ConversionWindow(); });
  window.SetToolWindowFactory(ToolWindow::BetCalculator,
                              [](QWidget*) -> QWidget* { return new BetCalculatorWindow(); });
  AppState& state = window.State();
  JobRunner& runner = window.Runner();
  window.SetToolWindowFactory(
      ToolWindow::GroupSend, [&state, &runner, &database, &desktop](QWidget*) -> QWidget* {
        StateData* data = state.Write(kChangeNone, [](StateData& d) { return &d; });
        GroupSendWindowContext context;
        context.windows = desktop.windows.get();
        context.chat_handles = &data->chat_handles;
        context.flags = &data->send_flags;
        context.suffix_text = &data->suffix_text;
        // Each one call addressed to record 1, safe beside the runner's jobs on other threads.
        context.read_advert = [&database] { return ReadAdvertText(database); };
        context.write_advert = [&database](const std::string& text) {
          return SaveAdvertText(database, text);
        };
        // The send runs as a job on the worker: it reads the state and waits for the chats to
        // fetch the clipboard, which the main thread must stay free to serve.
        context.send_to_chats = [&state, &runner, &desktop] {
          runner.PostWorker("group send", [&state, &desktop](const CancelToken&) {
            SendToChats(MakeGroupSendInputs(state), *desktop.windows, *desktop.clipboard);
          });
        };
        return new GroupSendWindow(std::move(context));
      });
}

void InstallAutoSend(AppState& state, DesktopServices& desktop) {
  SetAutoSendHook([&state, &desktop] {
    SendToChatsWhenAutoSend(MakeGroupSendInputs(state), *desktop.windows, *desktop.clipboard);
  });
}

}  // namespace lq::ui
