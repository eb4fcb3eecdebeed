// ProgramEntry: the program's first routine. Prepares the run time, makes the program
// globals, loads the voice clips, opens the main window, runs the message loop (in which the
// window's start-up steps run: version check, settings database, first draw update) until the
// program ends (the main window gone after the user's Yes, an installed update), and then
// releases the globals and every window still left.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/about_window.h"
#include "app/bring_to_front.h"
#include "app/command_line.h"
#include "app/draw_source_setup.h"
#include "app/end_signals.h"
#include "app/single_instance.h"
#include "app/tool_windows.h"
#include "app/tray_and_notices.h"
#include "app/user_home.h"
#include "app/x_server_loss.h"
#include "core/jobs/job_runner.h"
#include "core/jobs/task_runner.h"
#include "core/settings/program_settings.h"
#include "core/settings/settings_start.h"
#include "core/state/app_state.h"
#include "orchestration/draw_updater.h"
#include "orchestration/plan_orchestration.h"
#include "ui/add_draw/add_draw_window.h"
#include "ui/common/browser.h"
#include "ui/common/config_folder_check.h"
#include "ui/common/hand_back.h"
#include "ui/common/main_thread.h"
#include "ui/common/message_box.h"
#include "ui/common/program_end.h"
#include "ui/common/program_files.h"
#include "ui/common/program_settings_loader.h"
#include "ui/common/qt_translations.h"
#include "ui/common/start_notes.h"
#include "ui/common/thread_start_failure.h"
#include "ui/common/user_language.h"
#include "ui/main_window/advert_panel.h"
#include "ui/main_window/kind_handlers.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/start_window.h"
#include "ui/main_window/window_memory.h"
#include "ui/search/formula_search_run.h"
#include "ui/settings_window/settings_window.h"
#include "ui/update/update_download_window.h"
#include "ui/voice/voice_player.h"

// Last: the X11 headers define macros that clash with Qt names.
#include "platform/shader_cache.h"
#include "platform/x11_connection_loss.h"  // NOLINT
#include "platform/x11_support.h"          // NOLINT

namespace {

struct ProgramGlobals;

// What a new draw starts: the announcement, the settings load and the recompute of every plan.
class ProgramNewDrawChain final : public lq::NewDrawChain {
 public:
  explicit ProgramNewDrawChain(ProgramGlobals& g) : g_(g) {}
  void Announce(const std::string& newest_number) override;
  void LoadPlanSettings(const lq::CancelToken& cancel) override;
  void StartRefreshAll() override;
  void NewDraw(const std::string& period, const std::string& number) override;

 private:
  ProgramGlobals& g_;
};

// The program globals. Members go in reverse order: the draw updater (whose fetch thread
// posts to the runner) before the runner, the runner before the database and the state, so
// no job outlives what it uses.
struct ProgramGlobals {
  lq::SettingsDatabase database;  // lqycq.dll, opened at start-up
  std::unique_ptr<lq::app::DesktopServices> desktop = lq::app::DesktopServices::Open();
  lq::AppState state;
  lq::app::ChatAutoSend auto_send{state, *desktop, lq::ProgramTasks()};
  ProgramNewDrawChain new_draw_chain{*this};
  lq::JobRunner runner{lq::ui::MainThreadPoster()};
  std::unique_ptr<lq::app::DrawSourceSetup> sources;  // the sites the updater's fetch asks
  std::unique_ptr<lq::app::DesktopNotices> notices;   // told by the update's and the send's threads
  std::unique_ptr<lq::DrawUpdater> draw_updater;
  // A settings folder that cannot be written: said with the database's own problem, in one box
  // (a full disk is the reason of both).
  QString settings_folder_problem;
  QString settings_file_problem;  // lqycq.ini was no settings file: moved aside
};

// Where the program keeps its files: beside itself (a portable copy) or in the XDG folders
// (an installed copy), the folders made owner-only when they are missing.
const lq::ui::ProgramFiles& PrepareProgramFiles() {
  const lq::ui::ProgramFiles& files = lq::ui::CurrentProgramFiles();
  if (!files.portable) {
    lq::ui::PrepareFolder(files.config_folder);
    lq::ui::PrepareFolder(files.data_folder);
  }
  return files;
}

// A portable copy works in its own folder; an installed one stays where it was started.
void InitRuntime() {
  if (lq::ui::CurrentProgramFiles().portable) QDir::setCurrent(lq::ui::CurrentProgramFiles().program_folder);
}

void ProgramNewDrawChain::Announce(const std::string& newest_number) {
  lq::ui::Announcer::Instance().AnnounceLatestDraw(newest_number);
}
void ProgramNewDrawChain::LoadPlanSettings(const lq::CancelToken&) {
  lq::LoadPlanSettings(g_.state, g_.database);
}
void ProgramNewDrawChain::NewDraw(const std::string& period, const std::string& number) {
  if (g_.notices)
    g_.notices->Notify(QStringLiteral("新开奖：第 %1 期").arg(QString::fromStdString(period)),
                       QStringLiteral("开奖号码 %1，计划已更新。").arg(QString::fromStdString(number)));
}
void ProgramNewDrawChain::StartRefreshAll() {
  lq::PostRefreshAllPlansThread(g_.runner, g_.state, &g_.auto_send);
}

// The draw updater's parts: the two sources (the INI's hosts until others are saved), and the
// new-draw chain.
std::unique_ptr<lq::DrawUpdater> MakeDrawUpdater(ProgramGlobals& g, const lq::ProgramSettings& settings) {
  g.sources = std::make_unique<lq::app::DrawSourceSetup>(settings.chart_page_host, settings.chart_data_host);
  return std::make_unique<lq::DrawUpdater>(g.state, g.runner, lq::ProgramTasks(), g.sources->Fetch(),
                                           g.new_draw_chain);
}

// Where the main window's size, place and page are kept for the user.
QString WindowMemoryFile() {
  return QDir(lq::ui::CurrentProgramFiles().config_folder)
      .filePath(QString::fromLatin1(lq::ui::kWindowMemoryFileName));
}

// The start-up steps and the windows the main window opens.
void WireMainWindow(lq::ui::MainWindow& window, ProgramGlobals& g) {
  lq::ui::MainWindowHooks hooks;
  hooks.version_check = [&window](std::function<void()> done) {
    // A build for a package manager checks for no update: the package manager brings them.
    if (!LQ_UPDATE_CHECK) return done();
    lq::ui::CheckForUpdate(&window, window.Settings(), lq::ui::HttpVersionSource(), std::move(done));
  };
  // A job like every other user of the database and the plan settings (at once when none runs);
  // a problem is shown once the job has ended.
  hooks.open_database = [&window, &g] {
    QPointer<lq::ui::MainWindow> guard(&window);
    g.runner.PostMain("OpenSettingsDatabase", [guard, &g](const lq::CancelToken&) {
      if (guard.isNull()) return;
      const lq::SettingsStartReport report = lq::OpenSettingsDatabaseAndLoadPlans(
          g.state, g.database, lq::ui::CurrentProgramFiles().data_folder.toStdString(),
          guard->Settings().database_password);
      QString problem;
      for (const QString& part :
           {g.settings_folder_problem, g.settings_file_problem, QString::fromStdString(report.problem)})
        if (!part.isEmpty()) problem += (problem.isEmpty() ? QString() : QStringLiteral("\n\n")) + part;
      if (problem.isEmpty()) return;
      const QString caption = problem == g.settings_folder_problem
                                  ? QString::fromUtf8(lq::ui::kSettingsFolderCaption)
                                  : QString::fromUtf8(lq::kSettingsProblemCaption.data(),
                                                      static_cast<int>(lq::kSettingsProblemCaption.size()));
      lq::ui::HandBack{guard.data()}([guard, problem, caption] {
        lq::ui::ShowMessageBox(guard.data(), problem, caption, lq::ui::MessageIcon::Warning);
      });
    });
  };
  hooks.start_draw_update = [&g] {
    if (g.draw_updater && !lq::ui::ProgramEnding()) g.draw_updater->Start();
  };
  g.sources->Install(window, lq::ui::CurrentProgramFiles().SettingsFile(),
                     [&window] { window.StartDrawUpdate(); });
  hooks.close_database = [&g] { g.database.DbClose(); };
  hooks.about = [&window] { (new lq::app::AboutWindow(&window))->open(); };
  hooks.help = [&window] { lq::app::OpenUserGuide(&window); };
  hooks.closing = [&window] { lq::ui::SaveWindowPlace(window, WindowMemoryFile()); };
  window.SetHooks(std::move(hooks));
  // The main window goes only after the user's Yes (or at the end): the program ends with it,
  // every other window with it (tool windows, the best-formula list, a search's progress).
  // Meanwhile there is no draw update: the one in progress stops asking sites.
  QObject::connect(&window, &QObject::destroyed, [&g] {
    lq::ui::EndProgram(0);
    if (g.draw_updater) g.draw_updater->Stop();  // gone already when the window goes at exit
  });

  lq::ui::FormulaSearchServices search;
  search.state = &g.state;
  search.runner = &g.runner;
  search.library = &g.database;
  search.apply = [&g](const std::string& kind_name, const std::string& formula) {
    g.runner.PostMain("应用公式", [&g, kind_name, formula](const lq::CancelToken&) {
      lq::ApplyBestFormula(g.state, kind_name, formula);
    });
  };
  search.main_window = &window;
  lq::ui::KindHandlers handlers = window.GetKindHandlers();
  handlers.search = lq::ui::MakeSearchButtonHandler(std::move(search));
  window.SetKindHandlers(std::move(handlers));
  lq::ui::BindPlanKindHandlers(window, g.database);

  lq::ui::AddDrawServices add;
  add.state = &g.state;
  add.runner = &g.runner;
  add.load_plan_settings = [&g](const lq::CancelToken&) { lq::LoadPlanSettings(g.state, g.database); };
  window.SetToolWindowFactory(lq::ui::ToolWindow::AddDraw, [add](QWidget* owner) -> QWidget* {
    return new lq::ui::AddDrawWindow(add, owner);
  });
}

// The exit routine: cancels every task (web requests end at once), stops the draw updater and
// the job runner (cancelling and joining its worker), joins the tasks, and removes any window
// still left, before the globals go.
void ReleaseGlobals(ProgramGlobals& globals) {
  // From here on nothing of the start-up runs, whatever the windows removed below do.
  lq::ui::MarkProgramEnding();
  lq::ProgramTasks().CancelAll();
  globals.draw_updater->Stop();
  globals.runner.Shutdown();
  globals.draw_updater.reset();
  lq::ProgramTasks().Shutdown();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QList<QPointer<QWidget>> left;
  for (QWidget* widget : QApplication::topLevelWidgets()) left.append(widget);
  for (const QPointer<QWidget>& widget : left) delete widget.data();  // owned ones go with their owner
  // The globals go next: the X server's loss no longer closes their database.
  lq::platform::EndWhenXServerGoes({});
}

int ProgramEntry(int argc, char** argv) {
  // --help and --version answer without a display; a wrong option ends the program here.
  lq::app::NameTheProgram();
  // Without HOME (a service's start) the files still go into the user's own folders.
  if (!lq::app::EnsureUserHome()) {
    std::fputs(
        lq::ui::UserReadsChinese()
            ? "lqplan: 找不到用户的主文件夹：HOME 未设置，密码数据库中也没有；请设置 HOME 后再启动。\n"
            : "lqplan: no home folder: HOME is not set and the password database names none; set HOME.\n",
        stderr);
    return 1;
  }
  if (const std::optional<int> status = lq::app::HandleCommandLine(argc, argv)) return *status;
  // One copy per user and data folder: a later start shows the running copy's window and ends.
  const std::unique_ptr<lq::app::SingleInstance> instance = lq::app::SingleInstance::Claim(
      lq::ui::CurrentProgramFiles().data_folder,
      lq::app::SingleInstance::RuntimeFolder(lq::ui::CurrentProgramFiles().config_folder));
  if (!instance->First()) return lq::app::HandOverToRunningCopy(*instance);
  lq::platform::InitX11Threads();
  // Before any GL use (the browser engine, in this process or one it starts): the GL driver's
  // shader cache in the program's cache folder, or off when that has no room.
  lq::platform::ApplyShaderCacheEnvironment(
      (lq::ui::CurrentProgramFiles().cache_folder + QStringLiteral("/mesa_shader_cache")).toStdString());
  // With advert pages to show, the browser module comes before the application object, so
  // the browser engine shares GL contexts; otherwise neither it nor the GL driver is loaded
  // until a browser opens. The engine refuses to run as root without the sandbox switch.
  if (lq::ui::AdvertPagesWantedAtStart()) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    lq::ui::LoadBrowserModule();
  }
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  lq::ui::QuietBrowserDiagnostics();
  QApplication app(argc, argv);
  // Losing the X server ends the program at once, with its own status, whichever connection
  // learns of it first.
  lq::app::EndProgramWhenXServerGoes(app);
  lq::ui::InstallQtTranslations(app);  // standard buttons and dialogs in Chinese when available
  lq::app::ShowTheProgramIcon();
  instance->ListenForLaterStarts(lq::app::BringMainWindowToFront);
  // Leaving the message loop, whatever way, is the program's end.
  QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { lq::ui::MarkProgramEnding(); });
  // SIGTERM, SIGINT, SIGHUP and the session's end: the orderly end 退出系统 gives (the main
  // window's size and place kept, the database closed, every window and process of the program
  // ended); with the main window gone already (an ownerless window left open), the program ends.
  const auto main_window = std::make_shared<QPointer<lq::ui::MainWindow>>();
  lq::app::EndInOrderOnSignals(
      app,
      [main_window] {
        if (!main_window->isNull()) (*main_window)->EndWithoutQuestion();
        lq::ui::EndProgram(0);
      },
      [main_window] {
        if (!main_window->isNull()) lq::ui::SaveWindowPlace(**main_window, WindowMemoryFile());
      });

  // Run time: a portable copy works in its own folder.
  InitRuntime();
  // Floating point: defaults, every exception masked (a division by zero gives inf/NaN).
  std::fesetenv(FE_DFL_ENV);
  // Program globals, and the settings of lqycq.ini (beside the program or in the user's folder).
  auto globals = std::make_unique<ProgramGlobals>();
  const lq::ui::ProgramFiles& files = PrepareProgramFiles();
  QString settings_file_problem;
  const lq::ProgramSettings settings =
      lq::ui::LoadProgramSettings(files.config_folder, &settings_file_problem);
  if (const std::string hint = lq::ui::ChartSiteHint(
          settings, files.SettingsFile().toStdString(), lq::ui::UserReadsChinese(),
          files.portable ? lq::ui::DemoScriptBeside(files.program_folder.toStdString()) : std::string());
      !hint.empty())
    std::fprintf(stderr, "%s\n", hint.c_str());
  globals->desktop->SetSettings(settings.group_send);
  // A settings folder that cannot be written is said in the window, with the database's state.
  globals->settings_folder_problem = lq::ui::SettingsFolderProblem(files.SettingsFile());
  globals->settings_file_problem = settings_file_problem;
  // The settings database is closed before the end the X server's loss brings.
  lq::platform::EndWhenXServerGoes([g = globals.get()] { g->database.DbClose(); });
  if (!settings.settings_file.empty()) globals->desktop->settings_file = settings.settings_file;
  globals->notices = std::make_unique<lq::app::DesktopNotices>(
      files.SettingsFile(), lq::app::DesktopNoticesWanted(files.SettingsFile()));
  globals->draw_updater = MakeDrawUpdater(*globals, settings);
  // Without the job runner's worker no update, recompute or search could run: the program ends.
  if (!globals->runner.WorkerStarted()) {
    lq::ui::TellThreadStartFailure(QStringLiteral(
        "系统暂时无法为本软件启动工作线程，软件无法运行，即将退出。\n请关闭一些程序后再启动本软件。"));
    ReleaseGlobals(*globals);
    return lq::ui::kThreadStartFailedExitCode;
  }
  // The voice clips.
  lq::ui::InitVoiceSamples();
  // The start window; its start-up steps run from the message loop.
  lq::ui::MainWindow* window = lq::ui::LoadStartWindow([&] {
    auto* made = new lq::ui::MainWindow(globals->state, globals->runner, settings);
    WireMainWindow(*made, *globals);
    lq::app::InstallToolWindows(*made, globals->database, *globals->desktop, lq::ProgramTasks());
    lq::ui::InstallSettingsWindow(*made, globals->database, &globals->auto_send);
    lq::ui::RestoreWindowPlace(*made, WindowMemoryFile());
    globals->notices->Install(*made);
    // A finished group send is told on the desktop too.
    globals->desktop->report_send = [told = globals->desktop->report_send,
                                     notices = globals->notices.get()](const lq::GroupSendReport& report) {
      if (told) told(report);
      notices->Notify(QStringLiteral("群发结束"), QString::fromStdString(lq::SendReportText(report)));
    };
    return made;
  });
  if (window == nullptr) {
    ReleaseGlobals(*globals);
    return 1;
  }
  *main_window = window;
  // The message loop: ends with the main window (or the update's end of the program), with the
  // code the end was given.
  const int code = app.exec();
  ReleaseGlobals(*globals);
  globals.reset();
  return code;
}

}  // namespace

int main(int argc, char** argv) { return ProgramEntry(argc, argv); }
