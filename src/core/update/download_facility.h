#pragma once
// The download facility: fetches one address to a file as a task of the program's task runner,
// reports the total size (event 3) and the completion (event 4) through the task's callback,
// and exposes the bytes done. Other events: 5 = the download failed (the partial file is
// removed). The bytes stream to disk into a file that the download creates itself, owner-only
// (0600): a file already at that place is removed first, and one put there meanwhile makes the
// download fail rather than write into it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "core/jobs/task_runner.h"

namespace lq {

enum DownloadEvent : int { kDownloadTotalSize = 3, kDownloadComplete = 4, kDownloadFailed = 5 };

struct DownloadTask;
// event, value (total size for event 3), task. Returns 0.
using DownloadCallback = std::function<int(int event, double value, const DownloadTask& task)>;

// The members of the task record that this facility uses.
struct DownloadTask {
  std::string url;         // the address to fetch
  std::string local_file;  // where the bytes go (created or overwritten)
  DownloadCallback callback;
  long connect_timeout_ms = 5000;
  // A transfer slower than low_speed_bytes a second for low_speed_time_s seconds fails, so a
  // server that drips its answer ends the download.
  long low_speed_bytes = 1024;
  long low_speed_time_s = 30;
  // A file larger than this is not a release: the download fails.
  std::int64_t max_bytes = std::int64_t{256} << 20;
};

class DownloadFacility {
 public:
  DownloadFacility() = default;
  ~DownloadFacility();  // stops a running download and waits for its task
  DownloadFacility(const DownloadFacility&) = delete;
  DownloadFacility& operator=(const DownloadFacility&) = delete;

  // Starts the task; false when a task is already running.
  bool AddDownloadTask(DownloadTask task);
  // Bytes fetched so far; 0 without a task.
  std::int64_t GetDownloadedBytes() const { return done_.load(); }
  bool Running() const { return running_.load(); }
  // Cancels a running download (it reports nothing more) and waits for its task to end.
  void Stop();

 private:
  void Run(DownloadTask task, const CancelToken& cancel);
  TaskHandle task_;
  std::atomic<std::int64_t> done_{0};
  std::atomic<bool> running_{false};
  std::mutex mutex_;
};

// Percent-encodes the bytes of a path that URLs cannot carry as they are (non-ASCII, blanks).
std::string EncodeUrlPath(const std::string& path);

}  // namespace lq
