#pragma once
// The two chart sites the draw update asks, changed while the program runs (the sources
// window saves new ones) and read by each update's fetch on its own thread.
#include <mutex>
#include <string>
#include <utility>

namespace lq {

class DrawSourceHosts {
 public:
  DrawSourceHosts(std::string chart_page_host, std::string chart_data_host)
      : page_(std::move(chart_page_host)), data_(std::move(chart_data_host)) {}

  // Any thread. The hosts and how many times they have been set (0 for the first ones).
  struct Hosts {
    std::string chart_page;
    std::string chart_data;
    int generation = 0;
  };
  Hosts Get() const {
    std::lock_guard lock(mutex_);
    return {page_, data_, generation_};
  }
  void Set(std::string chart_page_host, std::string chart_data_host) {
    std::lock_guard lock(mutex_);
    page_ = std::move(chart_page_host);
    data_ = std::move(chart_data_host);
    ++generation_;
  }

 private:
  mutable std::mutex mutex_;
  std::string page_;
  std::string data_;
  int generation_ = 0;
};

}  // namespace lq
