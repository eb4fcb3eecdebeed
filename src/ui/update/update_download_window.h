#pragma once
// The update downloader: fetches the new program file, shows its progress, checks that the
// file is an authentic release and installs it.
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <string>

#include "core/jobs/task_runner.h"
#include "core/settings/program_settings.h"
#include "core/update/download_facility.h"
#include "core/update/update.h"
#include "ui/common/hand_back.h"

namespace lq::ui {

// Where and as what the program runs; tests point it at a folder of their own.
struct UpdateEnvironment {
  std::string dir;                       // the program's folder (the script and the temporary file go there)
  std::string exe_name;                  // the program's file name, without folder
  long long pid = 0;                     // the running process
  std::function<void(int)> end_program;  // ends the program with a code
  // Whether the program may replace itself here; where it may not (an installed copy, a
  // folder this user cannot write) the package manager brings updates and nothing downloads.
  bool can_install = true;
};
// The running program's: its folder, its file, its process, whether it may install an update
// there; ending it leaves the event loop and, should the orderly end take longer, ends the
// process outright soon after.
UpdateEnvironment CurrentUpdateEnvironment();

// Messages of the update's failures (the caption is the download window's).
inline constexpr const char* kUpdateDownloadFailed = "更新下载失败！";
inline constexpr const char* kUpdateSignatureFailed = "更新签名下载失败！";
inline constexpr const char* kUpdateInstallFailed = "无法写入或启动更新安装脚本，未安装！";
// What the download window shows, in its two labels, where no update installs.
inline constexpr const char* kUpdateByPackageManager1 = "更新请通过软件包管理器安装，";
inline constexpr const char* kUpdateByPackageManager2 = "本程序不自行下载更新。";
// The program-wide download object: it outlives the window (closing the window does not stop
// the download) and is stopped at exit.
class Updater : public QObject {
  Q_OBJECT
 public:
  static Updater& Instance();
  void Configure(ProgramSettings settings) { settings_ = std::move(settings); }
  // The environment defaults to the running program's; tests set their own.
  void SetEnvironment(UpdateEnvironment env) {
    env_ = std::move(env);
    env_set_ = true;
  }
  // Whether an update may install itself here (see UpdateEnvironment::can_install).
  bool CanInstall();
  // Fills the task and starts the download; the result is not looked at by the window. Starts
  // nothing where no update may install.
  bool StartUpdateDownload();
  std::int64_t DownloadedBytes() const { return facility_.GetDownloadedBytes(); }
  double DownloadTotal() const { return total_.load(); }
  void Shutdown();

 signals:
  // The download has ended: installed (the program is being ended), refused or failed.
  void Completed();

 private:
  Updater() = default;
  void OnUpdateDownloadEvent(int event, double value);
  // On the main thread: the file is complete; tells so, then verifies it off this thread.
  void FinishDownload();
  void DownloadFailed();
  // The signature fetched and the release staged (or not): installs and ends the program.
  void Install(bool signature_fetched, StageResult result, const StagedRelease& staged);
  DownloadFacility facility_;
  TaskHandle verify_;
  std::atomic<double> total_{0.0};
  ProgramSettings settings_;
  UpdateEnvironment env_;
  bool env_set_ = false;
  HandBack to_main_{this};  // the download's and the check's results back to the main thread
};

class UpdateDownloadWindow : public QWidget {
  Q_OBJECT
 public:
  explicit UpdateDownloadWindow(QWidget* parent = nullptr);
  void ShowDownloadProgress();  // one tick of 时钟
  // The download or its check has ended: the clock stops, the last figures stay.
  void StopClock();

 private:
  QProgressBar* bar_;
  QLabel* label1_;
  QLabel* label2_;
  QTimer* timer_;
  long long counter_ = 0;
};

// Where the version check reads the version text: address in, text out, "" on any failure.
// Fetch runs on a task's thread and must end soon once `cancel` is set.
class VersionSource {
 public:
  virtual ~VersionSource() = default;
  virtual std::string Fetch(const std::string& url, const CancelToken& cancel) = 0;
};

// The version server over HTTP, within the version text's deadline and size cap.
VersionSource& HttpVersionSource();

// The version check of the start-up steps. Returns at once: the version text is fetched from
// `source` by a task, and on the main thread an offer is asked and, on Yes, the download
// window opened modal. `done` runs on the main thread when the check has ended: at once
// without a version server or a download server, after the answer when nothing is offered or the offer is
// declined, and when the download window has closed. Once `parent` (when given) has gone, nothing more
// happens. `source` must outlive the task (the program's tasks are joined at exit).
void CheckForUpdate(QWidget* parent, const ProgramSettings& settings, VersionSource& source,
                    std::function<void()> done = {});

}  // namespace lq::ui
