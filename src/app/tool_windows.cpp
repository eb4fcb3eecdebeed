#include "app/tool_windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/own_wayland_windows.h"
#include "core/files/desktop_entry.h"
#include "core/settings/settings_records.h"
#include "core/state/app_state.h"
#include "orchestration/general_settings.h"
#include "orchestration/plan_orchestration.h"
#include "platform/atspi_input.h"
#include "platform/gnome/gnome_native.h"
#include "platform/gnome/gnome_shell.h"
#include "platform/kwin/kwin_native.h"
#include "platform/kwin_session.h"
#include "platform/unreachable_desktop.h"
#include "platform/wlroots/native_wayland.h"
#include "platform/x11_chat_desktop.h"
#include "platform/x11_clipboard.h"
#include "ui/bet_calculator/calculator_process.h"
#include "ui/common/hand_back.h"
#include "ui/common/memo_box.h"
#include "ui/common/program_files.h"
#include "ui/common/program_settings_writer.h"
#include "ui/conversion/conversion_window.h"
#include "ui/group_send/group_send_window.h"
#include "ui/main_window/main_window.h"
#include "ui/three_star_filter/three_star_filter_window.h"
#include "ui/trend_chart/trend_chart_window.h"
#include "ui/two_star_filter/two_star_filter_window.h"

// The package's desktop entry lives in a resource of a static library: registered before it is read.
static void InitEntryResource() { Q_INIT_RESOURCE(entry); }

namespace lq::app {

using namespace lq::ui;

namespace {
constexpr int kSendReportShownMs = 60000;

// The native windows of the compositor that serves this session; `native_lack` what it lacks for them.
bool AddNativeWindows(std::unique_ptr<platform::ChatDesktop>& windows,
                      std::unique_ptr<platform::ChatClipboard>& clipboard,
                      platform::DesktopLack& native_lack) {
  if (platform::KwinRunning()) return platform::kwin::AddNativeWindows(windows, clipboard, native_lack);
  if (platform::gnome::ShellRunning())
    return platform::gnome::AddNativeWindows(windows, clipboard, native_lack);
  return platform::wlroots::AddNativeWindows(windows, clipboard, native_lack);
}

// The package's desktop entry with this program's own path in its Exec line, into the user's
// folder of entries.
DesktopEntryWrite WriteOwnDesktopEntry(bool replace) {
  InitEntryResource();
  QFile packaged(QStringLiteral(":/desktop/") + QString::fromLatin1(kDesktopEntryId) +
                 QStringLiteral(".desktop"));
  const QByteArray text = packaged.open(QIODevice::ReadOnly) ? packaged.readAll() : QByteArray();
  const std::string program = QCoreApplication::applicationFilePath().toStdString();
  const std::string folder = UserEntryFolder(std::getenv("XDG_DATA_HOME"), QDir::homePath().toStdString());
  return WriteDesktopEntry(folder, OwnDesktopEntry(std::string_view(text.constData(), text.size()), program),
                           replace);
}
}  // namespace

std::unique_ptr<DesktopServices> DesktopServices::Open() {
  auto services = std::make_unique<DesktopServices>();
  services->wayland_session = IsWaylandSession();
  // The chats' inputs are read by the reader among the program's modules.
  platform::UseFocusedInputReader(QDir(CurrentProgramFiles().module_folder)
                                      .filePath(QString::fromLatin1(platform::kFocusedInputReaderName))
                                      .toStdString());
  std::unique_ptr<platform::ChatDesktop> windows = platform::X11ChatDesktop::Open();
  // In KWin's Wayland session KWin's own means reach what X does not see.
  if (windows && services->wayland_session && platform::KwinRunning())
    windows = std::make_unique<platform::KwinChatDesktop>(std::move(windows));
  // Without a display the stand-in says so itself; a display without a clipboard owner is
  // a problem of its own.
  std::string problem;
  std::unique_ptr<platform::ChatClipboard> clipboard =
      windows ? platform::X11ClipboardOwner::Start(nullptr, &problem) : nullptr;
  // A compositor's native windows beside Xwayland's, where it offers the means (KWin, GNOME Shell
  // with the program's extension, sway): the note that a Wayland session reaches only Xwayland's
  // chats no longer holds then. Where they stay out of reach beside Xwayland's, the note says
  // what the compositor lacks and how to mend it.
  if (services->wayland_session && AddNativeWindows(windows, clipboard, services->native_lack))
    services->wayland_session = false;
  if (windows && clipboard) {
    // Natively on Wayland the program's own windows are none of X's: a send gives them back too.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
      services->windows = std::make_unique<OwnWaylandWindows>(std::move(windows));
    else
      services->windows = std::move(windows);
    services->clipboard = std::move(clipboard);
  } else {
    services->windows = std::make_unique<platform::UnreachableDesktop>();
    services->clipboard = std::make_unique<platform::UnreachableClipboard>();
    services->problem = problem;
    // The rest of the program runs on; the terminal hears why the group send reaches nothing.
    if (!problem.empty())
      std::fprintf(stderr, "lqplan: %s，群发无法把文字送到聊天窗口；其余功能照常\n", problem.c_str());
  }
  return services;
}

bool IsWaylandSession() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* session = std::getenv("XDG_SESSION_TYPE");
  return (wayland != nullptr && *wayland != '\0') ||
         (session != nullptr && std::strcmp(session, "wayland") == 0);
}

GroupSendSettings DesktopServices::Settings() const {
  std::lock_guard lock(settings_mutex_);
  return settings_;
}

void DesktopServices::SetSettings(GroupSendSettings settings) {
  std::lock_guard lock(settings_mutex_);
  settings_ = std::move(settings);
}

TaskHandle StartProgramSend(AppState& state, DesktopServices& desktop, TaskRunner& tasks) {
  GroupSendInputs inputs = MakeGroupSendInputs(state);
  inputs.user_wait = desktop.report_user_wait;
  inputs.entry_writable = CurrentProgramFiles().portable;
  ++desktop.sends_open;
  TaskHandle task =
      StartSendToChats(tasks, std::move(inputs), *desktop.windows, *desktop.clipboard, desktop.Settings(),
                       [&state, &desktop, report_send = desktop.report_send](const GroupSendReport& report) {
                         const std::string details = SendReportDetails(report);
                         state.ChangeGroupSend([&](GroupSendData& d) { d.last_send_report = details; });
                         --desktop.sends_open;
                         if (report_send) report_send(report);
                       });
  if (!task.Valid()) --desktop.sends_open;
  return task;
}

bool StartUserSend(AppState& state, DesktopServices& desktop, TaskRunner& tasks) {
  if (desktop.sends_open.load() > 0) return false;
  StartProgramSend(state, desktop, tasks);
  return true;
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
      std::move(data.chat_titles),
      {},
  };
}

DesktopServices::~DesktopServices() {
  if (reads_pastes) SetClipboardReader(nullptr);
}

bool ReadPastesThrough(platform::ChatClipboard& clipboard) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) return false;
  SetClipboardReader(
      [&clipboard](std::stop_token stop) { return clipboard.Text(stop).value_or(std::string()); });
  return true;
}

void InstallTrendChart(ui::MainWindow& window, const std::string& settings_file) {
  window.SetToolWindowFactory(ToolWindow::TrendChart,
                              [&window, file = QString::fromStdString(settings_file)](QWidget*) -> QWidget* {
                                auto* chart = new ui::TrendChartWindow(window.State(), file);
                                chart->SetPlanRecord(window.ShownKindRecord());
                                QObject::connect(&window, &ui::MainWindow::ShownKindChanged, chart,
                                                 &ui::TrendChartWindow::SetPlanRecord);
                                return chart;
                              });
}

void InstallToolWindows(ui::MainWindow& window, SettingsRecords& database, DesktopServices& desktop,
                        TaskRunner& tasks) {
  if (dynamic_cast<platform::X11ClipboardOwner*>(desktop.clipboard.get()) != nullptr)
    desktop.reads_pastes = ReadPastesThrough(*desktop.clipboard);
  window.SetToolWindowFactory(ToolWindow::ThreeStarFilter,
                              [](QWidget* owner) -> QWidget* { return new ThreeStarFilterWindow(owner); });
  window.SetToolWindowFactory(ToolWindow::TwoStarFilter,
                              [](QWidget* owner) -> QWidget* { return new TwoStarFilterWindow(owner); });
  window.SetToolWindowFactory(ToolWindow::Conversion,
                              [](QWidget*) -> QWidget* { return new ConversionWindow(); });
  // The calculator's window is another process's: no window of this one to keep in the slot.
  window.SetToolWindowFactory(ToolWindow::BetCalculator, [&window](QWidget*) -> QWidget* {
    OpenBetCalculator(&window);
    return nullptr;
  });
  InstallTrendChart(window, window.Settings().settings_file);
  AppState& state = window.State();
  // After each send the status bar's first part says how it went for a while (cut to the part's
  // width, whole in its tool tip and the bar's), then its own text is back. The other parts
  // (period, number, countdown) stay in view: a passing message of the bar would hide them.
  QStatusBar* bar = window.statusBar();
  QLabel* note = bar->findChild<QLabel*>(QStringLiteral("状态条1_0"));
  if (note != nullptr) {
    auto* back_to_own_text = new QTimer(note);
    back_to_own_text->setSingleShot(true);
    back_to_own_text->setInterval(kSendReportShownMs);
    QObject::connect(back_to_own_text, &QTimer::timeout, note, [note, own = note->text()] {
      note->setText(own);
      note->setToolTip(QString());
    });
    desktop.report_send = [bar, note, back_to_own_text,
                           to_note = HandBack(note)](const GroupSendReport& report) {
      to_note([bar, note, back_to_own_text, text = QString::fromStdString(SendReportText(report))] {
        note->setText(note->fontMetrics().elidedText(text, Qt::ElideRight, note->width()));
        note->setToolTip(text);
        bar->setToolTip(text);
        back_to_own_text->start();
        // An open 群发设置 shows it with the chats it skipped.
        for (QWidget* top : QApplication::topLevelWidgets())
          if (auto* window = qobject_cast<ui::GroupSendWindow*>(top)) window->ShowLastSend();
      });
    };
    desktop.report_user_wait = [note, back_to_own_text, to_note = HandBack(note)](bool waiting) {
      to_note([note, back_to_own_text, waiting] {
        if (!waiting) return;
        const QString text = QStringLiteral("群发等待中：您正在使用键盘或鼠标，停手 1 秒后群发继续");
        back_to_own_text->stop();
        note->setText(note->fontMetrics().elidedText(text, Qt::ElideRight, note->width()));
        note->setToolTip(text);
      });
    };
  }
  window.SetToolWindowFactory(
      ToolWindow::GroupSend, [&state, &tasks, &database, &desktop](QWidget*) -> QWidget* {
        GroupSendWindowContext context;
        context.desktop = desktop.windows.get();
        context.settings = desktop.Settings();
        context.wayland_session = desktop.wayland_session;
        context.native_lack = desktop.native_lack;
        context.desktop_problem = desktop.problem;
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
        context.send_to_chats = [&state, &tasks, &desktop] { return StartUserSend(state, desktop, tasks); };
        context.settings_file = desktop.settings_file;
        // A copy no package installed may write its own desktop entry, which KWin's fake input
        // asks for; an installed one has the package's.
        if (CurrentProgramFiles().portable) context.write_desktop_entry = WriteOwnDesktopEntry;
        // The file first; the settings the next send and window read only once it holds it.
        context.add_program = [&desktop](const std::string& program, std::string* error) {
          if (!AddGroupSendProgram(QString::fromStdString(desktop.settings_file), program, error))
            return false;
          GroupSendSettings settings = desktop.Settings();
          settings.programs = WithProgram(settings.programs, program);
          desktop.SetSettings(std::move(settings));
          return true;
        };
        return new GroupSendWindow(std::move(context));
      });
}

void ChatAutoSend::Send() {
  if (state_.SendFlags().auto_send != 1) return;
  StartProgramSend(state_, desktop_, tasks_);
}

}  // namespace lq::app
