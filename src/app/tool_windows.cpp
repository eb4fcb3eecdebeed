#include "app/tool_windows.h"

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

namespace lq::app {

using namespace lq::ui;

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
  // The send's own copy of the list, the flags and the suffix text, taken in one lock.
  GroupSendData data = state.GroupSendCopy();
  return GroupSendInputs{
      data.flags,
      std::move(data.chat_handles),
      [&state] { return state.FavouritesShown(FavouritesText::ThreeStar); },
      [&state] { return state.FavouritesShown(FavouritesText::TwoStar); },
      [&state] { return state.FavouritesShown(FavouritesText::Position); },
      [&state] { return state.LotteryText(); },
      // Period and number of one draw: both cells in one lock, so a draw inserted meanwhile
      // never pairs its period with the number of the draw before it.
      [&state] {
        return state.Read([](const StateData& d) {
          return Draw{d.draws.CellText(0, 0), d.draws.CellText(0, 1)};
        });
      },
      std::move(data.suffix_text),
  };
}

void InstallToolWindows(ui::MainWindow& window, SettingsRecords& database, DesktopServices& desktop,
                        TaskRunner& tasks) {
  window.SetToolWindowFactory(ToolWindow::ThreeStarFilter,
                              [](QWidget* owner) -> QWidget* { return new ThreeStarFilterWindow(owner); });
  window.SetToolWindowFactory(ToolWindow::TwoStarFilter,
                              [](QWidget* owner) -> QWidget* { return new TwoStarFilterWindow(owner); });
  window.SetToolWindowFactory(ToolWindow::Conversion,
                              [](QWidget*) -> QWidget* { return new ConversionWindow(); });
  window.SetToolWindowFactory(ToolWindow::BetCalculator,
                              [](QWidget*) -> QWidget* { return new BetCalculatorWindow(); });
  AppState& state = window.State();
  window.SetToolWindowFactory(
      ToolWindow::GroupSend, [&state, &tasks, &database, &desktop](QWidget*) -> QWidget* {
        GroupSendWindowContext context;
        context.windows = desktop.windows.get();
        context.tasks = &tasks;
        context.read_send_data = [&state] { return state.GroupSendCopy(); };
        context.change_send_data = [&state](const std::function<void(GroupSendData&)>& change) {
          state.ChangeGroupSend(change);
        };
        // Each one call addressed to record 1, safe beside the runner's jobs on other threads.
        context.read_advert = [&database] { return ReadAdvertText(database); };
        context.write_advert = [&database](const std::string& text) {
          return SaveAdvertText(database, text);
        };
        // The send is a task: it waits on the chats, and neither the windows nor the jobs wait
        // for it.
        context.send_to_chats = [&state, &tasks, &desktop] {
          StartSendToChats(tasks, MakeGroupSendInputs(state), *desktop.windows, *desktop.clipboard);
        };
        return new GroupSendWindow(std::move(context));
      });
}

void ChatAutoSend::Send() {
  GroupSendInputs inputs = MakeGroupSendInputs(state_);
  if (inputs.flags.auto_send != 1) return;
  StartSendToChats(tasks_, std::move(inputs), *desktop_.windows, *desktop_.clipboard);
}

}  // namespace lq::app
