#pragma once
// The download facility: fetches one address to a file on a thread of its own, reports the
// total size (event 3) and the completion (event 4) through the task's callback, and exposes
// the bytes done. Other events: 5 = the download failed (the partial file is removed).
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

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
  long low_speed_time_s = 10;  // a transfer slower than 1 byte/s for this long fails
};

class DownloadFacility {
 public:
  DownloadFacility() = default;
  ~DownloadFacility();  // stops a running download and joins its thread
  DownloadFacility(const DownloadFacility&) = delete;
  DownloadFacility& operator=(const DownloadFacility&) = delete;

  // Starts the task; false when a task is already running.
  bool AddDownloadTask(DownloadTask task);
  // Bytes fetched so far; 0 without a task.
  std::int64_t GetDownloadedBytes() const { return done_.load(); }
  bool Running() const { return running_.load(); }
  void Stop();

 private:
  void Run(DownloadTask task);
  std::thread thread_;
  std::atomic<std::int64_t> done_{0};
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
};

// Fetches a small binary resource (a signature file) whole; false on any failure or when
// it is larger than `limit` bytes.
bool FetchBytes(const std::string& url, std::string* out, std::size_t limit = 1 << 20, long timeout_s = 30);

// Percent-encodes the bytes of a path that URLs cannot carry as they are (non-ASCII, blanks).
std::string EncodeUrlPath(const std::string& path);

}  // namespace lq
