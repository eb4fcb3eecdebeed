#include "ui/update/update_download_window.h"

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QStyle>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "core/jobs/failure_report.h"
#include "core/jobs/task_runner.h"
#include "core/jobs/thread_start.h"
#include "core/update/update.h"
#include "core/web/http_request.h"
#include "ui/common/hand_back.h"
#include "ui/common/message_box.h"
#include "ui/common/program_end.h"
#include "ui/common/program_files.h"
#include "ui/common/thread_start_failure.h"

namespace lq::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A GET with the default headers and time-out, within the version text's deadline and size
// cap; "" on any failure.
class HttpVersionText final : public VersionSource {
 public:
  std::string Fetch(const std::string& url, const CancelToken& cancel) override {
    HttpRequestOptions options;
    options.SetLimits(kVersionTextHttpLimits);
    options.cancel = &cancel;
    return HttpRequest(url, options);
  }
};

// The answer to a fetched version text: the offer, and on Yes the download window, after
// whose closing `done` runs.
void OfferUpdate(QWidget* parent, const ProgramSettings& settings, const std::string& text,
                 const std::function<void()>& done) {
  if (!IsUpdateOffered(text) ||
      ShowMessageBox(parent, QStringLiteral("有新版本确定更新吗？"), QStringLiteral("发现新版本"),
                     MessageIcon::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    if (done) done();
    return;
  }
  Updater::Instance().Configure(settings);
  auto* window = new UpdateDownloadWindow(nullptr);
  window->setWindowModality(Qt::ApplicationModal);
  if (done) QObject::connect(window, &QObject::destroyed, qApp, [done] { done(); });
  window->show();
}

QPointer<UpdateDownloadWindow> g_window;
const QString kWindowCaption = QStringLiteral("蓝晴雨软件更新下载器");

// The download or its check has ended, whatever the outcome: the window's clock stops before
// anything is told.
void StopWindowClock() {
  if (g_window) g_window->StopClock();
}

}  // namespace

VersionSource& HttpVersionSource() {
  static HttpVersionText source;
  return source;
}

UpdateEnvironment CurrentUpdateEnvironment() {
  UpdateEnvironment env;
  env.dir = CurrentProgramFiles().program_folder.toStdString();
  env.exe_name = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
  env.can_install = UpdatesInstallHere(CurrentProgramFiles());
  env.pid = static_cast<long long>(::getpid());
  env.end_program = [](int code) {
    // The install script waits for this process: should the orderly end not come soon, the
    // process ends outright (the settings database is durable at every write). Without that
    // guard the end is left to the orderly way alone, and the user is told first.
    try {
      StartThread([code] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::_Exit(code);
      }).detach();
    } catch (const std::system_error&) {
      ReportFailure("thread", "hard stop", std::current_exception());
      TellThreadStartFailure(
          QStringLiteral("系统暂时无法启动线程，本软件无法确保按时退出以完成更新。\n"
                         "软件现在退出；若窗口未关闭，请手动结束本软件。"));
      code = kThreadStartFailedExitCode;
    }
    EndProgram(code);
  };
  return env;
}

Updater& Updater::Instance() {
  static Updater* updater = [] {
    auto* u = new Updater();
    // Stopped with the application, before the globals go.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, u, [u] { u->Shutdown(); });
    return u;
  }();
  return *updater;
}

void Updater::Shutdown() {
  facility_.Stop();
  verify_.Cancel();
  verify_.Wait(std::chrono::seconds(5));
}

bool Updater::CanInstall() {
  if (!env_set_) SetEnvironment(CurrentUpdateEnvironment());
  return env_.can_install;
}

bool Updater::StartUpdateDownload() {
  if (!CanInstall()) return false;
  DownloadTask task;
  task.url = DownloadUrl(settings_.download_server);
  task.local_file = env_.dir + "/" + std::string(kDownloadTempFile);
  task.connect_timeout_ms = 5000;
  task.callback = [this](int event, double value, const DownloadTask&) {
    OnUpdateDownloadEvent(event, value);
    return 0;
  };
  if (task.url.empty()) return false;
  total_ = 0.0;
  return facility_.AddDownloadTask(std::move(task));
}

// Runs on the download's task: the total is handed over atomically, everything that touches
// windows moves to the main thread.
void Updater::OnUpdateDownloadEvent(int event, double value) {
  if (event == kDownloadTotalSize) {
    total_ = value;
  } else if (event == kDownloadComplete) {
    to_main_([this] { FinishDownload(); });
  } else if (event == kDownloadFailed) {
    to_main_([this] { DownloadFailed(); });
  }
}

void Updater::DownloadFailed() {
  StopWindowClock();
  ShowMessageBox(g_window, QString::fromUtf8(kUpdateDownloadFailed), kWindowCaption, MessageIcon::Warning);
  emit Completed();
}

void Updater::FinishDownload() {
  if (g_window) {
    if (auto* bar = g_window->findChild<QProgressBar*>(QStringLiteral("进度条1"))) bar->setValue(100);
  }
  ShowMessageBox(g_window, QStringLiteral("下载完成"), QStringLiteral("提示"), MessageIcon::Information);
  // The signature is fetched and the file verified on a task of their own; the window runs on.
  const std::string signature_url = DownloadUrl(settings_.download_server) + ".sig";
  const std::string download = env_.dir + "/" + std::string(kDownloadTempFile);
  const std::string public_key = settings_.update_public_key;
  const std::string dir = env_.dir;
  const unsigned mode = InstalledProgramMode(env_.dir + "/" + env_.exe_name);
  verify_ = ProgramTasks().Start(
      "更新校验", [this, signature_url, download, public_key, dir, mode](const CancelToken& cancel) {
        std::string status;
        std::string signature;
        HttpRequestOptions options;
        options.SetLimits(kSignatureHttpLimits);
        options.cancel = &cancel;
        options.status_text = &status;
        options.response_bytes = &signature;
        HttpRequest(signature_url, options);
        if (cancel.IsCancelled()) {
          ::unlink(download.c_str());
          return;
        }
        // A server that answered without a signature (404, say) leaves a file that cannot be
        // verified; one that did not answer leaves the signature unknown.
        const int code = std::atoi(status.c_str());
        const bool fetched = code > 0 && code < 700;
        if (code != 200) signature.clear();
        StagedRelease staged;
        const StageResult result =
            fetched ? StageVerifiedRelease(download, signature, public_key, dir, mode, &staged)
                    : StageResult::kNotAuthentic;
        if (!fetched) ::unlink(download.c_str());
        to_main_([this, fetched, result, staged] { Install(fetched, result, staged); });
      });
  if (!verify_.Valid()) {  // the program is ending
    ::unlink(download.c_str());
    StopWindowClock();
    emit Completed();
  }
}

void Updater::Install(bool signature_fetched, StageResult result, const StagedRelease& staged) {
  StopWindowClock();
  if (!signature_fetched) {
    ShowMessageBox(g_window, QString::fromUtf8(kUpdateSignatureFailed), kWindowCaption, MessageIcon::Warning);
    emit Completed();
    return;
  }
  if (result == StageResult::kNotAuthentic) {
    ShowMessageBox(g_window, QStringLiteral("更新文件校验失败，未安装。"), QStringLiteral("提示"),
                   MessageIcon::Warning);
    emit Completed();
    return;
  }
  // Verified: the script is written and started and the program ends at once, so nothing
  // waits between the check and the install.
  if (result != StageResult::kStaged ||
      !WriteAndStartUpdateScript(env_.dir, env_.exe_name, env_.pid, staged)) {
    DiscardStagedRelease(staged);
    ShowMessageBox(g_window, QString::fromUtf8(kUpdateInstallFailed), kWindowCaption, MessageIcon::Warning);
    emit Completed();
    return;
  }
  emit Completed();
  if (env_.end_program) env_.end_program(0);
}

UpdateDownloadWindow::UpdateDownloadWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("UpdateDownloadWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kWindowCaption);
  setFixedSize(333, 103);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("进度条1"));
  bar_->setGeometry(0, 0, 328, 32);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  label1_ = new QLabel(QStringLiteral("软件大小:未知 MB/ 已下载：未知 MB"), this);
  label1_->setObjectName(QStringLiteral("标签1"));
  label1_->setGeometry(4, 40, 325, 18);
  label2_ = new QLabel(QStringLiteral("已耗时：未知 / 秒"), this);
  label2_->setObjectName(QStringLiteral("标签2"));
  label2_->setGeometry(4, 64, 325, 18);
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("时钟"));
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &UpdateDownloadWindow::ShowDownloadProgress);
  g_window = this;
  // Where no update installs, the window says where updates come from, and nothing downloads.
  const bool can_install = Updater::Instance().CanInstall();
  if (!can_install) {
    label1_->setText(QString::fromUtf8(kUpdateByPackageManager1));
    label2_->setText(QString::fromUtf8(kUpdateByPackageManager2));
    bar_->setTextVisible(false);  // no download, no per cent
  }
  // Once made: start the download, then centre on the screen.
  const bool started = can_install && Updater::Instance().StartUpdateDownload();
  if (can_install && !started) {
    // Nothing will come (no download server, or the program is ending): say so once the
    // window is up.
    HandBack{this}([this] {
      ShowMessageBox(this, QString::fromUtf8(kUpdateDownloadFailed), kWindowCaption, MessageIcon::Warning);
    });
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  if (started) timer_->start();
}

void UpdateDownloadWindow::StopClock() {
  timer_->stop();
  // The last figures of the download stay in view; the elapsed seconds stay as counted.
  const auto p = FormatDownloadProgress(static_cast<double>(Updater::Instance().DownloadedBytes()),
                                        Updater::Instance().DownloadTotal(), counter_);
  bar_->setValue(std::max(bar_->value(), p.bar));
  label1_->setText(Q(p.label1));
}

void UpdateDownloadWindow::ShowDownloadProgress() {
  const double done = static_cast<double>(Updater::Instance().DownloadedBytes());
  const double total = Updater::Instance().DownloadTotal();
  const auto p = FormatDownloadProgress(done, total, ++counter_);
  bar_->setValue(p.bar);
  label1_->setText(Q(p.label1));
  label2_->setText(Q(p.label2));
}

void CheckForUpdate(QWidget* parent, const ProgramSettings& settings, VersionSource& source,
                    std::function<void()> done) {
  const std::string url = VersionTextUrl(settings.web_server);
  // Without a download server no update could be fetched: none is offered.
  if (url.empty() || DownloadUrl(settings.download_server).empty()) {
    if (done) done();
    return;
  }
  // The fetch is a task; its answer comes back to the main thread through the event loop.
  auto answer = [owner = QPointer<QWidget>(parent), had_owner = parent != nullptr, settings,
                 done = std::move(done)](const std::string& text) {
    if (had_owner && !owner) return;  // the window went during the check
    OfferUpdate(owner, settings, text, done);
  };
  const TaskHandle check = ProgramTasks().Start(
      "版本检查", [url, &source, answer, to_main = HandBack(qApp)](const CancelToken& cancel) {
        const std::string text = source.Fetch(url, cancel);
        if (cancel.IsCancelled()) return;  // the program is ending
        to_main([answer, text] { answer(text); });
      });
  // No check (the program is ending, or the system had no thread to give, told on stderr): no
  // offer, and what waits for the check goes on.
  if (!check.Valid()) answer(std::string());
}

}  // namespace lq::ui
