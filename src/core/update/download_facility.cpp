/*
 * Fetches one URL into a file on a task that AddDownloadTask starts, using libcurl's easy
 * interface on that task. Run creates the destination file owner-only and hands one Transfer
 * record to both curl callbacks: WriteToFile appends each chunk and adds its size to done_, while
 * Progress checks the cancel token and the size limit and reports the total size once. Afterwards
 * the file is synced and closed, and on any failure it is removed. Run then clears running_ and,
 * unless cancelled, reports completion or failure. mutex_ serializes AddDownloadTask with Stop.
 */
#include "core/update/download_facility.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/files/owner_only_file.h"

namespace lq {

namespace {

// Per-download state shared by both callbacks through curl's user pointer; it lives on Run's
// stack, so it is valid only during curl_easy_perform. size_reported keeps the total-size event to
// one and tells Run whether it still owes that event.
struct Transfer {
  int fd;
  std::atomic<std::int64_t>* done;
  const CancelToken* cancel;
  const DownloadTask* task;
  bool size_reported = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Checked before writing, so a server that sends more than it announced writes nothing past
  // max_bytes; returning less than n makes curl abort with a write error.
  if (t->done->load() + static_cast<std::int64_t>(n) > t->task->max_bytes) return 0;
  if (!WriteAllBytes(t->fd, data, n)) return 0;
  t->done->fetch_add(static_cast<std::int64_t>(n));
  return n;
}

int Progress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A nonzero return makes curl abort, so cancellation and an announced size above max_bytes both
  // end the transfer here.
  if (t->cancel->IsCancelled()) return 1;
  if (dltotal > t->task->max_bytes) return 1;
  // curl passes 0 while the total is still unknown.
  if (!t->size_reported && dltotal > 0) {
    t->size_reported = true;
    if (t->task->callback) t->task->callback(kDownloadTotalSize, static_cast<double>(dltotal), *t->task);
  }
  return 0;
}

}  // namespace

DownloadFacility::~DownloadFacility() { Stop(); }

void DownloadFacility::Stop() {
  std::lock_guard lock(mutex_);
  // The wait runs under mutex_, so no new task can start until the old one ends or ten seconds
  // pass.
  task_.Cancel();
  task_.Wait(std::chrono::seconds(10));
}

bool DownloadFacility::AddDownloadTask(DownloadTask task) {
  std::lock_guard lock(mutex_);
  if (running_) return false;
  task_.Wait(std::chrono::seconds(10));  // the last one has reported; its task is ending
  // Zeroed before the task starts, so GetDownloadedBytes does not show the previous download's
  // total.
  done_ = 0;
  running_ = true;
  // The lambda captures this, so the facility must outlive the task; the destructor's Stop waits
  // for it.
  task_ = ProgramTasks().Start("更新下载", [this, task = std::move(task)](const CancelToken& cancel) mutable {
    Run(std::move(task), cancel);
  });
  if (!task_.Valid()) running_ = false;  // the program is ending
  return task_.Valid();
}

void DownloadFacility::Run(DownloadTask task, const CancelToken& cancel) {
  bool ok = false;
  // When this fails nothing is unlinked below, because the file at that path was not created by
  // this download.
  const int fd = CreateOwnerOnlyFile(task.local_file);
  if (fd >= 0) {
    Transfer transfer{fd, &done_, &cancel, &task};
    CURL* curl = curl_easy_init();
    if (curl) {
      curl_easy_setopt(curl, CURLOPT_URL, task.url.c_str());
      curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
      // HTTP errors count as failures, so an error page is never kept as the download.
      curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
      curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, task.connect_timeout_ms);
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, task.low_speed_bytes);
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, task.low_speed_time_s);
      // Keeps libcurl from using signals, which a program with several threads needs.
      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
      curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
      curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
      // Without this libcurl never calls Progress.
      curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
      // Rejects an announced size up front; WriteToFile covers servers that announce none.
      curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(task.max_bytes));
      ok = curl_easy_perform(curl) == CURLE_OK;
      if (ok && !transfer.size_reported && task.callback) {
        // A server that sends no length: the size is known at the end.
        task.callback(kDownloadTotalSize, static_cast<double>(done_.load()), task);
      }
      curl_easy_cleanup(curl);
    }
    // The calls come before && ok, so the file is synced and closed even after a failed transfer,
    // and the first failure sticks.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
  }
  if (!ok && fd >= 0) ::unlink(task.local_file.c_str());
  // Cleared before the final callback, so Running() is already false when completion or failure
  // arrives.
  running_ = false;
  if (cancel.IsCancelled()) return;  // stopped (at exit): report nothing
  if (task.callback) task.callback(ok ? kDownloadComplete : kDownloadFailed, 0.0, task);
}

// Keeps printable ASCII except %, ", #, ?, < and >; '/' stays, so path separators survive. Each
// other byte becomes %XX in upper case: a space gives %20, byte 0xE4 gives %E4.
std::string EncodeUrlPath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (c > 0x20 && c < 0x7F && c != '%' && c != '"' && c != '#' && c != '?' && c != '<' && c != '>') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace lq
