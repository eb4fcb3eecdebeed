#include "core/update/download_facility.h"

#include <curl/curl.h>

#include <cstdio>

namespace lq {

namespace {

struct Transfer {
  std::FILE* file;
  std::atomic<std::int64_t>* done;
  std::atomic<bool>* stop;
  const DownloadTask* task;
  bool size_reported = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (std::fwrite(data, 1, n, t->file) != n) return 0;
  t->done->fetch_add(static_cast<std::int64_t>(n));
  return n;
}

int Progress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->stop->load()) return 1;
  if (!t->size_reported && dltotal > 0) {
    t->size_reported = true;
    if (t->task->callback) t->task->callback(kDownloadTotalSize, static_cast<double>(dltotal), *t->task);
  }
  return 0;
}

size_t AppendToString(char* data, size_t size, size_t count, void* user) {
  auto* pair = static_cast<std::pair<std::string*, std::size_t>*>(user);
  const size_t n = size * count;
  if (pair->first->size() + n > pair->second) return 0;
  pair->first->append(data, n);
  return n;
}

}  // namespace

DownloadFacility::~DownloadFacility() { Stop(); }

void DownloadFacility::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool DownloadFacility::AddDownloadTask(DownloadTask task) {
  std::lock_guard lock(mutex_);
  if (running_) return false;
  if (thread_.joinable()) thread_.join();
  stop_ = false;
  done_ = 0;
  running_ = true;
  thread_ = std::thread([this, task = std::move(task)]() mutable { Run(std::move(task)); });
  return true;
}

void DownloadFacility::Run(DownloadTask task) {
  bool ok = false;
  std::FILE* file = std::fopen(task.local_file.c_str(), "wb");
  if (file) {
    Transfer transfer{file, &done_, &stop_, &task};
    CURL* curl = curl_easy_init();
    if (curl) {
      curl_easy_setopt(curl, CURLOPT_URL, task.url.c_str());
      curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
      curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
      curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, task.connect_timeout_ms);
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, task.low_speed_time_s);
      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
      curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
      curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
      curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
      ok = curl_easy_perform(curl) == CURLE_OK;
      if (ok && !transfer.size_reported && task.callback) {
        // A server that sends no length: the size is known at the end.
        task.callback(kDownloadTotalSize, static_cast<double>(done_.load()), task);
      }
      curl_easy_cleanup(curl);
    }
    ok = (std::fclose(file) == 0) && ok;
  }
  if (!ok && file) std::remove(task.local_file.c_str());
  running_ = false;
  if (stop_) return;  // stopped at exit: report nothing
  if (task.callback) task.callback(ok ? kDownloadComplete : kDownloadFailed, 0.0, task);
}

bool FetchBytes(const std::string& url, std::string* out, std::size_t limit, long timeout_s) {
  out->clear();
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  std::pair<std::string*, std::size_t> sink{out, limit};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout_s);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendToString);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  const bool ok = curl_easy_perform(curl) == CURLE_OK;
  curl_easy_cleanup(curl);
  if (!ok) out->clear();
  return ok;
}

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
